#pragma once
// The sales reports over posted stock-out bills: one statement each, every value bound, lines
// valued at the bill's effective discount (EffectiveRebateSql) without writing to any bill, and the
// computed columns filled here, so the windows only show what these return.

#include <QDate>
#include <QString>
#include <optional>

#include "core/controls/ReportColumns.h"
#include "core/reports/ReportQuery.h"
#include "platform/report/ListReport.h"

// Report kinds the sales windows print with (ReportTypeID 9).
inline constexpr int SalesReportFamily = 9;
inline constexpr int SaleDailyReportKind = 1;
inline constexpr int SaleColReportKind = 3;
inline constexpr int SaleDetailReportKind = 4;

// One day's sales per goods: Amount, AvePrice (discounted average), TotalMoney. Goods whose
// quantities add up to 0 are left out.
ReportTable SaleDailyRows(const QDate& day);
// A month's sales per goods, as the day's; a goods whose quantities add up to 0 stays with an empty
// price.
ReportTable SaleMonthRows(int year, int month);
// Sales per goods in the period (empty dates: no bound), from one room when roomId is set: Amount,
// StockPrice (average line cost), Price, TotalPrice, Gain, SubUnitAmount, SubUnitPrice.
ReportTable SaleColRows(const QDate& from, const QDate& to, std::optional<int> roomId);
// The posted stock-out lines of one goods, of every kind and room, in the period: Price,
// TotalPrice.
ReportTable SaleColLines(int goodsId, const QDate& from, const QDate& to);

// The sales detail's filters; empty texts add nothing.
struct SaleDetailFilter {
  QDate from;
  QDate to;
  QString goodsName;
  QString goodCode;
  QString customerName;
  QString shipmentBillCode;
  QString paperCode;
  QString manager;
  QString brand;
};
// The posted stock-out lines of every kind that pass the filters (all combined): Price,
// RebatePrice (to three decimals), TotalPrice, Gain, RebateTotalPrice, RebateGain.
ReportTable SaleDetailRows(const SaleDetailFilter& filter);

// Sales per goods in the period, largest money first: Amount, SalePrice, TotalMoney.
ReportTable SaleTopRows(const QDate& from, const QDate& to);
// Every goods whose quantity sold in the period (0 when none) is below the threshold, largest
// quantity first; money at undiscounted prices.
ReportTable UnSalableRows(const QDate& from, const QDate& to, double threshold);

// The statements behind the rows above (the benchmarks step through them bare).
ReportQuery SaleDailyQuery(const QDate& day);
ReportQuery SaleColQuery(const QDate& from, const QDate& to, std::optional<int> roomId);
ReportQuery SaleDetailQuery(const SaleDetailFilter& filter);
ReportQuery UnSalableQuery(const QDate& from, const QDate& to, double threshold);

// The six windows' columns, and the built-in print layouts made from them (pipeline "List").
enum class SalesReport { Daily, Month, Col, Detail, Top, UnSalable };
const ReportColumns& SalesReportColumns(SalesReport report);
ListReportSpec SalesReportPrintSpec(SalesReport report, const QString& subTitle);

// Publishes the report sources of kinds (9, 1), (9, 3) and (9, 4) (called by ReportSource.cpp).
void RegisterSalesReportSources();
