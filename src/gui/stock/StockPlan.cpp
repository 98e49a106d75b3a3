/*
 * Builds the purchase-plan dialog and the start-up alert window. The plan dialog keeps lines_
 * built from the listed goods. Each rule button rewrites those lines through ApplyPlanRule, and
 * ShowLines copies them into the in-memory model behind the grid. Printing and exporting read the
 * grid. The alert window shows the given text in a read-only memo.
 */
#include "gui/stock/StockPlan.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/CommandGuard.h"
#include "core/controls/MemoryGridModel.h"
#include "core/reports/ReportPrint.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/GridReport.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/ReportGridColumns.h"

namespace {

// An absent value becomes an empty QVariant, so the grid cell is blank instead of showing 0.
QVariant Optional(const std::optional<double>& value) { return value ? QVariant(*value) : QVariant(); }

}  // namespace

// ---- The purchase plan ----

TFm_StockPlan::TFm_StockPlan(const std::vector<TForeWarnGoods>& goods, QWidget* parent)
    : QDialog(parent), lines_(BuildStockPlan(goods)) {
  setObjectName(QStringLiteral("Fm_StockPlan"));
  setWindowTitle(QStringLiteral("生成采购计划"));
  resize(860, 520);
  list_ = new ListWindow(this, QStringLiteral("RecId"));

  // The three rules are toggle buttons of one group, the lower-limit one down at first.
  auto* rules = new QActionGroup(this);
  // The rule buttons are checkable actions in one QActionGroup, which is exclusive by default, so
  // exactly one is down. ByLower starts checked, matching the default rule_.
  const auto rule = [this, rules](const char* name, const char* caption, TStockPlanRule value) {
    QAction* action = list_->AddCommand(QLatin1String(name), QString::fromUtf8(caption), [this, value] { ApplyRule(value); });
    action->setCheckable(true);
    action->setChecked(value == TStockPlanRule::ByLower);
    rules->addAction(action);
  };
  rule("TB_ByLower", "按最低库存生成", TStockPlanRule::ByLower);
  rule("TB_ByTop", "按最高库存生成", TStockPlanRule::ByTop);
  rule("TB_ByAverage", "按平均库存生成", TStockPlanRule::ByAverage);
  list_->AddCommand(QStringLiteral("TB_Print"), QStringLiteral("打印(&P)"), [this] { PrintPlan(); });
  list_->AddCommand(QStringLiteral("TB_Export"), QStringLiteral("导出"), [this] { ExportPlan(); });
  list_->AddCommand(QStringLiteral("TB_Exit"), QStringLiteral("退出(&X)"), [this] { reject(); });
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"),
                                     {"TB_ByLower", "TB_ByTop", "TB_ByAverage", "-", "TB_Print", "TB_Export", "TB_Exit"});

  DataGrid* grid = list_->Grid();
  const ReportColumns& columns = StockPlanColumns();
  AddReportColumns(grid, columns);
  plan_ = list_->UseMemoryRecords(columns.RecordFields(), columns.RowNumberField());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(grid, 1);
  ShowLines();
}

DataGrid* TFm_StockPlan::Grid() const { return list_->Grid(); }

void TFm_StockPlan::ShowLines() {
  QList<QVariantList> records;
  records.reserve(static_cast<int>(lines_.size()));
  for (const TStockPlanLine& line : lines_) {
    const TForeWarnGoods& g = line.goods;
    // Each record holds, in this order: name, code, spec, model, unit, current amount, suggested
    // quantity, lower limit and upper limit. A missing quantity or limit is left blank.
    records.append({g.goodsName, g.goodCode, g.spec, g.model, g.unitName, g.amount, Optional(line.quantity),
                    Optional(g.lower), Optional(g.top)});
  }
  // The current row is kept across the reset and clamped into range. For example, row 5 with 3
  // rows becomes 2, and -1 (no row) becomes 0.
  const int current = Grid()->CurrentRecord();
  plan_->SetRecords(records);
  if (plan_->rowCount() > 0) Grid()->SetCurrentRecord(std::clamp(current, 0, plan_->rowCount() - 1));
}

void TFm_StockPlan::ApplyRule(TStockPlanRule rule) {
  // rule_ is stored for Rule(). The lines are rewritten in place, then shown again.
  rule_ = rule;
  ApplyPlanRule(lines_, rule);
  ShowLines();
}

void TFm_StockPlan::PrintPlan() {
  ListReportSpec spec = ListReportOfGrid(*Grid(), QStringLiteral("采购计划"));
  // Only the printed caption of the StockAmount column is changed to "采购数量"; the grid's own
  // caption is left as it is.
  for (ListReportColumn& column : spec.columns)
    if (column.field == QLatin1String("StockAmount")) column.caption = QStringLiteral("采购数量");
  Report report = GridListReport(*Grid(), spec);
  PrintReportToScreen(report);
}

void TFm_StockPlan::ExportPlan() { list_->Export(StockPlanColumns().ExportColumns(), QString()); }

void ShowStockPlan(const std::vector<TForeWarnGoods>& goods) {
  TFm_StockPlan dialog(goods);
  dialog.exec();
}

// ---- The start-up alert's window ----

TFm_StockForeWarnAlert::TFm_StockForeWarnAlert(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Fm_StockForeWarnAlert"));
  setWindowTitle(QStringLiteral("库存预警提醒"));
  resize(520, 360);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setReadOnly(true);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  auto* ok = new QPushButton(QStringLiteral("确定(&O)"), panel);
  ok->setObjectName(QStringLiteral("BitBtn1"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout(panel);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(memo_, 1);
  layout->addWidget(panel);
}

void TFm_StockForeWarnAlert::AddText(const QString& text) {
  QString lines = text;
  // CRLF pairs are turned into single newlines before the text is appended. The cursor then moves
  // to the start so the first lines are visible.
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  memo_->appendPlainText(lines);
  memo_->moveCursor(QTextCursor::Start);
}

void ShowStockForeWarnAlert(const QString& text) {
  // Built on the stack, so the window is freed when exec returns.
  TFm_StockForeWarnAlert dialog;
  dialog.AddText(text);
  dialog.exec();
}
