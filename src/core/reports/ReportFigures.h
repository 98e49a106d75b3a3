#pragma once
// Small pieces the report statements share: products of two read numbers, a percentage of the
// total over a column, and the built-in print layouts of the report windows.

#include <QString>
#include <optional>

#include "core/reports/ReportQuery.h"
#include "platform/report/ListReport.h"

// a x b; empty when either is empty.
std::optional<double> ReportTimes(std::optional<double> a, std::optional<double> b);
// a x b only when both are non-zero (empty otherwise): a line total shown only where it means something.
std::optional<double> ReportTimesNonZero(std::optional<double> a, std::optional<double> b);

// Fills the computed column `target` of every record with `a` x `b` (nonZeroOnly: ReportTimesNonZero).
void FillReportProduct(ReportTable& table, const QString& target, const QString& a, const QString& b,
                       bool nonZeroOnly = false);
// How a percentage of the total is written: as computed, or rounded half to even to two decimals
// (the one-person goods-type dialogs).
enum class PercentForm { Exact, Hundredths };
// value x 100 / total; empty when the total is 0 or below or the value is empty.
std::optional<double> ReportPercentOf(std::optional<double> value, double total, PercentForm form = PercentForm::Exact);
// Fills `target` with value x 100 / the total of `value` over all records when that total is above
// 0; otherwise the column stays empty.
void FillReportPercent(ReportTable& table, const QString& target, const QString& value,
                       PercentForm form = PercentForm::Exact);

// A list layout without page sums and totals (the report windows' own).
ListReportSpec ReportPrintSpec(const QString& title, const QString& subTitle, std::vector<ListReportColumn> columns);
