/*
 * Seven requisition report windows built on TReportWindow. Each constructor chooses what the first
 * show does, adds its filters and declares its columns. Search passes the filter values to a core
 * row query and shows the resulting table with ShowRecords. PrintLayout gives the window's
 * ClaimingReport kind with the period as the sub-title. Every window passes std::nullopt as its
 * template kind, so none has a template to print or design; only 生产领用汇总表 has a second grid of
 * lines.
 */
#include "gui/reports/RequisitionReportWindows.h"

#include "core/base/Clock.h"
#include "core/base/MessageService.h"
#include "core/controls/MemoryGridModel.h"
#include "core/reports/RequisitionReports.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "core/reports/LineReportColumns.h"


// ---- 领用日报 ----

TFm_ReportClaimingDaily::TFm_ReportClaimingDaily(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportClaimingDaily"), QStringLiteral("领用日报"), std::nullopt, parent) {
  OpenWith(Opening::Today);
  AddReportDate();
  UseColumns(ClaimingReportColumns(ClaimingReport::Daily));
}

void TFm_ReportClaimingDaily::Search() {
  // Searches only when HasReportDate holds; otherwise the grid keeps its previous records.
  if (HasReportDate()) ShowRecords(ClaimingDailyRows(ReportDate()->Date()));
}

ListReportSpec TFm_ReportClaimingDaily::PrintLayout() const {
  // The sub-title is the date box's text as shown, not a reformatted date.
  return ClaimingReportPrintSpec(ClaimingReport::Daily, ReportDate()->Text());
}

QString TFm_ReportClaimingDaily::ExportTitle() const { return QStringLiteral("生产领用日报表"); }

// ---- 领用月报表 ----

TFm_ReportClaimingMonth::TFm_ReportClaimingMonth(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportClaimingMonth"), QStringLiteral("领用月报表"), std::nullopt, parent) {
  OpenWith(Opening::CurrentMonth);
  AddMonthBoxes();
  UseColumns(ClaimingReportColumns(ClaimingReport::Month));
}

void TFm_ReportClaimingMonth::Search() {
  // ReportYear and ReportMonth return 0 when nothing is chosen, so an incomplete choice runs no
  // query and the old records stay.
  if (ReportYear() <= 0 || ReportMonth() <= 0) return;
  ShowRecords(ClaimingMonthRows(ReportYear(), ReportMonth()));
}

ListReportSpec TFm_ReportClaimingMonth::PrintLayout() const {
  // MonthText builds the sub-title as year + "年" + month + "月", from the same boxes the search
  // read.
  return ClaimingReportPrintSpec(ClaimingReport::Month, MonthText());
}

QString TFm_ReportClaimingMonth::ExportTitle() const { return QStringLiteral("领用月报"); }

// ---- 生产领用汇总表 ----

TFm_ReportClaimingCol::TFm_ReportClaimingCol(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportClaimingCol"), QStringLiteral("生产领用汇总表"), std::nullopt, parent) {
  OpenWith(Opening::MonthToDate);
  AddPeriodBoxes();
  UseColumns(ClaimingReportColumns(ClaimingReport::Col));
  UseLinesGrid(ShipmentLineColumns());
}

void TFm_ReportClaimingCol::Search() {
  // KeepDates must run before ShowRecords, because LoadLines runs after a search that lists
  // records and reads the kept period. An empty box keeps the earlier date, which is 1900-01-01 or
  // 2200-01-01 until a date is kept.
  KeepDates();
  ShowRecords(ClaimingColRows(PeriodBegin()->Date(), PeriodEnd()->Date()));
}

void TFm_ReportClaimingCol::LoadLines(int row) {
  // Lines are keyed by the current record's GoodsID and read the kept period, not the boxes, so
  // editing the dates without searching leaves the lines matching the records shown.
  ShowLines(ClaimingColLines(Records()->Value(row, QStringLiteral("GoodsID")).toInt(), KeptBegin(), KeptEnd()));
}

ListReportSpec TFm_ReportClaimingCol::PrintLayout() const {
  return ClaimingReportPrintSpec(ClaimingReport::Col, PeriodText());
}

QString TFm_ReportClaimingCol::ExportTitle() const { return QStringLiteral("领用汇总表"); }

// ---- 生产领用明细表 ----

TFm_ReportClaimingDetail::TFm_ReportClaimingDetail(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportClaimingDetail"), QStringLiteral("生产领用明细表"), std::nullopt, parent) {
  // Opening::Search runs the first search without presetting the period boxes, unlike MonthToDate,
  // which first sets them from the first of this month to today.
  OpenWith(Opening::Search);
  AddPeriodBoxes();
  edtGoodsName_ = AddTextFilter(QStringLiteral("Edt_GoodsName"), QStringLiteral("商品名称"));
  UseColumns(ClaimingReportColumns(ClaimingReport::Detail), false);
}

void TFm_ReportClaimingDetail::Search() {
  // Calls no KeepDates, since this window has no lines grid.
  ShowRecords(ClaimingDetailRows(PeriodBegin()->Date(), PeriodEnd()->Date(), edtGoodsName_->Text()));
}

ListReportSpec TFm_ReportClaimingDetail::PrintLayout() const {
  return ClaimingReportPrintSpec(ClaimingReport::Detail, PeriodText());
}

QString TFm_ReportClaimingDetail::ExportTitle() const { return QStringLiteral("领用明细表"); }

// ---- 部门领用汇总表 ----

TFm_ReportClaimingDeptCol::TFm_ReportClaimingDeptCol(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportClaimingDeptCol"), QStringLiteral("部门领用汇总表"), std::nullopt, parent) {
  OpenWith(Opening::Search);
  AddPeriodBoxes();
  edtDept_ = AddTextFilter(QStringLiteral("Edt_GoodsName"), QStringLiteral("部门名称"));
  UseColumns(ClaimingReportColumns(ClaimingReport::Dept), false);
}

void TFm_ReportClaimingDeptCol::Search() {
  // The department text is passed as typed; the query decides how it matches.
  ShowRecords(ClaimingDeptRows(PeriodBegin()->Date(), PeriodEnd()->Date(), edtDept_->Text()));
}

// With no ExportTitle override, the export is titled with the window caption "部门领用汇总表".
ListReportSpec TFm_ReportClaimingDeptCol::PrintLayout() const {
  return ClaimingReportPrintSpec(ClaimingReport::Dept, PeriodText());
}

// ---- 领用排行榜(按商品) ----

TFm_ReportClaimingTop::TFm_ReportClaimingTop(QWidget* parent)
    : TReportWindow(QStringLiteral("Fm_ReportClaimingTop"), QStringLiteral("领用排行榜(按商品)"), std::nullopt, parent) {
  OpenWith(Opening::MonthToDate);
  AddPeriodBoxes();
  UseColumns(ClaimingReportColumns(ClaimingReport::Top));
}

void TFm_ReportClaimingTop::Search() { ShowRecords(ClaimingTopRows(PeriodBegin()->Date(), PeriodEnd()->Date())); }

ListReportSpec TFm_ReportClaimingTop::PrintLayout() const {
  return ClaimingReportPrintSpec(ClaimingReport::Top, PeriodText());
}

// Both ranking windows export under the same title "领用排行表".
QString TFm_ReportClaimingTop::ExportTitle() const { return QStringLiteral("领用排行表"); }

// ---- 领用排行榜(按部门) ----

TFM_ReportClaimingTopByDept::TFM_ReportClaimingTopByDept(QWidget* parent)
    : TReportWindow(QStringLiteral("FM_ReportClaimingTopByDept"), QStringLiteral("领用排行榜(按部门)"), std::nullopt,
                    parent) {
  OpenWith(Opening::Search);
  AddPeriodBoxes();
  UseColumns(ClaimingReportColumns(ClaimingReport::TopByDept), false);
}

void TFM_ReportClaimingTopByDept::Search() {
  ShowRecords(ClaimingTopByDeptRows(PeriodBegin()->Date(), PeriodEnd()->Date()));
}

ListReportSpec TFM_ReportClaimingTopByDept::PrintLayout() const {
  return ClaimingReportPrintSpec(ClaimingReport::TopByDept, PeriodText());
}

QString TFM_ReportClaimingTopByDept::ExportTitle() const { return QStringLiteral("领用排行表"); }
