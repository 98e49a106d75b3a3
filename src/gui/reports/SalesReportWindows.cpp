#include "gui/reports/SalesReportWindows.h"

#include <QComboBox>
#include <QMenu>
#include <QSqlQuery>

#include "core/base/Clock.h"
#include "core/base/MessageService.h"
#include "core/base/SqlCondition.h"
#include "core/base/Storage.h"
#include "core/controls/MemoryGridModel.h"
#include "core/reports/PurchaseReports.h"
#include "core/reports/SalesReports.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/StyleEdit.h"
#include "gui/reports/ReportGridColumns.h"
#include "gui/shell/DataCombos.h"

namespace {

// The goods ranking and the slow-selling window share their columns and export.
void AddRankingColumns(DataGrid* grid) {
  AddReportColumns(grid, {{"RecID", "序号", 40, true},
                    {"GoodsName", "商品名称", 160},
                    {"GoodCode", "商品编码", 100},
                    {"Spec", "商品规格", 90},
                    {"GoodsUnitName", "商品单位", 60},
                    {"Amount", "销售数量", 80, true},
                    {"SalePrice", "销售均价", 80, true},
                    {"TotalMoney", "销售金额", 100, true}});
}

const QStringList RankingFields =
    ReportFields({"GoodsName", "GoodCode", "Spec", "Model", "GoodsUnitName", "GoodsID", "Amount", "SalePrice", "TotalMoney"});

QVector<QPair<QString, QString>> RankingExport() {
  return ReportPairs({{"RecId", "序号"},
                {"GoodsName", "商品名称"},
                {"GoodCode", "商品编码"},
                {"Spec", "商品规格"},
                {"GoodsUnitName", "单位"},
                {"Amount", "销售数量"},
                {"SalePrice", "销售均价"},
                {"TotalMoney", "销售金额"}});
}

QVector<QPair<QString, QString>> DailyExport() {
  return ReportPairs({{"RecId", "序号"},
                {"GoodsName", "商品名称"},
                {"GoodCode", "商品编码"},
                {"Spec", "商品规格"},
                {"Model", "商品型号"},
                {"GoodsUnitName", "单位"},
                {"Amount", "销售数量"},
                {"AvePrice", "销售均价"},
                {"TotalMoney", "销售总金额"}});
}

const QStringList DailyFields =
    ReportFields({"GoodsName", "GoodCode", "Spec", "Model", "GoodsUnitName", "GoodsID", "Amount", "AvePrice", "TotalMoney"});

}  // namespace

// ---- 销售日报 ----

TFm_ReportSaleDaily::TFm_ReportSaleDaily(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportSaleDaily"), QStringLiteral("销售日报"),
                    ReportKind{SalesReportFamily, SaleDailyReportKind}, parent) {
  dtReportDate_ = AddDateBox(QStringLiteral("dtReportDate"), QStringLiteral("报表日期"));
  AddReportColumns(Grid(), {{"RecID", "序号", 40, true},
                      {"GoodsName", "商品名称", 160},
                      {"GoodCode", "商品编码", 100},
                      {"Spec", "商品规格", 90},
                      {"GoodsUnitName", "商品单位名称", 80},
                      {"Amount", "销售数量", 80, true},
                      {"AvePrice", "销售均价", 80, true},
                      {"TotalMoney", "销售金额", 100, true}});
  UseRecords(DailyFields, ReportFields({"Amount", "TotalMoney"}));
}

void TFm_ReportSaleDaily::FirstShow() {
  dtReportDate_->SetDate(Clock::Today());
  RunSearch();
}

void TFm_ReportSaleDaily::Search() {
  if (dtReportDate_->IsEmpty()) {
    ShowInfo(QStringLiteral("请选择报表日期!"));
    return;
  }
  ShowRecords(SaleDailyRows(dtReportDate_->Date()));
}

ListReportSpec TFm_ReportSaleDaily::PrintLayout() const {
  return SalesReportPrintSpec(SalesReport::Daily, dtReportDate_->Text());
}

QVector<QPair<QString, QString>> TFm_ReportSaleDaily::ExportColumns() const { return DailyExport(); }

QString TFm_ReportSaleDaily::ExportTitle() const {
  return QStringLiteral("销售日报(") + dtReportDate_->Text() + QStringLiteral(")");
}

// ---- 销售月报 ----

TFm_ReportSaleMonth::TFm_ReportSaleMonth(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportSaleMonth"), QStringLiteral("销售月报"), std::nullopt, parent) {
  OpenWith(Opening::CurrentMonth);
  AddMonthBoxes();
  AddReportColumns(Grid(), {{"RecID", "序号", 40, true},
                      {"GoodsName", "商品名称", 160},
                      {"GoodCode", "商品编码", 100},
                      {"Spec", "商品规格", 90},
                      {"Model", "商品型号", 90},
                      {"GoodsUnitName", "商品单位名称", 80},
                      {"Amount", "销售数量", 80, true},
                      {"AvePrice", "销售均价", 80, true},
                      {"TotalMoney", "销售金额", 100, true}});
  UseRecords(DailyFields, ReportFields({"Amount", "TotalMoney"}));
}

void TFm_ReportSaleMonth::Search() {
  if (ReportYear() <= 0 || ReportMonth() <= 0) return;
  ShowRecords(SaleMonthRows(ReportYear(), ReportMonth()));
}

ListReportSpec TFm_ReportSaleMonth::PrintLayout() const { return SalesReportPrintSpec(SalesReport::Month, MonthText()); }

QVector<QPair<QString, QString>> TFm_ReportSaleMonth::ExportColumns() const { return DailyExport(); }

QString TFm_ReportSaleMonth::ExportTitle() const { return QStringLiteral("销售月报(") + MonthText() + QStringLiteral(")"); }

// ---- 销售汇总表 ----

TFm_ReportSaleCol::TFm_ReportSaleCol(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportSaleCol"), QStringLiteral("销售汇总表"),
                    ReportKind{SalesReportFamily, SaleColReportKind}, parent) {
  OpenWith(Opening::MonthToDate);
  AddPeriodBoxes();
  cbxStorage_ = new QComboBox(this);
  cbxStorage_->setObjectName(QStringLiteral("Cbx_Sotrage"));
  cbxStorage_->setMinimumWidth(120);
  FillComboFromTable(cbxStorage_, QStringLiteral("StorageInfo"), QStringLiteral("StorageID"), QStringLiteral("StorageName"));
  cbxStorage_->setCurrentIndex(0);
  AddFilter(QStringLiteral("仓库名称"), cbxStorage_);

  AddReportColumns(Grid(), {{"RecID", "序号", 40, true},
                      {"GoodsName", "商品名称", 150},
                      {"GoodCode", "商品编码", 90},
                      {"Spec", "商品规格", 80},
                      {"Model", "商品型号", 80},
                      {"GoodsUnitName", "单位", 50},
                      {"Amount", "销售数量", 70, true},
                      {"StockPrice", "成本价", 70, true},
                      {"Price", "平均售价", 70, true},
                      {"TotalPrice", "总金额", 90, true},
                      {"Gain", "利润", 80, true},
                      {"SubUnitName", "子单位", 50},
                      {"SubUnitAmount", "子单位数量", 80, true},
                      {"SubUnitPrice", "子单位价格", 80, true},
                      {"SubUnitRate", "子单位换算比例", 90, true}});
  UseRecords(ReportFields({"GoodsID", "GoodsName", "GoodCode", "Spec", "Model", "SubUnitRate", "GoodsTypeName", "Amount",
                     "StockPrice", "Price", "GoodsUnitName", "SalePrice", "SubUnitName", "TotalPrice", "Gain",
                     "SubUnitAmount", "SubUnitPrice"}),
             ReportFields({"Amount", "TotalPrice", "Gain", "SubUnitAmount"}));
  UsePrintPopupMenu();

  DataGrid* lines = UseLinesGrid();
  AddReportColumns(lines, {{"RecID", "序号", 40, true},
                     {"GoodsName", "商品名称", 150},
                     {"GoodCode", "商品编码", 90},
                     {"Spec", "商品规格", 80},
                     {"Model", "商品型号", 80},
                     {"GoodsUnitName", "单位", 50},
                     {"ShipmentDate", "出库日期", 130},
                     {"Amount", "数量", 70, true},
                     {"Price", "单价", 70, true},
                     {"TotalPrice", "总价", 90, true},
                     {"Remark", "备注", 150}});
  FinishLinesGrid(ReportFields({"GoodsName", "GoodCode", "Spec", "Model", "GoodsTypeName", "Amount", "Price", "DetailID",
                          "StorageID", "Remark", "GoodsUnitName", "ShipmentDate", "TotalPrice"}));
}

void TFm_ReportSaleCol::Search() {
  // The blank first item ("-99") means every room.
  std::optional<int> room;
  if (!cbxStorage_->currentText().trimmed().isEmpty() && cbxStorage_->currentIndex() >= 0) {
    const int id = cbxStorage_->currentData().toInt();
    if (id > 0) room = id;
  }
  KeepDates();
  ShowRecords(SaleColRows(PeriodBegin()->Date(), PeriodEnd()->Date(), room));
}

void TFm_ReportSaleCol::LoadLines(int row) {
  ShowLines(SaleColLines(Records()->Value(row, QStringLiteral("GoodsID")).toInt(), KeptBegin(), KeptEnd()));
}

ListReportSpec TFm_ReportSaleCol::PrintLayout() const {
  return SalesReportPrintSpec(SalesReport::Col, PeriodText());
}

QVector<QPair<QString, QString>> TFm_ReportSaleCol::ExportColumns() const {
  return ReportPairs({{"RecID", "序号"},
                {"GoodsName", "商品名称"},
                {"GoodCode", "商品编码"},
                {"Spec", "商品规格"},
                {"Model", "商品型号"},
                {"GoodsUnitName", "单位"},
                {"Amount", "销售数量"},
                {"StockPrice", "成本价"},
                {"Price", "平均售价"},
                {"TotalPrice", "总金额"},
                {"Gain", "利润"}});
}

QString TFm_ReportSaleCol::ExportTitle() const { return QStringLiteral("销售汇总"); }

// ---- 销售明细 ----

TFm_ReportSaleDetail::TFm_ReportSaleDetail(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportSaleDetail"), QStringLiteral("销售明细"),
                    ReportKind{SalesReportFamily, SaleDetailReportKind}, parent) {
  AddPeriodBoxes();
  edtGoodsName_ = AddTextFilter(QStringLiteral("Edt_GoodsName"), QStringLiteral("商品名称"));
  edtCode_ = AddTextFilter(QStringLiteral("Edt_Code"), QStringLiteral("商品编码"));
  edtCustomerName_ = new QComboBox(this);
  edtCustomerName_->setObjectName(QStringLiteral("Edt_CustomerName"));
  edtCustomerName_->setEditable(true);
  edtCustomerName_->setMinimumWidth(140);
  FillComboFromTable(edtCustomerName_, QStringLiteral("CustomerInfo"), QStringLiteral("CustomerID"),
                     QStringLiteral("CustomerName"), QStringLiteral("CustomerKind=2"));
  edtCustomerName_->setCurrentIndex(0);
  NewFilterRow();
  AddFilter(QStringLiteral("客户名称"), edtCustomerName_);
  edtShipmentCode_ = AddTextFilter(QStringLiteral("Edt_ShipmentCode"), QStringLiteral("出库单号"));
  edtPaperCode_ = AddTextFilter(QStringLiteral("Edt_PaperCode"), QStringLiteral("原始单号"));
  edtManager_ = AddTextFilter(QStringLiteral("Edt_Manager"), QStringLiteral("经办人"));
  cbxBrand_ = new QComboBox(this);
  cbxBrand_->setObjectName(QStringLiteral("CbxBrand"));
  cbxBrand_->setEditable(true);
  cbxBrand_->setMinimumWidth(100);
  AddFilter(QStringLiteral("品牌"), cbxBrand_);

  AddReportColumns(Grid(), {{"RecID", "序号", 40, true},
                      {"StorageName", "出货仓库", 80},
                      {"CustomerName", "客户名称", 120},
                      {"GoodsName", "商品名称", 140},
                      {"GoodCode", "商品编码", 90},
                      {"Spec", "商品规格", 80},
                      {"Model", "商品型号", 80},
                      {"GoodsUnitName", "单位", 45},
                      {"ShipmentDate", "销售日期", 130},
                      {"Amount", "数量", 60, true},
                      {"StockPrice2", "成本价", 70, true},
                      {"RebatePrice", "售价", 70, true},
                      {"RebateTotalPrice", "总价", 85, true},
                      {"RebateGain", "利润", 80, true},
                      {"Brand", "品牌", 70},
                      {"ShipmentBillCode", "出库单号", 110},
                      {"PaperCode", "原始单号", 90},
                      {"Manager", "经办人", 60},
                      {"Remark", "备注", 120}});
  UseRecords(SalesReportFields(SalesReport::Detail).mid(1), ReportFields({"Amount", "RebateTotalPrice", "RebateGain"}));
  FollowBills();
}

void TFm_ReportSaleDetail::FirstShow() {
  // The brands known now; a brand may also be typed.
  cbxBrand_->clear();
  cbxBrand_->addItem(QString());
  cbxBrand_->addItems(GoodsBrands());
  const QDate today = Clock::Today();
  const QDate first(today.year(), today.month(), 1);
  PeriodBegin()->SetDate(first);
  PeriodEnd()->SetDate(first.addMonths(1).addDays(-1));
  RunSearch();
}

void TFm_ReportSaleDetail::QueryData() { RunSearch(); }

void TFm_ReportSaleDetail::Search() {
  SaleDetailFilter filter;
  filter.from = PeriodBegin()->Date();
  filter.to = PeriodEnd()->Date();
  filter.goodsName = edtGoodsName_->Text();
  filter.goodCode = edtCode_->Text();
  filter.customerName = edtCustomerName_->currentText();
  filter.shipmentBillCode = edtShipmentCode_->Text();
  filter.paperCode = edtPaperCode_->Text();
  filter.manager = edtManager_->Text();
  filter.brand = cbxBrand_->currentText();
  ShowRecords(SaleDetailRows(filter));
}

ListReportSpec TFm_ReportSaleDetail::PrintLayout() const {
  return SalesReportPrintSpec(SalesReport::Detail, PeriodText());
}

QVector<QPair<QString, QString>> TFm_ReportSaleDetail::ExportColumns() const {
  // The profit beside the discounted price and total is the discounted one, as the grid shows.
  return ReportPairs({{"RecId", "序号"},
                {"GoodsName", "商品名称"},
                {"GoodCode", "商品编码"},
                {"Spec", "商品规格"},
                {"GoodsUnitName", "单位"},
                {"CustomerName", "客户名称"},
                {"ShipmentDate", "销售日期"},
                {"Amount", "数量"},
                {"StockPrice2", "成本价"},
                {"RebatePrice", "售价"},
                {"RebateTotalPrice", "总价"},
                {"RebateGain", "利润"},
                {"Remark", "备注"}});
}

// ---- 商品销售排行榜 ----

TFm_ReportSaleTop::TFm_ReportSaleTop(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportSaleTop"), QStringLiteral("商品销售排行榜"), std::nullopt, parent) {
  OpenWith(Opening::MonthToDate);
  AddPeriodBoxes();
  AddRankingColumns(Grid());
  UseRecords(RankingFields, {});
}

void TFm_ReportSaleTop::Search() { ShowRecords(SaleTopRows(PeriodBegin()->Date(), PeriodEnd()->Date())); }

ListReportSpec TFm_ReportSaleTop::PrintLayout() const {
  return SalesReportPrintSpec(SalesReport::Top, PeriodText());
}

QVector<QPair<QString, QString>> TFm_ReportSaleTop::ExportColumns() const { return RankingExport(); }

// ---- 滞销商品排行 ----

TFm_ReportUnSalableGoods::TFm_ReportUnSalableGoods(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportUnSalableGoods"), QStringLiteral("滞销商品排行"), std::nullopt, parent) {
  AddPeriodBoxes();
  edtAmount_ = new TStyleEdit(this);
  edtAmount_->setObjectName(QStringLiteral("EdtAmount"));
  edtAmount_->SetInputStyle(TSetInputStyles::stFloat);
  edtAmount_->setText(QStringLiteral("5"));
  edtAmount_->setMaximumWidth(80);
  AddFilter(QStringLiteral("销售数量小于"), edtAmount_);
  AddRankingColumns(Grid());
  UseRecords(RankingFields, {}, false);
}

void TFm_ReportUnSalableGoods::Search() {
  bool ok = false;
  const double threshold = edtAmount_->text().trimmed().toDouble(&ok);
  if (!ok) {
    ShowInfo(QStringLiteral("请输入销售数量!"));
    return;
  }
  ShowRecords(UnSalableRows(PeriodBegin()->Date(), PeriodEnd()->Date(), threshold));
}

ListReportSpec TFm_ReportUnSalableGoods::PrintLayout() const {
  return SalesReportPrintSpec(SalesReport::UnSalable, PeriodText() + QStringLiteral("销售数据小于") +
                                                          edtAmount_->text());
}

QVector<QPair<QString, QString>> TFm_ReportUnSalableGoods::ExportColumns() const { return RankingExport(); }

QString TFm_ReportUnSalableGoods::ExportTitle() const { return QStringLiteral("滞销商品排行榜"); }
