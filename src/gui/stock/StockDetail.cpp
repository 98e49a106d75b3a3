/*
 * A read-only dialog about one goods. The first tab is a form of labels filled from one
 * StockDetailGoods map plus a computed stock amount. Each of the four other tabs is a ListWindow
 * whose statement takes the goods id as its only value. MakeGrid must fill lists_[i] for all four
 * indexes before the loops that set the statements and load the lines; everything is read once in
 * the constructor and never requeried.
 */
#include "gui/stock/StockDetail.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/base/Common.h"
#include "core/stock/StockViews.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ListWindow.h"

namespace {

// Adds a numeric column; price columns are displayed with MoneyFormat.
void Number(DataGrid* grid, const char* field, const char* caption, int width = 70, bool price = false) {
  GridColumn& column = grid->AddColumn(QLatin1String(field), QString::fromUtf8(caption), width, GridColumnKind::Number);
  if (price) column.SetDisplayFormat(QString::fromLatin1(MoneyFormat));
}

void Text(DataGrid* grid, const char* field, const char* caption, int width = 90) {
  grid->AddColumn(QLatin1String(field), QString::fromUtf8(caption), width);
}

// Hidden columns keep the fields in the grid without showing them, each with width 60.
void Hidden(DataGrid* grid, const QStringList& fields) {
  for (const QString& field : fields) grid->AddColumn(field, field, 60).SetVisible(false);
}

}  // namespace

TFm_StockDetail::TFm_StockDetail(qint64 goodsId, QWidget* parent) : QDialog(parent), goodsId_(goodsId) {
  setObjectName(QStringLiteral("Fm_StockDetail"));
  setWindowTitle(QStringLiteral("库存详细"));
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("PageControl1"));

  // The goods and its stock.
  auto* basic = new QWidget(tabs_);
  auto* form = new QFormLayout(basic);
  const QVariantMap goods = StockDetailGoods(goodsId);
  // A null field marks the stock-amount row, whose value comes from StockAmountText over the goods
  // instead of from the map.
  const std::pair<const char*, const char*> labels[] = {
      {"商品名称:", "GoodsName"},    {"商品编码:", "GoodCode"},      {"商品品牌:", "Brand"},
      {"商品规格:", "Spec"},         {"商品型号:", "Model"},         {"商品产地:", "ProducingArea"},
      {"生产厂家:", "Manufacturer"}, {"基本单位:", "GoodsUnitName"}, {"预设售价:", "SalePrice"},
      {"备注:", "Remark"},           {"库存数量:", nullptr},         {"成本价:", "StockPrice"}};
  for (const auto& [caption, field] : labels) {
    QString value;
    if (!field) {
      value = StockAmountText(goodsId);
    } else {
      // A field missing from the map yields an empty QVariant, so its label shows empty text.
      value = goods.value(QLatin1String(field)).toString();
    }
    auto* label = new QLabel(value, basic);
    // The label's object name is "Lbl_" followed by the full caption including its colon.
    // ValueLabel builds the same name, so it must be asked with "库存数量:" and not "库存数量".
    label->setObjectName(QStringLiteral("Lbl_") + QString::fromUtf8(caption));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QString::fromUtf8(caption), label);
  }
  tabs_->addTab(basic, QStringLiteral("商品基本信息"));

  DataGrid* init = MakeGrid(0, QStringLiteral("dxDBGrid1"));
  Text(init, "InitDate", "初始日期");
  Text(init, "GoodsUnitName", "单位", 50);
  Number(init, "Amount", "数量");
  Number(init, "Price", "单价", 70, true);
  Number(init, "Cost", "总价", 80, true);
  Text(init, "UserName", "经办人", 70);
  Text(init, "StorageName", "所在仓库");

  DataGrid* in = MakeGrid(1, QStringLiteral("dxDBGrid2"));
  Text(in, "CName", "单位或部门", 140);
  Text(in, "StockDate", "进货日期");
  Number(in, "Amount", "数量");
  Number(in, "UnitPrice", "单价", 70, true);
  Number(in, "TotalPrice", "总价", 80, true);
  Text(in, "Manager", "经办人", 70);
  Text(in, "Remark", "备注", 120);
  Hidden(in, {"DetailID", "StockBillID", "RealPay", "GoodsID"});

  DataGrid* out = MakeGrid(2, QStringLiteral("dxDBGrid3"));
  Text(out, "CName", "单位或部门", 140);
  Text(out, "ShipmentDate", "出货日期");
  Number(out, "Amount", "数量");
  Number(out, "UnitPrice", "单价", 70, true);
  Number(out, "TotalPrice", "总价", 80, true);
  Text(out, "Remark", "备注", 120);
  Text(out, "Manager", "经办人", 70);
  Hidden(out, {"ShipmentBillID", "GoodsID", "DetailID"});

  DataGrid* count = MakeGrid(3, QStringLiteral("dxDBGrid4"));
  Text(count, "Manager", "经办人", 70);
  Text(count, "CheckDate", "盘点日期");
  Number(count, "Amount", "库存数量");
  Number(count, "CheckAmount", "盘点数量");
  Text(count, "Remark", "备注", 120);
  Text(count, "UserName", "制单人", 70);
  Hidden(count, {"GoodsID", "DetailID"});

  // The order must match the MakeGrid indexes 0 to 3 and the titles below, otherwise a tab would
  // show another kind's lines.
  const QString sqls[4] = {StockDetailInitSql(), StockDetailStockInSql(), StockDetailStockOutSql(), StockDetailCountSql()};
  const char* titles[4] = {"初始库存", "进货明细", "出货明细", "盘点明细"};
  for (int i = 0; i < 4; ++i) {
    // Each SQL text is captured by value; the statement's only bound value is the goods id.
    lists_[i]->SetLines([sql = sqls[i]](int goods) { return SqlStatement{sql, {goods}}; });
    // The tab holds the list's grid. These tabs follow the form tab, so they are tabs 1 to 4.
    tabs_->addTab(lists_[i]->Grid(), QString::fromUtf8(titles[i]));
  }
  in->SetFooterVisible(true);
  out->SetFooterVisible(true);
  // Only the stock-in and stock-out tabs get footer sums; Column() finds the columns added above.
  in->Column(QStringLiteral("Amount"))->SetSummary(GridSummaryKind::Sum);
  in->Column(QStringLiteral("TotalPrice"))->SetSummary(GridSummaryKind::Sum);
  out->Column(QStringLiteral("Amount"))->SetSummary(GridSummaryKind::Sum);
  out->Column(QStringLiteral("TotalPrice"))->SetSummary(GridSummaryKind::Sum);
  // All four queries run here, once; nothing reloads them while the dialog is open.
  for (int i = 0; i < 4; ++i) lists_[i]->ShowLinesOf(static_cast<int>(goodsId));
  init->SortBy(QStringLiteral("InitDate"), Qt::DescendingOrder);  // newest first
  tabs_->setCurrentIndex(0);

  auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
  close->setObjectName(QStringLiteral("BitBtn1"));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_, 1);
  layout->addLayout(buttons);
  resize(760, 460);
}

// Every detail list is keyed by DetailID and starts with a row-number column.
DataGrid* TFm_StockDetail::MakeGrid(int index, const QString& name) {
  lists_[index] = new ListWindow(this, QStringLiteral("DetailID"), name);
  DataGrid* grid = lists_[index]->Grid();
  grid->AddColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40, GridColumnKind::Number);
  return grid;
}

// These getters rely on the constructor having filled all four lists_ entries.
DataGrid* TFm_StockDetail::InitGrid() const { return lists_[0]->Grid(); }
DataGrid* TFm_StockDetail::StockInGrid() const { return lists_[1]->Grid(); }
DataGrid* TFm_StockDetail::StockOutGrid() const { return lists_[2]->Grid(); }
DataGrid* TFm_StockDetail::CountGrid() const { return lists_[3]->Grid(); }

QLabel* TFm_StockDetail::ValueLabel(const QString& caption) const {
  // Finds the label by the name that the constructor gave it, and returns null for an unknown
  // caption.
  return findChild<QLabel*>(QStringLiteral("Lbl_") + caption);
}

void ShowStockDetail(qint64 goodsId) {
  // The dialog has no parent and runs modally.
  TFm_StockDetail dialog(goodsId);
  dialog.exec();
}
