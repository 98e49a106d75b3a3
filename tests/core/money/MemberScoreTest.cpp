/*
 * Checks RecalcMemberScore against an upgraded template copy seeded with three MemberInfo rows,
 * two of them for customer 7, and with ScoreHistory rows of every change type. The recalculation
 * sums a customer's history into income, payout and sum on its first member row. It skips NULL
 * scores and leaves InitScore, other member rows and other customers as they were. Blank keys,
 * keys that are not plain numbers, and customers without a member row must leave the whole
 * database dump unchanged, and a member without history gets zeros.
 */
#include <gtest/gtest.h>

#include "core/money/MemberScore.h"
#include "support/core/UpgradeTestSupport.h"

namespace {

// Joins IncomeScore, PayoutScore, ScoreSum and InitScore with slashes, writing null for NULL, so
// one string comparison shows which columns were written.
QString Totals(const TemplateCopy& db, int memberId) {
  const QVariant v = db.Scalar(QStringLiteral("SELECT COALESCE(IncomeScore, 'null') || '/' || COALESCE(PayoutScore, 'null') "
                                              "|| '/' || COALESCE(ScoreSum, 'null') || '/' || COALESCE(InitScore, 'null') "
                                              "FROM MemberInfo WHERE MemberID = ?"),
                               {memberId});
  return v.toString();
}

class MemberScoreTest : public testing::Test {
 protected:
  void SetUp() override {
    db.Upgrade();
    db.Exec(QStringLiteral("INSERT INTO MemberInfo (MemberID, CustomerID, InitScore, ScoreSum) VALUES "
                           "(1, 7, 5, 999), (2, 7, NULL, NULL), (3, 8, NULL, 12)"));
    // Every change kind counts: initial, purchase and manual scores add, consumptions subtract.
    db.Exec(QStringLiteral("INSERT INTO ScoreHistory (CustomerID, ChangeType, Score) VALUES "
                           "(7, 1, 10), (7, 2, 60), (7, 3, 30), (7, 4, -30), (7, 2, NULL), (8, 2, 1000)"));
  }
  TemplateCopy db;
};

}  // namespace

TEST_F(MemberScoreTest, TotalsOfTheFirstMemberRowComeFromTheWholeLedger) {
  // For customer 7, 10 + 60 + 30 = 100 income and -30 gives a payout of 30, so the sum is 70. The
  // NULL score is skipped, the stored 999 is overwritten, InitScore 5 is not added, and the key's
  // surrounding spaces are accepted.
  RecalcMemberScore(QStringLiteral(" 7 "), db.Connection());
  EXPECT_EQ(Totals(db, 1), QStringLiteral("100/30/70/5"));
  // Only the first member row of the customer carries the totals; other customers stay.
  EXPECT_EQ(Totals(db, 2), QStringLiteral("null/null/null/null"));
  EXPECT_EQ(Totals(db, 3), QStringLiteral("null/null/12/null"));
}

TEST_F(MemberScoreTest, EmptyKeysAndCustomersWithoutMembershipChangeNothing) {
  // Customer 9 has history but no member row, so recalculating it must write nothing either.
  db.Exec(QStringLiteral("INSERT INTO ScoreHistory (CustomerID, ChangeType, Score) VALUES (9, 2, 50)"));
  const QString before = db.Dump();
  RecalcMemberScore(QStringLiteral("  "), db.Connection());
  RecalcMemberScore(QStringLiteral("9"), db.Connection());
  RecalcMemberScore(QStringLiteral("7 OR 1=1"), db.Connection());
  EXPECT_EQ(db.Dump(), before);
}

TEST_F(MemberScoreTest, AMemberWithoutRowsGetsZeroTotals) {
  db.Exec(QStringLiteral("DELETE FROM ScoreHistory WHERE CustomerID = 8"));
  // With its history gone, customer 8's member row gets 0/0/0 rather than NULL, and InitScore
  // stays NULL.
  RecalcMemberScore(QStringLiteral("8"), db.Connection());
  EXPECT_EQ(Totals(db, 3), QStringLiteral("0/0/0/null"));
}
