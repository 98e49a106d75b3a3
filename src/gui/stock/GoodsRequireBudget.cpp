/*
 * Shows a modal material budget for one formula. The user types a planned quantity. CalcBudget
 * passes it, with the formula id and the product's name and code, to the free ::CalcBudget. It
 * then copies each returned row into twelve values, in the order declared for the memory model,
 * and replaces the grid's records. Export writes the BudgetColumns export columns of whatever is
 * shown. The goods id is accepted but not kept.
 */
#include "gui/stock/GoodsRequireBudget.h"

#include <QApplication>
#include <cmath>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/base/MessageService.h"
#include "core/controls/MemoryGridModel.h"
#include "core/stock/ProduceFormula.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/ReportGridColumns.h"
#include "gui/controls/StyleEdit.h"

void ShowGoodsRequireBudget(int formulaId, int goodsId, const QString& goodsName, const QString& goodsCode) {
  // The dialog lives on the stack with the active window as parent and is destroyed once exec
  // returns.
  TFm_GoodsRequireBudget window(formulaId, goodsId, goodsName, goodsCode, QApplication::activeWindow());
  window.exec();
}

TFm_GoodsRequireBudget::TFm_GoodsRequireBudget(int formulaId, int /*goodsId: the product, as the manager hands it*/, const QString& goodsName,
                                               const QString& goodsCode, QWidget* parent)
    : QDialog(parent), formulaId_(formulaId), goodsName_(goodsName), goodsCode_(goodsCode) {
  setObjectName(QStringLiteral("Fm_GoodsRequireBudget"));
  setWindowTitle(QStringLiteral("物料需求预算"));
  resize(1000, 560);

  // The list is keyed on RecId, the same key given to the memory records below.
  list_ = new ListWindow(this, QStringLiteral("RecId"));
  list_->AddCommand(QStringLiteral("TB_Export"), QStringLiteral("导出(&P)"), [this] { ExportBudget(); });
  // Exit rejects the dialog, which ends the exec in ShowGoodsRequireBudget.
  list_->AddCommand(QStringLiteral("TB_Exit"), QStringLiteral("退出(&X)"), [this] { reject(); });
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"), {"TB_Export", "-", "TB_Exit"});

  DataGrid* grid = list_->Grid();
  AddReportColumns(grid, BudgetColumns());
  grid->Column(QStringLiteral("IsProduce"))->SetAlignment(GridAlignment::Center);
  // This field order must match the value order appended in CalcBudget; any mismatch puts values
  // under the wrong columns.
  result_ = list_->UseMemoryRecords({"GoodsName", "GoodsCode", "ProduceAmount", "SourceGoodsName", "SourceGoodCode",
                                     "SourceGoodsSpec", "SourceGoodsModal", "SourcePercent", "SourceAmount",
                                     "StockAmount", "SourceRetainAmount", "IsProduce"},
                                    QStringLiteral("RecId"));
  list_->UseLayoutFile(QStringLiteral("Fm_GoodsRequireBudget"));

  lblGoods_ = new QLabel(QStringLiteral("计划生产商品：") + goodsName_, this);
  lblGoods_->setObjectName(QStringLiteral("Lbl_Goods"));
  edtAmount_ = new TStyleEdit(this);
  edtAmount_->setObjectName(QStringLiteral("Edt_Amount"));
  edtAmount_->SetInputStyle(TSetInputStyles::stFloat);
  // The default quantity is 1, but the grid stays empty until the button is pressed.
  edtAmount_->setText(QStringLiteral("1"));
  auto* calc = new QPushButton(QStringLiteral("计算(&C)"), this);
  calc->setObjectName(QStringLiteral("Btn_Calc"));
  // Turning off auto-default keeps this button from becoming the dialog's default button.
  calc->setAutoDefault(false);
  connect(calc, &QPushButton::clicked, this, [this] { RunGuarded([this] { CalcBudget(); }); });
  auto* top = new QHBoxLayout;
  top->setContentsMargins(8, 6, 8, 6);
  top->addWidget(new QLabel(QStringLiteral("计划生产数量"), this));
  top->addWidget(edtAmount_);
  top->addWidget(calc);
  top->addSpacing(24);
  top->addWidget(lblGoods_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addLayout(top);
  layout->addWidget(grid, 1);
}

DataGrid* TFm_GoodsRequireBudget::Grid() const { return list_->Grid(); }

void TFm_GoodsRequireBudget::CalcBudget() {
  bool ok = false;
  const double quantity = edtAmount_->text().trimmed().toDouble(&ok);
  // Unparsable text and texts that parse to infinity or NaN are refused, and focus goes back to
  // the box; zero and negative quantities are passed on.
  if (!ok || !std::isfinite(quantity)) {
    ShowInfo(QStringLiteral("请输入计划生产数量!"));
    edtAmount_->setFocus();
    return;
  }
  QList<QVariantList> records;
  // The leading :: calls the free budget function, not this member of the same name.
  for (const TBudgetRow& row : ::CalcBudget(formulaId_, quantity, goodsName_, goodsCode_))
    records.append({row.goodsName, row.goodsCode, row.produceAmount, row.sourceGoodsName, row.sourceGoodCode,
                    row.sourceGoodsSpec, row.sourceGoodsModal, row.sourcePercent, row.sourceAmount, row.stockAmount,
                    row.sourceRetainAmount, row.isProduce});
  // The new records replace the previous result as a whole.
  result_->SetRecords(records);
}

void TFm_GoodsRequireBudget::ExportBudget() { list_->Export(BudgetColumns().ExportColumns(), QStringLiteral("物料需求预算")); }
