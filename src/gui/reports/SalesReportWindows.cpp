/*
 * Builds the six sales report windows on TReportWindow. Each constructor chooses how the window
 * opens, adds its date controls and filters and sets the columns. Each Search reads those
 * controls, asks a core row function for the records and hands them to ShowRecords, while
 * PrintLayout and ExportTitle label the output with the date, month or period text shown. In
 * 销售汇总表, Search stores its dates with KeepDates, and LoadLines lists the current row's goods for
 * those stored dates rather than the boxes' present ones. 销售明细 sets its own month and runs its
 * first search in FirstShow instead of using OpenWith.
 */
#include "gui/reports/SalesReportWindows.h"

#include <QComboBox>
#include <QMenu>

#include "core/base/Clock.h"
#include "core/base/MessageService.h"
#include "core/base/SqlCondition.h"
#include "core/base/Storage.h"
#include "core/controls/MemoryGridModel.h"
#include "core/masterdata/PartnerGroups.h"
#include "core/reports/LineReportColumns.h"
#include "core/reports/PurchaseReports.h"
#include "core/reports/SalesReports.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/StyleEdit.h"
#include "gui/shell/DataCombos.h"


// ---- 销售日报 ----

TFm_ReportSaleDaily::TFm_ReportSaleDaily(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportSaleDaily"), QStringLiteral("销售日报"),
                    ReportKind{SalesReportFamily, SaleDailyReportKind}, parent) {
  OpenWith(Opening::Today);
  AddReportDate();
  UseColumns(SalesReportColumns(SalesReport::Daily));
}

void TFm_ReportSaleDaily::Search() {
  // With no report date set, no search runs and ShowRecords is not called.
  if (HasReportDate()) ShowRecords(SaleDailyRows(ReportDate()->Date()));
}

ListReportSpec TFm_ReportSaleDaily::PrintLayout() const {
  return SalesReportPrintSpec(SalesReport::Daily, ReportDate()->Text());
}

QString TFm_ReportSaleDaily::ExportTitle() const {
  return QStringLiteral("销售日报(") + ReportDate()->Text() + QStringLiteral(")");
}

// ---- 销售月报 ----

TFm_ReportSaleMonth::TFm_ReportSaleMonth(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportSaleMonth"), QStringLiteral("销售月报"), std::nullopt, parent) {
  OpenWith(Opening::CurrentMonth);
  AddMonthBoxes();
  UseColumns(SalesReportColumns(SalesReport::Month));
}

void TFm_ReportSaleMonth::Search() {
  // A year or month of zero or below means nothing usable is chosen, so the search is skipped.
  if (ReportYear() <= 0 || ReportMonth() <= 0) return;
  ShowRecords(SaleMonthRows(ReportYear(), ReportMonth()));
}

ListReportSpec TFm_ReportSaleMonth::PrintLayout() const { return SalesReportPrintSpec(SalesReport::Month, MonthText()); }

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
  FillComboFromTable(cbxStorage_, StorageRooms);
  // The first item is selected at opening, so the first search covers every room.
  cbxStorage_->setCurrentIndex(0);
  AddFilter(QStringLiteral("仓库名称"), cbxStorage_);

  UseColumns(SalesReportColumns(SalesReport::Col));
  UsePrintPopupMenu();
  UseLinesGrid(ShipmentLineColumns());
}

void TFm_ReportSaleCol::Search() {
  // The blank first item ("-99") means every room.
  std::optional<int> room;
  // Example: blank text leaves room empty, so every room is searched. An item holding 3 sets room
  // to 3. Data that is not a positive number, including a non-numeric value (toInt gives 0), also
  // leaves room empty.
  if (!cbxStorage_->currentText().trimmed().isEmpty() && cbxStorage_->currentIndex() >= 0) {
    const int id = cbxStorage_->currentData().toInt();
    if (id > 0) room = id;
  }
  // The dates are stored before the rows are shown, so lines loaded for any row use the period of
  // this search.
  KeepDates();
  ShowRecords(SaleColRows(PeriodBegin()->Date(), PeriodEnd()->Date(), room));
}

void TFm_ReportSaleCol::LoadLines(int row) {
  // The goods come from the GoodsID of the given upper row. The period is the one stored at the
  // last Search, so editing the date boxes without searching does not change the lines.
  ShowLines(SaleColLines(Records()->Value(row, QStringLiteral("GoodsID")).toInt(), KeptBegin(), KeptEnd()));
}

ListReportSpec TFm_ReportSaleCol::PrintLayout() const {
  return SalesReportPrintSpec(SalesReport::Col, PeriodText());
}

// Unlike the print layout, the export title carries no period.
QString TFm_ReportSaleCol::ExportTitle() const { return QStringLiteral("销售汇总"); }

// ---- 销售明细 ----

TFm_ReportSaleDetail::TFm_ReportSaleDetail(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportSaleDetail"), QStringLiteral("销售明细"),
                    ReportKind{SalesReportFamily, SaleDetailReportKind}, parent) {
  AddPeriodBoxes();
  // AddTextFilter creates the edit, places it with its caption and returns it, so the window keeps
  // it for Search.
  edtGoodsName_ = AddTextFilter(QStringLiteral("Edt_GoodsName"), QStringLiteral("商品名称"));
  edtCode_ = AddTextFilter(QStringLiteral("Edt_Code"), QStringLiteral("商品编码"));
  edtCustomerName_ = new QComboBox(this);
  edtCustomerName_->setObjectName(QStringLiteral("Edt_CustomerName"));
  edtCustomerName_->setEditable(true);
  edtCustomerName_->setMinimumWidth(140);
  // Only partners of the customer kind are listed, but the box is editable, so any name can be
  // typed.
  FillComboFromTable(edtCustomerName_, [] { return PartnersOfKind(ckCustomer); });
  edtCustomerName_->setCurrentIndex(0);
  // Starts a second filter row holding the customer, bill codes, manager and brand.
  NewFilterRow();
  AddFilter(QStringLiteral("客户名称"), edtCustomerName_);
  edtShipmentCode_ = AddTextFilter(QStringLiteral("Edt_ShipmentCode"), QStringLiteral("出库单号"));
  edtPaperCode_ = AddTextFilter(QStringLiteral("Edt_PaperCode"), QStringLiteral("原始单号"));
  edtManager_ = AddTextFilter(QStringLiteral("Edt_Manager"), QStringLiteral("经办人"));
  cbxBrand_ = new QComboBox(this);
  cbxBrand_->setObjectName(QStringLiteral("CbxBrand"));
  cbxBrand_->setEditable(true);
  cbxBrand_->setMinimumWidth(100);
  // The brand box stays empty here; FirstShow fills it each time the window is first shown.
  AddFilter(QStringLiteral("品牌"), cbxBrand_);

  UseColumns(SalesReportColumns(SalesReport::Detail));
  FollowBills();
}

void TFm_ReportSaleDetail::FirstShow() {
  // The brands known now; a brand may also be typed.
  cbxBrand_->clear();
  // A blank item is added before the brands to an empty box, so it becomes the current item and no
  // brand is preselected.
  cbxBrand_->addItem(QString());
  cbxBrand_->addItems(GoodsBrands());
  const QDate today = Clock::Today();
  const QDate first(today.year(), today.month(), 1);
  PeriodBegin()->SetDate(first);
  // The first of next month minus one day is always the last day of this month. For a 30-day
  // month, the period runs from the 1st to the 30th.
  PeriodEnd()->SetDate(first.addMonths(1).addDays(-1));
  RunSearch();
}

// Public entry point that reruns the same search as opening does, with whatever filters and period
// are shown.
void TFm_ReportSaleDetail::QueryData() { RunSearch(); }

void TFm_ReportSaleDetail::Search() {
  // Each text is passed exactly as shown, untrimmed.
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

// ---- 商品销售排行榜 ----

TFm_ReportSaleTop::TFm_ReportSaleTop(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportSaleTop"), QStringLiteral("商品销售排行榜"), std::nullopt, parent) {
  OpenWith(Opening::MonthToDate);
  AddPeriodBoxes();
  UseColumns(SalesReportColumns(SalesReport::Top));
}

void TFm_ReportSaleTop::Search() { ShowRecords(SaleTopRows(PeriodBegin()->Date(), PeriodEnd()->Date())); }

ListReportSpec TFm_ReportSaleTop::PrintLayout() const {
  return SalesReportPrintSpec(SalesReport::Top, PeriodText());
}

// ---- 滞销商品排行 ----

TFm_ReportUnSalableGoods::TFm_ReportUnSalableGoods(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportUnSalableGoods"), QStringLiteral("滞销商品排行"), std::nullopt, parent) {
  // No OpenWith is called, so the window opens without searching.
  AddPeriodBoxes();
  edtAmount_ = new TStyleEdit(this);
  edtAmount_->setObjectName(QStringLiteral("EdtAmount"));
  edtAmount_->SetInputStyle(TSetInputStyles::stFloat);
  // The default threshold is 5.
  edtAmount_->setText(QStringLiteral("5"));
  edtAmount_->setMaximumWidth(80);
  AddFilter(QStringLiteral("销售数量小于"), edtAmount_);
  UseColumns(SalesReportColumns(SalesReport::UnSalable), false);
}

void TFm_ReportUnSalableGoods::Search() {
  bool ok = false;
  // Example: "5" gives 5.0 and "3.5" gives 3.5. An empty or non-numeric entry leaves ok false, so
  // a message is shown and no search runs.
  const double threshold = edtAmount_->text().trimmed().toDouble(&ok);
  if (!ok) {
    ShowInfo(QStringLiteral("请输入销售数量!"));
    return;
  }
  ShowRecords(UnSalableRows(PeriodBegin()->Date(), PeriodEnd()->Date(), threshold));
}

ListReportSpec TFm_ReportUnSalableGoods::PrintLayout() const {
  // The printed subtitle appends the threshold's raw text to the period text.
  return SalesReportPrintSpec(SalesReport::UnSalable, PeriodText() + QStringLiteral("销售数据小于") +
                                                          edtAmount_->text());
}

QString TFm_ReportUnSalableGoods::ExportTitle() const { return QStringLiteral("滞销商品排行榜"); }
