/*
 * Builds the statistics rows, titles and share texts for the journal analyses. The trend first
 * lays out one zeroed row per month, then fills in the months the grouped query returns. The
 * category summary sums each name's money and then derives each share from the rounded month
 * total. MonthIndex and MonthBounds turn a range of months into a row offset and half-open date
 * bounds for the bound values.
 */
#include "core/money/BalanceStat.h"

#include <QDate>
#include <QSqlQuery>

#include "core/base/Storage.h"

namespace {

// Counts months from year 0, so consecutive months differ by 1: March 2024 gives 2024*12+2 =
// 24290, and 24290/12 = 2024, 24290%12+1 = 3 turns it back.
int MonthIndex(int year, int month) { return year * 12 + (month - 1); }

// The bound values of a range of whole months: its first day and the first day after it.
QVariantList MonthBounds(int startYear, int startMonth, int endYear, int endMonth) {
  const QDate start(startYear, startMonth, 1);
  // The upper bound is the first day of the next month and is compared with <, so the whole of the
  // end month is included, times of day too: December 2024 ends before 2025-01-01.
  const QDate after = QDate(endYear, endMonth, 1).addMonths(1);
  return {DateToDb(start), DateToDb(after)};
}

}  // namespace

QString BalanceTrendTitle(int startYear, int startMonth, int endYear, int endMonth) {
  return QStringLiteral("%1年%2月至%3年%4月收支分析图")
      .arg(startYear)
      .arg(startMonth, 2, 10, QLatin1Char('0'))
      .arg(endYear)
      .arg(endMonth, 2, 10, QLatin1Char('0'));
}

QVector<TBalanceTrendRow> BuildBalanceTrend(int startYear, int startMonth, int endYear, int endMonth) {
  QVector<TBalanceTrendRow> rows;
  const int first = MonthIndex(startYear, startMonth);
  const int last = MonthIndex(endYear, endMonth);
  // Without this check, a reversed range would run the loop zero times anyway but would still run
  // the query.
  if (last < first) return rows;
  // Every month gets a row before the query runs, so a month without journal rows stays at 0
  // income, payout and balance.
  for (int m = first; m <= last; ++m) {
    TBalanceTrendRow row;
    row.Year = m / 12;
    row.Month = m % 12 + 1;
    row.Title = QStringLiteral("%1年%2月").arg(row.Year).arg(row.Month);
    rows.append(row);
  }
  // The month is the text's first seven characters, so a stored time of day does not matter.
  QSqlQuery q = PrepareQuery(QStringLiteral(
      "SELECT substr(A.BalanceDate, 1, 7) AS YM, "
      "ROUND(TOTAL(CASE WHEN A.Type = 1 THEN A.Money END), 4), "
      "ROUND(TOTAL(CASE WHEN A.Type = 1 THEN NULL ELSE A.Money END), 4) "
      "FROM Balance A JOIN BalanceType B ON A.BalanceTypeID = B.BalanceTypeID "
      "WHERE B.IsStat = 1 AND A.BalanceDate >= ? AND A.BalanceDate < ? GROUP BY YM"));
  // Binds the two bounds in the order of the two ? placeholders: start first, then the day after
  // the end.
  for (const QVariant& v : MonthBounds(startYear, startMonth, endYear, endMonth)) q.addBindValue(v);
  ExecQuery(q);
  while (q.next()) {
    const QString ym = q.value(0).toString();
    bool okYear = false, okMonth = false;
    const int year = ym.left(4).toInt(&okYear);
    const int month = ym.mid(5, 2).toInt(&okMonth);
    // A YM text that is not "yyyy-MM"-shaped, such as from an empty date, is skipped instead of
    // landing in a wrong month.
    if (!okYear || !okMonth) continue;
    const int at = MonthIndex(year, month) - first;
    // Drops groups outside the laid-out months; the date bounds should already exclude them.
    if (at < 0 || at >= rows.size()) continue;
    TBalanceTrendRow& row = rows[at];
    row.Income = q.value(1).toDouble();
    row.Payout = q.value(2).toDouble();
    row.Balance = RoundCurrency(row.Income - row.Payout);
  }
  return rows;
}

QString BalanceTypeStatTitle(int kind) {
  return kind == 1 ? QStringLiteral("分类汇总情况(收入)") : QStringLiteral("分类汇总情况(支出)");
}

QString BalancePercentText(double money, double total) {
  // Written as !(total > 0) so a NaN total also gives an empty text, as well as 0 or a negative
  // total.
  if (!(total > 0)) return {};
  // For example, money 25 of a total 200 gives 12.50 padded to ten characters, followed by "%".
  return QString::asprintf("%10.2f%%", money / total * 100);
}

QVector<TBalanceTypeStatRow> BuildBalanceTypeStat(int year, int month, int kind) {
  QVector<TBalanceTypeStatRow> rows;
  // Names compare exactly, as the designed lookup of a row by name does.
  QSqlQuery q = PrepareQuery(QStringLiteral(
      "SELECT IFNULL(B.BalanceTypeName, '') COLLATE BINARY AS Name, ROUND(TOTAL(A.Money), 4) "
      "FROM Balance A JOIN BalanceType B ON A.BalanceTypeID = B.BalanceTypeID "
      "WHERE B.IsStat = 1 AND A.BalanceDate >= ? AND A.BalanceDate < ? AND A.Type = ? "
      "GROUP BY Name ORDER BY MIN(A.BalanceID)"));
  for (const QVariant& v : MonthBounds(year, month, year, month)) q.addBindValue(v);
  // Any kind other than 1 binds Type 2, so only two kinds are ever selected.
  q.addBindValue(kind == 1 ? 1 : 2);
  ExecQuery(q);
  // The total is summed from the rows' already rounded sums, so the shares add up against the same
  // figures the rows show.
  double total = 0;
  while (q.next()) {
    TBalanceTypeStatRow row;
    row.TypeName = q.value(0).toString();
    row.Money = q.value(1).toDouble();
    total += row.Money;
    rows.append(row);
  }
  // Rounded once more so an accumulated floating-point error does not shift the shares.
  total = RoundCurrency(total);
  for (TBalanceTypeStatRow& row : rows) row.Percent = BalancePercentText(row.Money, total);
  return rows;
}
