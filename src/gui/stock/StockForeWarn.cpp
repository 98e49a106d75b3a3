/*
 * Lists goods with their stock quantity and lowest and highest limits, and colours each row by how
 * its quantity stands against those limits. The constructor registers the tool bar and popup
 * commands on a ListWindow, builds the columns and status line, ties requeries to stock and goods
 * changes and runs the first query. Number formats wait for the list's first show. Generating a
 * purchase plan fetches every listed row into TForeWarnGoods values and hands them to the stock
 * plan procedure.
 */
#include "gui/stock/StockForeWarn.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/Common.h"
#include "core/controls/GoodsColumns.h"
#include "core/controls/SqlGridModel.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/ReportGridColumns.h"

// AboveTop maps to red and BelowLower to (128, 128, 0). Within, and any state not named here,
// falls through to a default-constructed QColor.
QColor ForeWarnTextColor(TForeWarnState state) {
  switch (state) {
    case TForeWarnState::AboveTop: return QColor(255, 0, 0);
    case TForeWarnState::BelowLower: return QColor(128, 128, 0);
    case TForeWarnState::Within: break;
  }
  return QColor();
}

TFm_StockForeWarn::TFm_StockForeWarn(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Fm_StockForeWarn"));
  setWindowTitle(QStringLiteral("库存预警"));
  list_ = new ListWindow(this, QStringLiteral("GoodsID"));

  // The TB_ entries feed the tool bar and the N_ entries feed the popup menu, so refresh, plan and
  // print each reach the same method from two places.
  list_->AddCommand(QStringLiteral("TB_Refresh"), QStringLiteral("刷新(&R)"), [this] { QueryStock(); });
  list_->AddCommand(QStringLiteral("TB_Plan"), QStringLiteral("生成采购计划(&G)"), [this] { MakePlan(); });
  list_->AddCommand(QStringLiteral("TB_Print"), QStringLiteral("打印(&P)"), [this] { PrintList(); });
  list_->AddCommand(QStringLiteral("TB_Exit"), QStringLiteral("退出(&X)"), [this] { list_->CloseOwner(); });
  list_->AddCommand(QStringLiteral("N_Refresh"), QStringLiteral("刷新"), [this] { QueryStock(); });
  list_->AddCommand(QStringLiteral("N_Plan"), QStringLiteral("生成采购计划"), [this] { MakePlan(); });
  list_->AddCommand(QStringLiteral("N_Print"), QStringLiteral("打印"), [this] { PrintList(); });
  // Both plan entries, in the tool bar and in the menu, are tied to the stock plan procedure's
  // key.
  list_->NeedsProcedure(QStringLiteral("TB_Plan"), StockPlanProcedure.Key());
  list_->NeedsProcedure(QStringLiteral("N_Plan"), StockPlanProcedure.Key());
  QToolBar* bar = list_->MakeToolBar(QStringLiteral("ToolBar1"), {"TB_Refresh", "TB_Plan", "TB_Print", "-", "TB_Exit"});
  QMenu* menu = list_->MakeMenu(QStringLiteral("PopupMenu1"), {"N_Refresh", "N_Plan", "N_Print"});

  DataGrid* grid = list_->Grid();
  grid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  AddReportColumns(grid, {GoodsColumns(StockLimitGoodsWidths)});
  grid->AddColumn(QStringLiteral("Amount"), QStringLiteral("库存数量"), 80, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("LowerStorage"), QStringLiteral("最低库存"), 80, GridColumnKind::Number);
  grid->AddColumn(QStringLiteral("TopStorage"), QStringLiteral("最高库存"), 80, GridColumnKind::Number);
  grid->SetUserPopupMenu(menu);
  // A row whose Amount is null keeps default colours. Otherwise the state comes from the amount
  // and both limits, each read through StockLimitOf, and only the text colour is set.
  grid->SetRowColors([](const GridDataModel& model, int row) {
    const QVariant amount = model.Value(row, QStringLiteral("Amount"));
    if (amount.isNull()) return GridRowColors{};
    const TForeWarnState state = ForeWarnStateOf(amount.toDouble(), StockLimitOf(model.Value(row, QStringLiteral("LowerStorage"))),
                                                 StockLimitOf(model.Value(row, QStringLiteral("TopStorage"))));
    return GridRowColors{ForeWarnTextColor(state), QColor()};
  });
  list_->UseLayoutFile(QStringLiteral("Fm_StockForeWarn"));

  auto* statusBar = new QStatusBar(this);
  statusBar->setObjectName(QStringLiteral("StatusBar1"));
  statusBar->setSizeGripEnabled(false);
  status_ = new QLabel(QStringLiteral("红色记录为库存数量超过最高库存的记录,黄色为库存数量低于最底库存的"), statusBar);
  status_->setObjectName(QStringLiteral("Lbl_Status"));
  statusBar->addWidget(status_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(grid, 1);
  layout->addWidget(statusBar);

  // Limits and stock change with goods and stock; the list follows.
  list_->RequeryOnChanges(ChangeKind::Stock);
  list_->RequeryOnChanges(ChangeKind::Goods);
  // A reload reruns the same foreward query as refresh, so both paths list the same rows.
  list_->SetReload([this] { QueryStock(); });
  connect(list_, &ListWindow::FirstShown, this, [this] { FirstShown(); });
  // The query runs here in the constructor, but column formats are left for FirstShown.
  QueryStock();
}

DataGrid* TFm_StockForeWarn::Grid() const { return list_->Grid(); }

void TFm_StockForeWarn::FirstShown() {
  // Quantities and limits in the quantity decimals (after SetupGrid).
  for (const char* field : {"Amount", "LowerStorage", "TopStorage"})
    Grid()->Column(QLatin1String(field))->SetDisplayFormat(GetDisplayFormat(AmountLength));
  // The window is maximized only when it is hosted in an MDI sub-window; any other parent is left
  // as it is.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
}

void TFm_StockForeWarn::QueryStock() { list_->SetQuery(ForeWarnSql()); }

std::vector<TForeWarnGoods> TFm_StockForeWarn::ListedGoods() const {
  GridDataModel* model = list_->Records();
  model->FetchAll();
  std::vector<TForeWarnGoods> goods;
  goods.reserve(static_cast<size_t>(model->rowCount()));
  for (int row = 0; row < model->rowCount(); ++row) {
    goods.push_back({model->Value(row, QStringLiteral("GoodsName")).toString(),
                     model->Value(row, QStringLiteral("GoodCode")).toString(),
                     model->Value(row, QStringLiteral("Spec")).toString(),
                     model->Value(row, QStringLiteral("Model")).toString(),
                     model->Value(row, QStringLiteral("GoodsUnitName")).toString(),
                     model->Value(row, QStringLiteral("Amount")).toDouble(),
                     StockLimitOf(model->Value(row, QStringLiteral("LowerStorage"))),
                     StockLimitOf(model->Value(row, QStringLiteral("TopStorage")))});
  }
  return goods;
}

void TFm_StockForeWarn::MakePlan() {
  // An empty list does nothing. The plan runs only when ShowProcedureOf returns a usable callable.
  if (!list_->HasRecords()) return;
  if (const auto plan = ShowProcedureOf(StockPlanProcedure)) plan(ListedGoods());
}

void TFm_StockForeWarn::PrintList() { list_->Print(QStringLiteral("库存预警")); }
