// Member scores of posted stock-out bills: the purchase rows, the rate written back into Rebate,
// and the member's totals.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <vector>

#include "core/money/Ledger.h"
#include "core/money/MemberScore.h"
#include "core/shell/DataModule.h"
#include "support/core/SignalCounter.h"
#include "support/core/TestDatabase.h"

namespace {

// LineScore multiplies the unit price by the rate, divides by 100 and multiplies by the quantity.
// It rounds to four decimals after each step and to a whole score at the end, with ties going to
// the even neighbour. For example, 50 × 80 = 4000, then / 100 = 40, then × 2 = 80.
TEST(LedgerLineScore, FixedPointArithmeticOfFourDecimals) {
  struct Case {
    double unitPrice, rate, amount;
    qint64 score;
  } cases[] = {
      {50, 80, 2, 80},
      {12.5, 100, 1, 12},       // an exact half goes to the even neighbour
      {13.5, 100, 1, 14},
      {-12.5, 100, 1, -12},
      {12.5, 100, -1, -12},     // a returned line
      {0.3333, 90, 5, 2},       // 29.997 -> 0.29997 -> 0.3000 -> 1.5000 -> 2 (1 without the 4-decimal steps)
      {10, 0, 3, 0},            // no rate computed
      {19.99, 89.7435897435897, 3, 54},  // 1793.9741 -> 17.9397 -> 53.8191 -> 54
  };
  // The streamed text names the failing case by its three inputs, because the table has no case
  // names.
  for (const Case& c : cases)
    EXPECT_EQ(TLedger::LineScore(c.unitPrice, c.rate, c.amount), c.score)
        << c.unitPrice << " x " << c.rate << "% x " << c.amount;
}

// One ShipmentDetail row for AddBill: the goods key, the quantity (negative for a returned line)
// and the unit price.
struct Line {
  qint64 goods;
  double amount;
  double unitPrice;
};

// Each test gets a fresh database with one member customer, one customer without a MemberInfo row,
// and goods whose IsScoreGood is 1, 0 and NULL. Bills are added per test and posted through the
// module's ledger.
class LedgerScore : public ::testing::Test {
 protected:
  LedgerScore() {
    // The signed-in user is 7 while AddBill records maker 3, so a score row's UserID shows which
    // of the two the posting copies.
    TestDatabase::SignIn(7, 0);
    member = AddCustomer("会员甲", true);
    other = AddCustomer("散客乙", false);
    scoreGoods = AddGoods("积分商品", 1);
    plainGoods = AddGoods("普通商品", 0);
    // An empty QVariant stores NULL in IsScoreGood, and the cases expect such goods to earn no
    // score, just like 0.
    unmarkedGoods = AddGoods("未设置商品", QVariant());
  }

  TLedger& Ledger() { return *db.Module()->Ledger(); }

  // Returns the new CustomerID. A member also gets a MemberInfo row with every total at 0; a
  // non-member gets none, so Totals(other) stays empty.
  qint64 AddCustomer(const QString& name, bool isMember) {
    db.Exec("INSERT INTO CustomerInfo (CustomerName, CustomerKind, IsValid) VALUES (?, 2, 1)", {name});
    // last_insert_rowid must be read before the MemberInfo insert, which would replace it.
    const qint64 id = db.Scalar("SELECT last_insert_rowid()").toLongLong();
    if (isMember)
      db.Exec("INSERT INTO MemberInfo (CustomerID, AddDate, InitScore, IncomeScore, PayoutScore, ScoreSum) "
              "VALUES (?, '2023-01-01', 0, 0, 0, 0)", {id});
    return id;
  }
  // The flag is written by its own update, binding a null QVariant as NULL; GoodCode just repeats
  // the name.
  qint64 AddGoods(const QString& name, const QVariant& isScoreGood) {
    db.Exec("INSERT INTO GoodsInfo (GoodsName, GoodCode) VALUES (?, ?)", {name, name});
    const qint64 id = db.Scalar("SELECT last_insert_rowid()").toLongLong();
    db.Exec("UPDATE GoodsInfo SET IsScoreGood = ? WHERE GoodsID = ?", {isScoreGood, id});
    return id;
  }
  // Inserts a sent bill (IsSent 1) dated 2024-01-10 and made by user 3, together with its lines.
  // The kind goes into ShipmentTypeID, and the customer may be an empty QVariant (NULL) or 0.
  // Rebate defaults to 100 and the name defaults to the member's.
  qint64 AddBill(int kind, const QVariant& customer, double originalPrice, double shouldReceive,
                 const std::vector<Line>& lines, const QVariant& rebate = 100, const QString& customerName = "会员甲") {
    db.Exec("INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentDate, UserID, CustomerID, CustomerName, "
            "ShouldReceive, OriginalPrice, Rebate, ShipmentTypeID, IsSent) VALUES ('CK-1', '2024-01-10', 3, ?, ?, ?, ?, ?, ?, 1)",
            {customer, customerName, shouldReceive, originalPrice, rebate, kind});
    const qint64 bill = db.Scalar("SELECT last_insert_rowid()").toLongLong();
    for (const Line& l : lines)
      db.Exec("INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, Amount, UnitPrice) VALUES (?, ?, ?, ?)",
              {bill, l.goods, l.amount, l.unitPrice});
    return bill;
  }

  // Reads only the purchase rows (ChangeType 2) of the bill, in DetailID order, which follows the
  // order the lines were inserted. The expected scores therefore list the lines in the order
  // given.
  std::vector<qint64> Scores(qint64 bill) {
    std::vector<qint64> scores;
    QSqlQuery q = db.Exec("SELECT Score FROM ScoreHistory WHERE ShipmentBillID = ? AND ChangeType = 2 ORDER BY DetailID", {bill});
    while (q.next()) scores.push_back(q.value(0).toLongLong());
    return scores;
  }
  QVariant Rebate(qint64 bill) { return db.Scalar("SELECT Rebate FROM ShipmentBill WHERE ShipmentBillID = ?", {bill}); }
  // Gives income, payout and sum from the customer's MemberInfo row, or an empty vector when there
  // is no such row.
  std::vector<qint64> Totals(qint64 customer) {
    QSqlQuery q = db.Exec("SELECT IncomeScore, PayoutScore, ScoreSum FROM MemberInfo WHERE CustomerID = ?", {customer});
    if (!q.next()) return {};
    return {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()};
  }

  TestDatabase db;
  qint64 member = 0, other = 0, scoreGoods = 0, plainGoods = 0, unmarkedGoods = 0;
};

TEST_F(LedgerScore, PurchaseRowsRateAndTotals) {
  struct Case {
    const char* name;
    int kind;
    bool toMember;
    double originalPrice, shouldReceive;
    std::vector<Line> lines;
    std::vector<qint64> scores;
    double rebate;  // Rebate after the posting (the bill starts with 95)
  };
  const std::vector<Case> cases = {
      {"score goods sold to a member at 80 per cent", 2, true, 100, 80, {{scoreGoods, 2, 50}}, {80}, 80},
      {"no score goods on the bill", 2, true, 150, 120, {{plainGoods, 1, 100}, {unmarkedGoods, 1, 50}}, {}, 95},
      {"customer who is no member", 2, false, 100, 80, {{scoreGoods, 2, 50}}, {}, 95},
      {"requisition bill", 3, true, 100, 80, {{scoreGoods, 2, 50}}, {}, 95},
      {"purchase return to a member", 1, true, 100, 100, {{scoreGoods, 2, 50}}, {100}, 100},
      {"line with a negative quantity", 2, true, 50, 50, {{scoreGoods, 2, 50}, {scoreGoods, -1, 50}}, {100, -50}, 100},
      {"mixed lines, hand-lowered amount due", 2, true, 39, 35, {{scoreGoods, 1, 19.5}, {plainGoods, 1, 19.5}}, {18}, 89.7435897435897},
      {"no total before discount", 2, true, 0, 80, {{scoreGoods, 2, 50}}, {0}, 95},
      {"exact half, even below", 2, true, 12.5, 12.5, {{scoreGoods, 1, 12.5}}, {12}, 100},
      {"exact half, even above", 2, true, 13.5, 13.5, {{scoreGoods, 1, 13.5}}, {14}, 100},
      {"four-decimal steps", 2, true, 100, 90, {{scoreGoods, 5, 0.3333}}, {2}, 90},
  };
  // All cases share the same member, so history rows and totals are cleared first. Earlier bills
  // remain, but Scores reads by bill.
  for (const Case& c : cases) {
    db.Exec("DELETE FROM ScoreHistory");
    db.Exec("UPDATE MemberInfo SET IncomeScore = 0, PayoutScore = 0, ScoreSum = 0");
    const qint64 customer = c.toMember ? member : other;
    // Every bill starts at Rebate 95 rather than the default 100, so a rate that was never written
    // can be told apart from a rate of 100.
    const qint64 bill = AddBill(c.kind, customer, c.originalPrice, c.shouldReceive, c.lines, 95);
    Ledger().PostShipmentScore(bill);
    EXPECT_EQ(Scores(bill), c.scores) << c.name;
    EXPECT_EQ(Rebate(bill).toDouble(), c.rebate) << c.name;
    qint64 income = 0, payout = 0;
    // Positive scores add to income and negative ones to payout, which stays negative here. The
    // member row is expected to hold the payout as a positive number and the sum as their
    // difference; for example, scores {100, -50} give {100, 50, 50}.
    for (qint64 s : c.scores) (s > 0 ? income : payout) += s;
    EXPECT_EQ(Totals(member), (std::vector<qint64>{income, -payout, income + payout})) << c.name;
    // Posting for a non-member must not create a MemberInfo row for it.
    EXPECT_TRUE(Totals(other).empty()) << c.name;
  }
}

// The plain line writes nothing. The score line gives 2 × 50 × 80 / 100 = 80, with both dates
// taken from the bill and Source built from a fixed label plus the goods name.
TEST_F(LedgerScore, RowsOfAPurchase) {
  const qint64 bill = AddBill(2, member, 100, 80, {{plainGoods, 1, 10}, {scoreGoods, 2, 50}});
  Ledger().PostShipmentScore(bill);
  QSqlQuery q = db.Exec("SELECT AddDate, ChangeDate, Score, GoodsID, Source, CustomerID, ChangeType, DetailID, UserID "
                        "FROM ScoreHistory WHERE ShipmentBillID = ?", {bill});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "2024-01-10");
  EXPECT_EQ(q.value(1).toString(), "2024-01-10");
  EXPECT_EQ(q.value(2).toLongLong(), 80);
  EXPECT_EQ(q.value(3).toLongLong(), scoreGoods);
  EXPECT_EQ(q.value(4).toString(), "购买商品:积分商品");
  EXPECT_EQ(q.value(5).toLongLong(), member);
  EXPECT_EQ(q.value(6).toInt(), 2);
  // DetailID must point at the score goods line, not at the bill's first line.
  EXPECT_EQ(q.value(7).toLongLong(),
            db.Scalar("SELECT DetailID FROM ShipmentDetail WHERE ShipmentBillID = ? AND GoodsID = ?", {bill, scoreGoods}).toLongLong());
  EXPECT_EQ(q.value(8).toInt(), 3);  // the bill's maker, not the signed-in user
  EXPECT_FALSE(q.next());
}

TEST_F(LedgerScore, CustomerFoundByNameOnlyWhenTheKeyIsEmpty) {
  // Empty key with a known name: the key is stored first, then the score.
  const qint64 named = AddBill(2, QVariant(), 100, 100, {{scoreGoods, 1, 30}}, 100, "会员甲");
  Ledger().PostShipmentScore(named);
  // The lookup by name writes the member's key back onto the bill before the score row is added.
  EXPECT_EQ(db.Scalar("SELECT CustomerID FROM ShipmentBill WHERE ShipmentBillID = ?", {named}).toLongLong(), member);
  EXPECT_EQ(Scores(named), std::vector<qint64>{30});

  // Empty key, unknown name: nothing is written.
  const qint64 unknown = AddBill(2, QVariant(), 100, 100, {{scoreGoods, 1, 30}}, 100, "不认识的人");
  Ledger().PostShipmentScore(unknown);
  // An unknown name leaves CustomerID NULL and writes no row.
  EXPECT_TRUE(db.Scalar("SELECT CustomerID FROM ShipmentBill WHERE ShipmentBillID = ?", {unknown}).isNull());
  EXPECT_TRUE(Scores(unknown).empty());

  // Key 0 means the bill was unlinked on purpose: no lookup by name.
  const qint64 unlinked = AddBill(2, 0, 100, 100, {{scoreGoods, 1, 30}}, 100, "会员甲");
  Ledger().PostShipmentScore(unlinked);
  EXPECT_EQ(db.Scalar("SELECT CustomerID FROM ShipmentBill WHERE ShipmentBillID = ?", {unlinked}).toLongLong(), 0);
  EXPECT_TRUE(Scores(unlinked).empty());
  // Only the first of the three bills counted: 30 × 100 / 100 × 1 = 30.
  EXPECT_EQ(Totals(member), (std::vector<qint64>{30, 0, 30}));
}

TEST_F(LedgerScore, PostingAgainRewritesTheRows) {
  // At rate 80 the two lines give 50 × 0.8 × 2 = 80 and 10 × 0.8 × 1 = 8.
  const qint64 bill = AddBill(2, member, 100, 80, {{scoreGoods, 2, 50}, {scoreGoods, 1, 10}});
  Ledger().PostShipmentScore(bill);
  // A second posting replaces the rows instead of adding to them, so the totals stay 88 rather
  // than 176.
  Ledger().PostShipmentScore(bill);
  EXPECT_EQ(Scores(bill), (std::vector<qint64>{80, 8}));
  EXPECT_EQ(Totals(member), (std::vector<qint64>{88, 0, 88}));

  // The goods no longer earns score: the bill's old purchase rows go, its discount stays.
  db.Exec("UPDATE GoodsInfo SET IsScoreGood = 0 WHERE GoodsID = ?", {scoreGoods});
  Ledger().PostShipmentScore(bill);
  EXPECT_TRUE(Scores(bill).empty());
  // The Rebate of 80 written by the earlier postings stays, even though no score row is written
  // now.
  EXPECT_DOUBLE_EQ(Rebate(bill).toDouble(), 80);
  // The totals drop to zero, so they are recomputed from the remaining rows rather than adjusted
  // by a difference.
  EXPECT_EQ(Totals(member), (std::vector<qint64>{0, 0, 0}));
}

// The bill moved to another customer between two postings: the first member loses the points.
TEST_F(LedgerScore, MemberWhoLosesTheBillIsRecomputed) {
  const qint64 second = AddCustomer("会员丙", true);
  const qint64 bill = AddBill(2, member, 100, 100, {{scoreGoods, 1, 40}});
  Ledger().PostShipmentScore(bill);
  EXPECT_EQ(Totals(member), (std::vector<qint64>{40, 0, 40}));
  // The bill now names the second member, so the repost takes the 40 away from the first member
  // and gives it to the second.
  db.Exec("UPDATE ShipmentBill SET CustomerID = ? WHERE ShipmentBillID = ?", {second, bill});
  Ledger().PostShipmentScore(bill);
  EXPECT_EQ(Totals(member), (std::vector<qint64>{0, 0, 0}));
  EXPECT_EQ(Totals(second), (std::vector<qint64>{40, 0, 40}));
}

// Totals sum every change type. The initial 100 and the purchase rows add to income, the
// consumption of -30 goes to payout as 30, and ScoreSum is income minus payout.
TEST_F(LedgerScore, TotalsCountEveryKindOfRow) {
  db.Exec("INSERT INTO ScoreHistory (CustomerID, ChangeType, Score, Source) VALUES (?, 1, 100, '初始积分')", {member});
  db.Exec("INSERT INTO ScoreHistory (CustomerID, ChangeType, Score, Source) VALUES (?, 4, -30, '兑换礼品：杯子')", {member});
  RecalcMemberScore(QString::number(member));
  EXPECT_EQ(Totals(member), (std::vector<qint64>{100, 30, 70}));

  const qint64 bill = AddBill(2, member, 100, 100, {{scoreGoods, 3, 20}});
  // 3 × 20 at rate 100 adds 60 to income, giving 160/30/130.
  Ledger().PostShipmentScore(bill);
  EXPECT_EQ(Totals(member), (std::vector<qint64>{160, 30, 130}));

  // Cancelling removes the bill's purchase rows and recomputes back to the earlier totals.
  Ledger().CancelShipmentScore(bill);
  EXPECT_TRUE(Scores(bill).empty());
  EXPECT_EQ(Totals(member), (std::vector<qint64>{100, 30, 70}));

  // With ScoreSum set to 5 everywhere, a blank key and a key that is not a plain number must both
  // leave it at 5, so neither call updates any member row.
  db.Exec("UPDATE MemberInfo SET ScoreSum = 5");
  RecalcMemberScore("  ");
  RecalcMemberScore("1 OR 1=1");
  EXPECT_EQ(db.Scalar("SELECT ScoreSum FROM MemberInfo WHERE CustomerID = ?", {member}).toInt(), 5);
}

TEST_F(LedgerScore, MemberListHearsOfEveryPosting) {
  SignalCounter partners(db.Module()->Changes(), &TChangeNotifier::PartnersChanged);
  // The first posting is for a customer without a member row and still notifies the list.
  Ledger().PostShipmentScore(AddBill(2, other, 100, 100, {{scoreGoods, 1, 10}}));
  EXPECT_EQ(partners.count(), 1);
  Ledger().PostShipmentScore(AddBill(2, member, 100, 100, {{scoreGoods, 1, 10}}));
  EXPECT_EQ(partners.count(), 2);
  // Inside the posting's transaction the list hears of it after the commit, once.
  {
    TransactionGuard posting;
    Ledger().PostShipmentScore(AddBill(2, member, 100, 100, {{scoreGoods, 1, 10}}));
    EXPECT_EQ(partners.count(), 2);
    ASSERT_TRUE(posting.Commit());
  }
  EXPECT_EQ(partners.count(), 3);
}

}  // namespace
