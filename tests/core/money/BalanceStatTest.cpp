// The monthly income and expense trend and the category summary over a small journal: month
// bounds, the statistics flag, shared names, percentages.

#include <gtest/gtest.h>

#include "core/money/BalanceStat.h"
#include "support/core/TestDatabase.h"

namespace {

// Fixture over a fresh TestDatabase whose helpers insert BalanceType and Balance rows straight
// into the tables, so the statistics are checked against raw table contents.
class BalanceStatTest : public ::testing::Test {
 protected:
  // Adds a top-level category that is not deleted, with the given Type and IsStat flag, and
  // returns its id. The id comes from last_insert_rowid, so that query must follow the insert on
  // the same connection.
  qint64 Category(const QString& name, int type, int isStat) {
    db_.Exec(QStringLiteral("INSERT INTO BalanceType (BalanceTypeName, ParentBalanceTypeID, Type, IsStat, IsDel) "
                            "VALUES (?, 0, ?, ?, 0)"),
             {name, type, isStat});
    return db_.Scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
  }
  // Adds one journal row on account 1 with the date stored as the text given, so entries that
  // carry a time part show how the month bounds treat such text.
  void Entry(const QString& date, int type, double money, qint64 category) {
    db_.Exec(QStringLiteral("INSERT INTO Balance (BalanceDate, Type, Money, BalanceTypeID, AccountID) "
                            "VALUES (?, ?, ?, ?, 1)"),
             {date, type, money, category});
  }

  TestDatabase db_;
};

TEST_F(BalanceStatTest, TrendMonthsSumsAndBounds) {
  const qint64 sales = Category(QStringLiteral("销售"), 1, 1);
  const qint64 rent = Category(QStringLiteral("房租"), 2, 1);
  const qint64 hidden = Category(QStringLiteral("内部"), 1, 0);
  Entry(QStringLiteral("2023-11-30 23:59:59"), 1, 1000, sales);  // before the range
  Entry(QStringLiteral("2023-12-01"), 1, 100, sales);
  Entry(QStringLiteral("2023-12-31 18:00:00"), 1, 50.5, sales);  // a time counts on its day
  Entry(QStringLiteral("2023-12-15"), 2, 30, rent);
  Entry(QStringLiteral("2023-12-16"), 3, 5, rent);  // any other kind is expense
  Entry(QStringLiteral("2023-12-20"), 1, 999, hidden);  // not marked for statistics
  Entry(QStringLiteral("2024-02-01"), 1, 777, sales);  // first day after the range

  // Both end months are included, so December 2023 through January 2024 gives two rows, and the
  // February 1 entry falls past January's end.
  const QVector<TBalanceTrendRow> rows = BuildBalanceTrend(2023, 12, 2024, 1);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].Year, 2023);
  EXPECT_EQ(rows[0].Month, 12);
  EXPECT_EQ(rows[0].Title, QStringLiteral("2023年12月"));
  // December income counts only the statistic category: 100 + 50.5 = 150.5, without the 999 and
  // the November 1000. Expense is 30 of Type 2 plus 5 of Type 3 = 35, and the balance is 150.5 -
  // 35 = 115.5.
  EXPECT_DOUBLE_EQ(rows[0].Income, 150.5);
  EXPECT_DOUBLE_EQ(rows[0].Payout, 35);
  EXPECT_DOUBLE_EQ(rows[0].Balance, 115.5);
  // Row titles use an unpadded month number, while the chart title at the end pads months to two
  // digits.
  EXPECT_EQ(rows[1].Title, QStringLiteral("2024年1月"));
  EXPECT_EQ(rows[1].Income, 0);  // an empty month still has its row
  EXPECT_EQ(rows[1].Payout, 0);
  EXPECT_EQ(rows[1].Balance, 0);

  // A start after the end gives no rows, whether it is later within one year or across years.
  EXPECT_TRUE(BuildBalanceTrend(2024, 3, 2024, 2).isEmpty());
  EXPECT_TRUE(BuildBalanceTrend(2024, 1, 2023, 12).isEmpty());
  const QVector<TBalanceTrendRow> year = BuildBalanceTrend(2023, 1, 2023, 12);
  ASSERT_EQ(year.size(), 12);
  // Index 10 of a January-to-December range is November, where the 23:59:59 entry of November 30
  // lands, so a month's last second stays in that month.
  EXPECT_EQ(year[10].Income, 1000);
  EXPECT_EQ(BalanceTrendTitle(2023, 1, 2024, 12), QStringLiteral("2023年01月至2024年12月收支分析图"));
}

// Rows are grouped by category name, not id. The two same-named expense categories merge into 10 +
// 15 = 25 out of a total of 25 + 75 = 100. The non-statistic 500 and the April 500 stay out.
TEST_F(BalanceStatTest, SummaryByNameWithShares) {
  const qint64 a = Category(QStringLiteral("水电"), 2, 1);
  const qint64 b = Category(QStringLiteral("办公"), 2, 1);
  const qint64 a2 = Category(QStringLiteral("水电"), 2, 1);  // same name, other branch
  const qint64 off = Category(QStringLiteral("杂项"), 2, 0);
  const qint64 income = Category(QStringLiteral("销售"), 1, 1);
  Entry(QStringLiteral("2024-03-02"), 2, 10, a);
  Entry(QStringLiteral("2024-03-05"), 2, 75, b);
  Entry(QStringLiteral("2024-03-31 12:00:00"), 2, 15, a2);
  Entry(QStringLiteral("2024-03-10"), 2, 500, off);
  Entry(QStringLiteral("2024-04-01"), 2, 500, a);
  Entry(QStringLiteral("2024-03-10"), 1, 40, income);

  const QVector<TBalanceTypeStatRow> rows = BuildBalanceTypeStat(2024, 3, 2);
  ASSERT_EQ(rows.size(), 2);
  // The merged name comes first although its sum is the smaller one, so the rows are not ordered
  // by amount.
  EXPECT_EQ(rows[0].TypeName, QStringLiteral("水电"));
  EXPECT_DOUBLE_EQ(rows[0].Money, 25);
  // Percent text has two decimals and is right-aligned in eleven characters: five spaces before
  // "25.00%" and four before "100.00%".
  EXPECT_EQ(rows[0].Percent, QStringLiteral("     25.00%"));
  EXPECT_EQ(rows[1].TypeName, QStringLiteral("办公"));
  EXPECT_EQ(rows[1].Percent, QStringLiteral("     75.00%"));

  // The last argument picks the kind; income alone gives one row holding the whole 100.00%.
  const QVector<TBalanceTypeStatRow> in = BuildBalanceTypeStat(2024, 3, 1);
  ASSERT_EQ(in.size(), 1);
  EXPECT_EQ(in[0].Percent, QStringLiteral("    100.00%"));
  EXPECT_TRUE(BuildBalanceTypeStat(2024, 5, 2).isEmpty());
  EXPECT_EQ(BalanceTypeStatTitle(1), QStringLiteral("分类汇总情况(收入)"));
  EXPECT_EQ(BalanceTypeStatTitle(2), QStringLiteral("分类汇总情况(支出)"));
}

// Incomes of +20 and -20 total zero, so both rows are still listed but each has an empty percent
// text.
TEST_F(BalanceStatTest, NoSharesWithoutPositiveTotal) {
  const qint64 a = Category(QStringLiteral("退款"), 1, 1);
  const qint64 b = Category(QStringLiteral("冲销"), 1, 1);
  Entry(QStringLiteral("2024-12-01"), 1, 20, a);
  Entry(QStringLiteral("2024-12-31"), 1, -20, b);
  const QVector<TBalanceTypeStatRow> zero = BuildBalanceTypeStat(2024, 12, 1);
  ASSERT_EQ(zero.size(), 2);
  for (const TBalanceTypeStatRow& row : zero) EXPECT_TRUE(row.Percent.isEmpty()) << row.TypeName.toStdString();

  struct Case { double money, total; const char* text; };
  for (const Case& c : {Case{25, 100, "     25.00%"}, Case{1, 3, "     33.33%"}, Case{5, 0, ""},
                        Case{5, -10, ""}, Case{-5, 10, "    -50.00%"}})
    EXPECT_EQ(BalancePercentText(c.money, c.total), QString::fromLatin1(c.text)) << c.money << "/" << c.total;
}

}  // namespace
