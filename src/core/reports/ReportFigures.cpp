/*
 * Fills the computed columns of report tables in place and builds a bare print layout. One fill
 * writes each row's product of two numeric columns. The other writes each row's percentage of a
 * column's total. Both look columns up by name and leave the table untouched when any named column
 * is missing.
 */
#include "core/reports/ReportFigures.h"

#include <cmath>

std::optional<double> ReportTimes(std::optional<double> a, std::optional<double> b) {
  if (!a || !b) return std::nullopt;
  return *a * *b;
}

std::optional<double> ReportTimesNonZero(std::optional<double> a, std::optional<double> b) {
  // A zero on either side also gives an empty result, so a line without quantity or price shows no
  // total instead of 0.
  if (!a || !b || *a == 0.0 || *b == 0.0) return std::nullopt;
  return *a * *b;
}

void FillReportProduct(ReportTable& table, const QString& target, const QString& a, const QString& b,
                       bool nonZeroOnly) {
  const int out = table.Index(target);
  const int left = table.Index(a);
  const int right = table.Index(b);
  if (out < 0 || left < 0 || right < 0) return;
  for (int r = 0; r < table.RowCount(); ++r) {
    const auto x = table.Number(r, left);
    const auto y = table.Number(r, right);
    table.SetNumber(r, out, nonZeroOnly ? ReportTimesNonZero(x, y) : ReportTimes(x, y));
  }
}

namespace {

// Half to even, on a value first cleared of the binary noise of its computation (12.5 computed as
// 12.4999999 still ties).
double RoundHalfEven(double value) {
  // Rounding to six decimals first turns 12.4999999 into 12500000 / 1e6 = 12.5, so it is treated
  // as a tie.
  const double cleared = std::round(value * 1e6) / 1e6;
  const double floor = std::floor(cleared);
  const double fraction = cleared - floor;
  if (fraction > 0.5) return floor + 1;
  if (fraction < 0.5) return floor;
  // An exact half goes to the even neighbour: 12.5 gives 12, and 13.5 gives 14, because fmod(13,
  // 2) is 1.
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1;
}

}  // namespace

std::optional<double> ReportPercentOf(std::optional<double> value, double total, PercentForm form) {
  // Written as !(total > 0) so that a NaN total also gives an empty result.
  if (!value || !(total > 0.0)) return std::nullopt;
  if (form == PercentForm::Exact) return *value * 100.0 / total;
  // Hundredths rounds the percentage scaled by 100 and then divides back: a value of 1 over a
  // total of 3 gives 3333.33, which rounds to 3333 and becomes 33.33.
  return RoundHalfEven(*value * 10000.0 / total) / 100.0;
}

void FillReportPercent(ReportTable& table, const QString& target, const QString& value, PercentForm form) {
  const int out = table.Index(target);
  const int in = table.Index(value);
  if (out < 0 || in < 0) return;
  double total = 0;
  // Empty cells count as 0, both in the total and in each row's share, so with a positive total an
  // empty row gets 0 and not an empty cell.
  for (int r = 0; r < table.RowCount(); ++r) total += table.Number(r, in).value_or(0.0);
  for (int r = 0; r < table.RowCount(); ++r)
    table.SetNumber(r, out, ReportPercentOf(table.Number(r, in).value_or(0.0), total, form));
}

ListReportSpec ReportPrintSpec(const QString& title, const QString& subTitle, std::vector<ListReportColumn> columns) {
  ListReportSpec spec;
  spec.title = title;
  spec.subTitle = subTitle;
  spec.pageSums = false;
  spec.totals = false;
  spec.columns = std::move(columns);
  return spec;
}
