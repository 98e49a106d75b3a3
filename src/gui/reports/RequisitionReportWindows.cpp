#include "gui/reports/RequisitionReportWindows.h"

#include "core/base/Clock.h"
#include "core/base/MessageService.h"
#include "core/controls/MemoryGridModel.h"
#include "core/reports/RequisitionReports.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/reports/ReportGridColumns.h"

namespace {

// The daily and monthly windows share their records and the export of their goods.
const QStringList DailyFields = ReportFields(
    {"GoodsName", "GoodCode", "Brand", "Model", "Spec", "GoodsUnitName", "GoodsID", "Amount", "AvePrice", "TotalMoney"});

QVector<QPair<QString, QString>> SummaryExport() {
  return ReportPairs({{"RecId", "序号"},
                      {"GoodsName", "商品名称"},
                      {"GoodCode", "商品编码"},
                      {"Spec", "商品规格"},
                      {"GoodsUnitName", "单位"},
                      {"Amount", "领用数量"},
                      {"Price", "销售均价"},
                      {"TotalPrice", "总金额"}});
}

}  // namespace

// ---- 领用日报 ----

TFm_ReportClaimingDaily::TFm_ReportClaimingDaily(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportClaimingDaily"), QStringLiteral("领用日报"), std::nullopt, parent) {
  dtReportDate_ = AddDateBox(QStringLiteral("dtReportDate"), QStringLiteral("报表日期"));
  AddReportColumns(Grid(), {{"RecID", "序号", 40, true},
                            {"GoodsName", "商品名称", 160},
                            {"GoodCode", "商品编码", 100},
                            {"Spec", "商品规格", 90},
                            {"GoodsUnitName", "商品单位名称", 80},
                            {"Amount", "领用数量", 80, true},
                            {"Brand", "品牌", 80},
                            {"Model", "型号", 80},
                            {"AvePrice", "领用均价", 80, true},
                            {"TotalMoney", "领用总金额", 100, true}});
  Grid()->Column(QStringLiteral("AvePrice"))->SetVisible(false);
  Grid()->Column(QStringLiteral("TotalMoney"))->SetVisible(false);
  UseRecords(DailyFields, {});
}

void TFm_ReportClaimingDaily::FirstShow() {
  dtReportDate_->SetDate(Clock::Today());
  RunSearch();
}

void TFm_ReportClaimingDaily::Search() {
  if (dtReportDate_->IsEmpty()) {
    ShowInfo(QStringLiteral("请选择报表日期!"));
    return;
  }
  ShowRecords(ClaimingDailyRows(dtReportDate_->Date()));
}

ListReportSpec TFm_ReportClaimingDaily::PrintLayout() const {
  return ClaimingReportPrintSpec(ClaimingReport::Daily, dtReportDate_->Text());
}

QVector<QPair<QString, QString>> TFm_ReportClaimingDaily::ExportColumns() const {
  return ReportPairs({{"RecId", "序号"},
                      {"GoodsName", "商品名称"},
                      {"GoodCode", "商品编码"},
                      {"Spec", "商品规格"},
                      {"GoodsUnitName", "单位"},
                      {"Amount", "领用数量"}});
}

QString TFm_ReportClaimingDaily::ExportTitle() const { return QStringLiteral("生产领用日报表"); }

// ---- 领用月报表 ----

TFm_ReportClaimingMonth::TFm_ReportClaimingMonth(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportClaimingMonth"), QStringLiteral("领用月报表"), std::nullopt, parent) {
  OpenWith(Opening::CurrentMonth);
  AddMonthBoxes();
  AddReportColumns(Grid(), {{"RecID", "序号", 40, true},
                            {"GoodsName", "商品名称", 160},
                            {"GoodCode", "商品编码", 100},
                            {"Spec", "商品规格", 90},
                            {"GoodsUnitName", "商品单位名称", 80},
                            {"Amount", "领用数量", 80, true},
                            {"AvePrice", "销售均价", 80, true},
                            {"TotalMoney", "总金额", 100, true},
                            {"Brand", "品牌", 80},
                            {"Model", "型号", 80}});
  UseRecords(DailyFields, {});
}

void TFm_ReportClaimingMonth::Search() {
  if (ReportYear() <= 0 || ReportMonth() <= 0) return;
  ShowRecords(ClaimingMonthRows(ReportYear(), ReportMonth()));
}

ListReportSpec TFm_ReportClaimingMonth::PrintLayout() const {
  return ClaimingReportPrintSpec(ClaimingReport::Month, MonthText());
}

QVector<QPair<QString, QString>> TFm_ReportClaimingMonth::ExportColumns() const {
  return ReportPairs({{"RecId", "序号"},
                      {"GoodsName", "商品名称"},
                      {"GoodCode", "商品编码"},
                      {"Spec", "商品规格"},
                      {"GoodsUnitName", "单位"},
                      {"Amount", "领用数量"},
                      {"AvePrice", "销售均价"},
                      {"TotalMoney", "总金额"}});
}

QString TFm_ReportClaimingMonth::ExportTitle() const { return QStringLiteral("领用月报"); }

// ---- 生产领用汇总表 ----

TFm_ReportClaimingCol::TFm_ReportClaimingCol(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportClaimingCol"), QStringLiteral("生产领用汇总表"), std::nullopt, parent) {
  OpenWith(Opening::MonthToDate);
  AddPeriodBoxes();
  AddReportColumns(Grid(), {{"RecID", "序号", 40, true},
                            {"GoodsName", "商品名称", 150},
                            {"GoodCode", "商品编码", 90},
                            {"Spec", "商品规格", 80},
                            {"Model", "商品型号", 80},
                            {"GoodsUnitName", "单位", 50},
                            {"Amount", "领用数量", 80, true},
                            {"Price", "平均售价", 80, true},
                            {"TotalPrice", "总金额", 100, true},
                            {"Brand", "品牌", 80}});
  UseRecords(ReportFields({"GoodsID", "GoodsName", "GoodCode", "Brand", "Spec", "Model", "GoodsTypeName", "Amount",
                           "Price", "GoodsUnitName", "SalePrice", "TotalPrice"}),
             {});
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
  FinishLinesGrid(ReportFields({"GoodsName", "GoodCode", "Spec", "Model", "GoodsTypeName", "Amount", "Price",
                                "DetailID", "StorageID", "Remark", "GoodsUnitName", "ShipmentDate", "TotalPrice"}));
}

void TFm_ReportClaimingCol::Search() {
  KeepDates();
  ShowRecords(ClaimingColRows(PeriodBegin()->Date(), PeriodEnd()->Date()));
}

void TFm_ReportClaimingCol::LoadLines(int row) {
  ShowLines(ClaimingColLines(Records()->Value(row, QStringLiteral("GoodsID")).toInt(), KeptBegin(), KeptEnd()));
}

ListReportSpec TFm_ReportClaimingCol::PrintLayout() const {
  return ClaimingReportPrintSpec(ClaimingReport::Col, PeriodText());
}

QVector<QPair<QString, QString>> TFm_ReportClaimingCol::ExportColumns() const { return SummaryExport(); }

QString TFm_ReportClaimingCol::ExportTitle() const { return QStringLiteral("领用汇总表"); }

// ---- 生产领用明细表 ----

TFm_ReportClaimingDetail::TFm_ReportClaimingDetail(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportClaimingDetail"), QStringLiteral("生产领用明细表"), std::nullopt, parent) {
  OpenWith(Opening::Search);
  AddPeriodBoxes();
  edtGoodsName_ = AddTextFilter(QStringLiteral("Edt_GoodsName"), QStringLiteral("商品名称"));
  AddReportColumns(Grid(), {{"RecID", "序号", 40, true},
                            {"GoodsName", "商品名称", 150},
                            {"GoodCode", "商品编码", 90},
                            {"Spec", "商品规格", 80},
                            {"GoodsUnitName", "单位", 50},
                            {"CustomerName", "领用部门", 100},
                            {"ShipmentDate", "领用日期", 130},
                            {"Amount", "数量", 70, true},
                            {"Price", "单价", 70, true},
                            {"TotalPrice", "总金额", 90, true},
                            {"Remark", "备注", 150},
                            {"Brand", "品牌", 80},
                            {"Model", "型号", 80}});
  UseRecords(ReportFields({"GoodsName", "GoodCode", "Brand", "Spec", "Model", "GoodsTypeName", "Amount", "Price",
                           "DetailID", "Remark", "GoodsUnitName", "ShipmentDate", "CustomerName", "TotalPrice"}),
             {}, false);
}

void TFm_ReportClaimingDetail::Search() {
  ShowRecords(ClaimingDetailRows(PeriodBegin()->Date(), PeriodEnd()->Date(), edtGoodsName_->Text()));
}

ListReportSpec TFm_ReportClaimingDetail::PrintLayout() const {
  return ClaimingReportPrintSpec(ClaimingReport::Detail, PeriodText());
}

QVector<QPair<QString, QString>> TFm_ReportClaimingDetail::ExportColumns() const { return SummaryExport(); }

QString TFm_ReportClaimingDetail::ExportTitle() const { return QStringLiteral("领用明细表"); }

// ---- 部门领用汇总表 ----

TFm_ReportClaimingDeptCol::TFm_ReportClaimingDeptCol(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportClaimingDeptCol"), QStringLiteral("部门领用汇总表"), std::nullopt, parent) {
  OpenWith(Opening::Search);
  AddPeriodBoxes();
  edtDept_ = AddTextFilter(QStringLiteral("Edt_GoodsName"), QStringLiteral("部门名称"));
  AddReportColumns(Grid(), {{"RecID", "序号", 40, true},
                            {"CustomerName", "领用部门", 160},
                            {"Amount", "数量", 90, true},
                            {"TotalPrice", "总金额", 110, true}});
  UseRecords(ReportFields({"CustomerName", "Amount", "TotalPrice"}), {}, false);
}

void TFm_ReportClaimingDeptCol::Search() {
  ShowRecords(ClaimingDeptRows(PeriodBegin()->Date(), PeriodEnd()->Date(), edtDept_->Text()));
}

ListReportSpec TFm_ReportClaimingDeptCol::PrintLayout() const {
  return ClaimingReportPrintSpec(ClaimingReport::Dept, PeriodText());
}

QVector<QPair<QString, QString>> TFm_ReportClaimingDeptCol::ExportColumns() const {
  return ReportPairs({{"RecId", "序号"}, {"CustomerName", "领用部门"}, {"Amount", "领用数量"}, {"TotalPrice", "领用金额"}});
}

// ---- 领用排行榜(按商品) ----

TFm_ReportClaimingTop::TFm_ReportClaimingTop(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportClaimingTop"), QStringLiteral("领用排行榜(按商品)"), std::nullopt, parent) {
  OpenWith(Opening::MonthToDate);
  AddPeriodBoxes();
  AddReportColumns(Grid(), {{"RecID", "序号", 40, true},
                            {"GoodsName", "商品名称", 160},
                            {"GoodCode", "商品编码", 100},
                            {"Spec", "商品规格", 90},
                            {"Model", "型号", 80},
                            {"Brand", "品牌", 80},
                            {"GoodsUnitName", "商品单位", 60},
                            {"Amount", "领用数量", 80, true},
                            {"SalePrice", "销售均价", 80, true},
                            {"TotalMoney", "总金额", 100, true}});
  UseRecords(ReportFields({"GoodsName", "GoodCode", "Spec", "Model", "Brand", "GoodsUnitName", "GoodsID", "Amount",
                           "SalePrice", "TotalMoney"}),
             {});
}

void TFm_ReportClaimingTop::Search() { ShowRecords(ClaimingTopRows(PeriodBegin()->Date(), PeriodEnd()->Date())); }

ListReportSpec TFm_ReportClaimingTop::PrintLayout() const {
  return ClaimingReportPrintSpec(ClaimingReport::Top, PeriodText());
}

QVector<QPair<QString, QString>> TFm_ReportClaimingTop::ExportColumns() const {
  return ReportPairs({{"RecId", "序号"},
                      {"GoodsName", "商品名称"},
                      {"GoodCode", "商品编码"},
                      {"Spec", "商品规格"},
                      {"GoodsUnitName", "单位"},
                      {"Amount", "领用数量"},
                      {"SalePrice", "销售均价"},
                      {"TotalMoney", "总金额"}});
}

QString TFm_ReportClaimingTop::ExportTitle() const { return QStringLiteral("领用排行表"); }

// ---- 领用排行榜(按部门) ----

TFM_ReportClaimingTopByDept::TFM_ReportClaimingTopByDept(QWidget* parent)
    : TReportWindow(QStringLiteral("FM_ReportClaimingTopByDept"), QStringLiteral("领用排行榜(按部门)"), std::nullopt,
                    parent) {
  OpenWith(Opening::Search);
  AddPeriodBoxes();
  AddReportColumns(Grid(), {{"RecID", "序号", 40, true},
                            {"CustomerName", "领用部门", 160},
                            {"ShouldReceive", "总金额", 110, true},
                            {"Percent", "百分比(%)", 90, true}});
  UseRecords(ReportFields({"CustomerID", "CustomerName", "ShouldReceive", "Percent"}), {}, false);
  Grid()->Column(QStringLiteral("Percent"))->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
}

void TFM_ReportClaimingTopByDept::Search() {
  ShowRecords(ClaimingTopByDeptRows(PeriodBegin()->Date(), PeriodEnd()->Date()));
}

ListReportSpec TFM_ReportClaimingTopByDept::PrintLayout() const {
  return ClaimingReportPrintSpec(ClaimingReport::TopByDept, PeriodText());
}

QVector<QPair<QString, QString>> TFM_ReportClaimingTopByDept::ExportColumns() const {
  return ReportPairs({{"RecId", "序号"}, {"CustomerName", "部门名称"}, {"ShouldReceive", "总金额"}, {"Percent", "百分比"}});
}

QString TFM_ReportClaimingTopByDept::ExportTitle() const { return QStringLiteral("领用排行表"); }
