#pragma once
// The two analyses of the journal over the categories marked for statistics (BalanceType.IsStat
// = 1): the monthly income and expense trend over a range of months, and one month's sums per
// category name with each one's share. Each is one grouped statement with bound date bounds;
// rows dated with a time count on their day.

#include <QString>
#include <QVector>

struct TBalanceTrendRow {
  int Year = 0;
  int Month = 0;
  QString Title;  // "2024年3月": month without a leading zero
  double Income = 0;
  double Payout = 0;
  double Balance = 0;
};

struct TBalanceTypeStatRow {
  QString TypeName;
  double Money = 0;
  QString Percent;  // "%10.2f%", empty unless the month's total is above 0
};

// One row per month from the start month to the end month, in order, sums of journal rows dated
// in [first day of the start month, first day of the month after the end month). Income is Type
// 1, every other value is expense. An end before the start gives no rows.
QVector<TBalanceTrendRow> BuildBalanceTrend(int startYear, int startMonth, int endYear, int endMonth);
// "2024年01月至2024年12月收支分析图": months with two digits.
QString BalanceTrendTitle(int startYear, int startMonth, int endYear, int endMonth);

// One row per category name (same names share a row; no roll-up to parents) of the month's rows
// of the kind (1 income, 2 expense), in the order the names first occur in the journal.
QVector<TBalanceTypeStatRow> BuildBalanceTypeStat(int year, int month, int kind);
// "分类汇总情况(收入)" for kind 1, "分类汇总情况(支出)" otherwise.
QString BalanceTypeStatTitle(int kind);
// money / total x 100 as "%10.2f" followed by "%"; empty when the total is 0 or below.
QString BalancePercentText(double money, double total);
