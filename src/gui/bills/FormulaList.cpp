/*
 * Builds the formula picker over an open bill. The constructor sets up a list window keyed on
 * FormulaID with a select command and an exit command, adds the grid's columns and layout file,
 * places a sets box between the toolbar and the grid, and finally gives the list its query. Choose
 * reads the current formula's key and passes it, with the sets count, to AppendFormulaLines on the
 * bill. ShowFormulaList runs the picker modally over the active window.
 */
#include "gui/bills/FormulaList.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/bills/FormulaLines.h"
#include "core/stock/ProduceFormula.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/ReportGridColumns.h"

void ShowFormulaList(TOpenBill& bill) {
  TFm_FormulaList picker(bill, QApplication::activeWindow());
  picker.exec();
}

TFm_FormulaList::TFm_FormulaList(TOpenBill& bill, QWidget* parent) : QDialog(parent), bill_(bill) {
  setObjectName(QStringLiteral("Fm_FormulaList"));
  setWindowTitle(QStringLiteral("选择配方"));
  resize(820, 480);

  // FormulaID is the list's key field, so CurrentKey in Choose yields a formula id.
  list_ = new ListWindow(this, QStringLiteral("FormulaID"));
  list_->AddCommand(QStringLiteral("TBPrint"), QStringLiteral("选择(&S)"), [this] { Choose(); });
  list_->AddCommand(QStringLiteral("ToolButton5"), QStringLiteral("退出(&X)"), [this] { reject(); });
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"), {"TBPrint", "-", "ToolButton5"});
  DataGrid* grid = list_->Grid();
  grid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("FormulaName"), QStringLiteral("配方名称"), 160);
  AddReportColumns(grid, {FormulaProductColumns(80)});
  grid->AddColumn(QStringLiteral("AddDate"), QStringLiteral("添加日期"), 90, GridColumnKind::Date);
  grid->AddColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 160);
  list_->UseLayoutFile(QStringLiteral("Fm_FormulaList"));

  seAmount_ = new QSpinBox(this);
  seAmount_->setObjectName(QStringLiteral("SEAmount"));
  // The count ranges from 1 to 100000 and starts at 1, so AppendFormulaLines never receives zero
  // or a negative number of sets.
  seAmount_->setRange(1, 100000);
  seAmount_->setValue(1);
  auto* setsRow = new QHBoxLayout;
  setsRow->setContentsMargins(8, 4, 8, 4);
  setsRow->addWidget(new QLabel(QStringLiteral("出库套数"), this));
  setsRow->addWidget(seAmount_);
  setsRow->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addLayout(setsRow);
  layout->addWidget(grid, 1);

  // The query is set last, after the columns and the layout file are in place.
  const SqlStatement statement = FormulaListStatement(QString());
  list_->SetQuery(statement.sql, statement.values);
}

void TFm_FormulaList::Choose() {
  // An empty list gives 0, and the guard below then skips AppendFormulaLines.
  const int formulaId = list_->HasRecords() ? list_->CurrentKey() : 0;
  // A stored bill takes all the lines in one transaction; a refusal leaves the picker open.
  if (formulaId > 0) AppendFormulaLines(bill_, formulaId, seAmount_->value());
  // The dialog reaches accept whether or not any lines were appended.
  accept();
}
