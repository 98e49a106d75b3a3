// Members and scores without widgets: the member editor's save, the member list statement, the
// consumption and manual addition, and the purchase lines with their scores.

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/base/Storage.h"
#include "core/masterdata/Members.h"
#include "core/money/Ledger.h"
#include "core/money/MemberScore.h"
#include "support/core/MemberFixture.h"
#include "support/core/SignalCounter.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"

namespace {

// A member row's three stored score totals, as read.
struct Totals {
  QVariant income, payout, sum;
};

Totals TotalsOf(const TestDatabase& db, int memberId) {
  // If no row matches, EXPECT_TRUE fails the test, and the returned values are invalid QVariants
  // that read as 0.
  QSqlQuery q = db.Exec("SELECT IncomeScore, PayoutScore, ScoreSum FROM MemberInfo WHERE MemberID = ?", {memberId});
  EXPECT_TRUE(q.next());
  return {q.value(0), q.value(1), q.value(2)};
}

// CustomerID 0 leaves that field as NewMemberRecord left it. A null initScore saves a member with
// no initial score. The record's key is passed out whether the save was accepted or not.
QString SaveNew(int customerId, const QVariant& initScore, int* memberId = nullptr) {
  EditRecord record = NewMemberRecord();
  if (customerId) record.SetValue("CustomerID", customerId);
  record.SetValue("InitScore", initScore);
  const QString refusal = RefusalText([&] { SaveMember(record); });
  if (memberId) *memberId = record.Key();
  return refusal;
}

// Keeps the list order, so the comparisons check order as well as membership.
QList<qint64> DetailIds(const QList<PurchaseLine>& lines) {
  QList<qint64> ids;
  for (const PurchaseLine& line : lines) ids << line.detailId;
  return ids;
}

}  // namespace

TEST(MemberEditor, RefusesASecondMemberRowForOneCustomer) {
  TestDatabase db;
  FillMemberFixture(db);
  FixedClock clock(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
  int first = 0, second = 0;
  // Customer 1 gets a member with initial score 10, and customer 2 gets one with no initial score.
  ASSERT_EQ(SaveNew(1, 10, &first), "");
  ASSERT_EQ(SaveNew(2, QVariant(), &second), "");

  struct Case {
    const char* name;
    std::function<QString()> save;
  };
  const Case cases[] = {
      {"no customer", [] { return SaveNew(0, 5); }},
      {"new member of a member customer", [] { return SaveNew(1, 5); }},
      {"member moved onto a member customer",
       [&] {
         EditRecord moved = LoadMemberRecord(second);
         moved.SetValue("CustomerID", 1);
         return RefusalText([&] { SaveMember(moved); });
       }},
  };
  // The expected messages pair with cases by index.
  const QString expected[] = {MemberCustomerRequiredMessage, MemberExistsMessage, MemberExistsMessage};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(cases[i].save(), expected[i]);
    EXPECT_EQ(db.Count("MemberInfo"), 2);
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM MemberInfo WHERE CustomerID = 1").toInt(), 1);
    // Each member saved on 323 and 324 has its initial ledger row, so a refused save must leave
    // exactly two.
    EXPECT_EQ(db.Count("ScoreHistory"), 2);
  }

  // Saving a member again on its own customer is no move.
  EditRecord same = LoadMemberRecord(first);
  same.SetValue("Remark", "老客户");
  EXPECT_EQ(RefusalText([&] { SaveMember(same); }), "");
  // A move onto a customer without a member row is allowed.
  EditRecord moved = LoadMemberRecord(second);
  // Customer 3 has no member row, so the move is allowed.
  moved.SetValue("CustomerID", 3);
  EXPECT_EQ(RefusalText([&] { SaveMember(moved); }), "");
  EXPECT_EQ(db.Scalar("SELECT CustomerID FROM MemberInfo WHERE MemberID = ?", {second}).toInt(), 3);
}

TEST(MemberEditor, KeepsOneInitialRowAndTheTotals) {
  TestDatabase db;
  FillMemberFixture(db);
  // Signs in user 7, which is the UserID expected in the initial row on 377.
  TestDatabase::SignIn(7, 0);
  FixedClock clock(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
  SignalCounter changed(DM_Main->Changes(), &TChangeNotifier::PartnersChanged);

  int member = 0;
  // A null initial score still writes an initial ledger row, with score 0.
  ASSERT_EQ(SaveNew(1, QVariant(), &member), "");
  EXPECT_GE(changed.count(), 1);
  QSqlQuery row = db.Exec("SELECT Score, Source, ChangeType, AddDate, ChangeDate, UserID, GoodsID, DetailID FROM ScoreHistory");
  ASSERT_TRUE(row.next());
  EXPECT_EQ(row.value(0).toInt(), 0);
  EXPECT_EQ(row.value(1).toString(), "初始积分");
  EXPECT_EQ(row.value(2).toInt(), sctInitial);
  // Both dates come from the fixed clock and are stored as dates only.
  EXPECT_EQ(row.value(3).toString(), "2026-04-01");
  EXPECT_EQ(row.value(4).toString(), "2026-04-01");
  EXPECT_EQ(row.value(5).toInt(), 7);
  EXPECT_FALSE(row.next());
  EXPECT_EQ(TotalsOf(db, member).sum.toInt(), 0);

  // A purchase earned meanwhile stays in the totals as the initial score changes.
  db.Exec("INSERT INTO ScoreHistory (CustomerID, ChangeType, Score, DetailID) VALUES (1, 2, 20, 11)");
  const struct {
    int init;
    int sum;
  } steps[] = {{100, 120}, {150, 170}};
  for (const auto& step : steps) {
    EditRecord record = LoadMemberRecord(member);
    record.SetValue("InitScore", step.init);
    ASSERT_EQ(RefusalText([&] { SaveMember(record); }), "");
    // Changing the initial score updates the one initial row in place rather than adding another.
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ScoreHistory WHERE CustomerID = 1 AND ChangeType = 1").toInt(), 1);
    EXPECT_EQ(db.Scalar("SELECT Score FROM ScoreHistory WHERE ChangeType = 1").toInt(), step.init);
    const Totals totals = TotalsOf(db, member);
    // With no payouts, income equals the sum.
    EXPECT_EQ(totals.income.toInt(), step.sum);
    EXPECT_EQ(totals.sum.toInt(), step.sum);
  }
}

TEST(MemberEditor, DeleteAndReEnrolBringsTheLedgerBack) {
  TestDatabase db;
  FillMemberFixture(db);
  FixedClock clock(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
  int member = 0;
  ASSERT_EQ(SaveNew(1, 50, &member), "");
  // Besides the initial 50, the ledger gets a purchase of +30 and a consumption row of -20
  // (ChangeType 4).
  db.Exec("INSERT INTO ScoreHistory (CustomerID, ChangeType, Score, DetailID) VALUES (1, 2, 30, 11), (1, 4, -20, 1)");
  db.Exec("INSERT INTO ScoreConsume (ConsumeID, MemberID, ConsumeScore) VALUES (1, ?, 20)", {member});

  // Deleting the member removes only the MemberInfo row. Its three ledger rows and its consumption
  // stay.
  DeleteMember(member);
  EXPECT_EQ(db.Count("MemberInfo"), 0);
  EXPECT_EQ(db.Count("ScoreHistory"), 3);
  EXPECT_EQ(db.Count("ScoreConsume"), 1);

  int again = 0;
  // Ledger rows carry the CustomerID, so re-enrolling customer 1 counts them again.
  ASSERT_EQ(SaveNew(1, 50, &again), "");
  EXPECT_GT(again, member);
  const Totals totals = TotalsOf(db, again);
  // Income 50 + 30 = 80, payout 20, sum 80 - 20 = 60. There is still a single initial row, not a
  // second one from the new save.
  EXPECT_EQ(totals.income.toInt(), 80);
  EXPECT_EQ(totals.payout.toInt(), 20);
  EXPECT_EQ(totals.sum.toInt(), 60);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ScoreHistory WHERE ChangeType = 1").toInt(), 1);
}

TEST(MemberEditor, ProposesTheMobileElseTheContactPhone) {
  TestDatabase db;
  FillMemberFixture(db);
  // Customer 1 yields a mobile number, while customers 2 and 3 yield a number from the
  // contact-phone side.
  EXPECT_EQ(MemberContactOf(1).phone, "13900000001");
  EXPECT_EQ(MemberContactOf(2).phone, "021-2222");
  EXPECT_EQ(MemberContactOf(3).phone, "021-3333");
  EXPECT_EQ(MemberContactOf(2).address, "淮海路2号");
  QStringList names;
  for (const MemberCustomerChoice& choice : MemberCustomerChoices()) names << choice.name;
  // Customers that were voided are still offered as choices.
  EXPECT_TRUE(names.contains("北京商场"));  // voided customers too
  EXPECT_FALSE(names.contains("本地供货"));
  EXPECT_EQ(names.size(), 4);
}

TEST(MemberList, BoxesCombineAndAQuoteIsFoundAsTyped) {
  TestDatabase db;
  FillMemberFixture(db);
  for (int customer : {1, 2, 3}) AddMemberRow(db, customer);
  // The address boxes search the member's own Address, so it is copied from the customer.
  db.Exec("UPDATE MemberInfo SET Address = (SELECT Address FROM CustomerInfo C WHERE C.CustomerID = MemberInfo.CustomerID)");
  db.Exec("UPDATE MemberInfo SET IDCard = '3101' WHERE CustomerID IN (1, 2)");

  struct Case {
    MemberSearch search;
    QList<int> customers;
  };
  const Case cases[] = {
      {{}, {1, 2, 3}},
      {{"O'Neil", "", "", ""}, {2}},
      {{"", "3101", "", ""}, {1, 2}},
      {{"", "3101", "南京", ""}, {1}},
      {{"商", "", "世纪", ""}, {}},
      {{"%", "", "", ""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.search.customerName + "|" + c.search.address).toStdString());
    const SqlStatement statement = MemberListStatement(c.search);
    // The statement has no ordering of its own, so one is appended to make the comparison stable.
    // Its bound values are passed unchanged.
    QSqlQuery q = ExecSql(statement.sql + " ORDER BY A.CustomerID", statement.values);
    QList<int> found;
    while (q.next()) found << q.value("CustomerID").toInt();
    EXPECT_EQ(found, c.customers);
  }
}

TEST(ScoreConsumption, TakesWholeNumbersUpToTheAvailableScore) {
  FixedClock clock(QDateTime(QDate(2026, 4, 2), QTime(9, 0)));

  struct Case {
    const char* typed;
    QString refusal;
  };
  const Case cases[] = {
      {"100", ""},
      {"101", ConsumeScoreTooHighMessage},
      {"0", ""},
      {"-1", ConsumeScoreRangeMessage},
      {"32768", ConsumeScoreRangeMessage},
      {"1.5", ConsumeScoreRangeMessage},
      {"abc", ConsumeScoreRangeMessage},
      {"", ConsumeScoreRequiredMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A fresh database per case stops an accepted consumption from lowering the score seen by the
    // next case.
    TestDatabase fresh;
    FillMemberFixture(fresh);
    TestDatabase::SignIn(3, 0);
    const int member = AddMemberRow(fresh, 1);
    // A ChangeType 3 row of 100 is recalculated into ScoreSum before the consumption runs.
    fresh.Exec("INSERT INTO ScoreHistory (CustomerID, ChangeType, Score) VALUES (1, 3, 100)");
    RecalcMemberScore("1");
    ASSERT_EQ(TotalsOf(fresh, member).sum.toInt(), 100);

    int consumeId = 0;
    EXPECT_EQ(RefusalText([&] { SaveScoreConsume({member, c.typed, "生日", "毛巾", "备注"}, &consumeId); }), c.refusal);
    // toInt gives the typed number. It is used only for accepted cases, where the text parses.
    const int score = QString(c.typed).toInt();
    if (!c.refusal.isEmpty()) {
      // A refused consumption writes neither a consumption row nor a ledger row, and leaves the
      // sum at 100.
      EXPECT_EQ(fresh.Count("ScoreConsume"), 0);
      EXPECT_EQ(fresh.Count("ScoreHistory"), 1);
      EXPECT_EQ(TotalsOf(fresh, member).sum.toInt(), 100);
      continue;
    }
    EXPECT_EQ(fresh.Count("ScoreConsume"), 1);
    EXPECT_EQ(fresh.Scalar("SELECT ConsumeScore FROM ScoreConsume").toInt(), score);
    QSqlQuery row = fresh.Exec("SELECT Score, DetailID, Source, ChangeDate, UserID FROM ScoreHistory WHERE ChangeType = 4");
    ASSERT_TRUE(row.next());
    // The ledger records the consumption as a negative score. Its DetailID is the new
    // consumption's key, and its UserID is the user signed in on 487.
    EXPECT_EQ(row.value(0).toInt(), -score);
    EXPECT_EQ(row.value(1).toInt(), consumeId);
    EXPECT_EQ(row.value(2).toString(), "兑换礼品：毛巾");
    EXPECT_EQ(row.value(3).toString(), "2026-04-02");
    EXPECT_EQ(row.value(4).toInt(), 3);
    EXPECT_FALSE(row.next());
    EXPECT_EQ(TotalsOf(fresh, member).sum.toInt(), 100 - score);
  }
}

TEST(ScoreConsumption, AnEmptyScoreSumCountsAsZero) {
  TestDatabase db;
  FillMemberFixture(db);
  // The row's ScoreSum was never recalculated.
  const int member = AddMemberRow(db, 1);  // enrolled through the partner editor, never recalculated
  // The empty sum counts as 0, so 1 is too much and 0 is accepted. The accepted 0 still writes a
  // ledger row of 0.
  EXPECT_EQ(RefusalText([&] { SaveScoreConsume({member, "1", "", "", ""}); }), ConsumeScoreTooHighMessage);
  EXPECT_EQ(RefusalText([&] { SaveScoreConsume({member, "0", "", "", ""}); }), "");
  EXPECT_EQ(db.Scalar("SELECT Score FROM ScoreHistory WHERE ChangeType = 4").toInt(), 0);
}

TEST(ManualScore, TakesWholeNumbersOfEitherSign) {
  TestDatabase db;
  FillMemberFixture(db);
  FixedClock clock(QDateTime(QDate(2026, 4, 2), QTime(9, 0)));
  const int member = AddMemberRow(db, 1);
  // A missing score and a fraction are refused, and nothing reaches the ledger.
  EXPECT_EQ(RefusalText([&] { AddManualScore({1, QDate(), "", "", ""}); }), AddScoreRequiredMessage);
  EXPECT_EQ(RefusalText([&] { AddManualScore({1, QDate(), "2.5", "", ""}); }), AddScoreNotWholeMessage);
  EXPECT_EQ(db.Count("ScoreHistory"), 0);
  // ChangeDate is the given date, and AddDate is the clock's day.
  EXPECT_EQ(RefusalText([&] { AddManualScore({1, QDate(2026, 3, 15), "40", "开业", "店长"}); }), "");
  // A null date falls back to the clock's day, as 544 checks.
  EXPECT_EQ(RefusalText([&] { AddManualScore({1, QDate(), "-15", "更正", ""}); }), "");
  QSqlQuery row = db.Exec("SELECT Score, ChangeDate, AddDate, Source, Remark, ChangeType FROM ScoreHistory ORDER BY ID");
  ASSERT_TRUE(row.next());
  EXPECT_EQ(row.value(0).toInt(), 40);
  EXPECT_EQ(row.value(1).toString(), "2026-03-15");
  EXPECT_EQ(row.value(2).toString(), "2026-04-02");
  EXPECT_EQ(row.value(3).toString(), "开业");
  EXPECT_EQ(row.value(4).toString(), "店长");
  EXPECT_EQ(row.value(5).toInt(), sctManual);
  ASSERT_TRUE(row.next());
  EXPECT_EQ(row.value(1).toString(), "2026-04-02");
  const Totals totals = TotalsOf(db, member);
  // Income is 40 and the payout is the size of the -15, so the sum is 40 - 15 = 25.
  EXPECT_EQ(totals.income.toInt(), 40);
  EXPECT_EQ(totals.payout.toInt(), 15);
  EXPECT_EQ(totals.sum.toInt(), 25);
}

TEST(PurchaseScore, FloorsTheProductTakenToFourDecimals) {
  const struct {
    double amount, price;
    QVariant rebate;
    qint64 score;
  } cases[] = {
      {3, 9.99, 0, 29},       {3, 9.99, QVariant(), 29}, {3, 9.99, 85, 25},  {100, 0.57, 100, 57},
      {100, 0.57, 0, 57},     {1.5, 10, 100, 15},        {0.1, 0.7, 100, 0}, {-2, 9.99, 0, -20},
      {1000, 0.29, 100, 290}, {7, 0.1, 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString("%1 x %2 at %3").arg(c.amount).arg(c.price).arg(c.rebate.toString()).toStdString());
    EXPECT_EQ(PurchaseLineScore(c.amount, c.price, c.rebate), c.score);
  }
}

TEST(PurchaseLines, SplitByTheirLedgerRowsAndMoveBothWays) {
  TestDatabase db;
  FillMemberFixture(db);
  AddMemberRow(db, 1);
  // Line 12 counted by the posting with a score of its own rounding; line 11 not yet.
  db.Exec("INSERT INTO ScoreHistory (CustomerID, ChangeType, Score, DetailID, ShipmentBillID) VALUES (1, 2, 26, 12, 2)");

  PurchaseLines lines = LoadPurchaseLines(1);
  EXPECT_EQ(DetailIds(lines.counted), (QList<qint64>{12}));
  EXPECT_EQ(DetailIds(lines.notCounted), (QList<qint64>{11, 13}));  // the requisition's line 14 is absent
  EXPECT_EQ(lines.counted[0].score, 25);                            // computed, not the stored 26
  EXPECT_EQ(lines.notCounted[0].score, 29);
  // 100 × 0.57 × 0.85 = 48.45, which floors to 48.
  EXPECT_EQ(lines.notCounted[1].score, 48);  // 100 × 0.57 × 85%
  EXPECT_EQ(lines.notCounted[1].shipmentDate, QDate(2026, 3, 5));
  EXPECT_EQ(lines.notCounted[0].goodsName, "毛巾");
  EXPECT_EQ(lines.notCounted[0].goodCode, "G001");

  // The same goods on two bills: two lines, each with its own row.
  EXPECT_EQ(AddPurchaseScores(1, {lines.notCounted[0]}), 1);
  lines = LoadPurchaseLines(1);
  EXPECT_EQ(DetailIds(lines.counted), (QList<qint64>{11, 12}));
  EXPECT_NE(lines.counted[0].scoreId, lines.counted[1].scoreId);
  // Both dates are the line's shipment date, not the clock's, and the row records the bill and the
  // goods.
  QSqlQuery row = db.Exec("SELECT ChangeDate, AddDate, Score, Source, ShipmentBillID, GoodsID FROM ScoreHistory WHERE DetailID = 11");
  ASSERT_TRUE(row.next());
  EXPECT_EQ(row.value(0).toString(), "2026-03-01");
  EXPECT_EQ(row.value(1).toString(), "2026-03-01");
  EXPECT_EQ(row.value(2).toInt(), 29);
  EXPECT_EQ(row.value(3).toString(), "购买商品:毛巾");
  EXPECT_EQ(row.value(4).toInt(), 1);
  EXPECT_EQ(row.value(5).toInt(), 1);
  EXPECT_EQ(db.Scalar("SELECT ScoreSum FROM MemberInfo WHERE CustomerID = 1").toInt(), 55);

  // A stale list adds nothing twice.
  EXPECT_EQ(AddPurchaseScores(1, {lines.counted[0]}), 0);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM ScoreHistory WHERE DetailID = 11").toInt(), 1);

  // Withdrawing one line removes only that line's row.
  EXPECT_EQ(RemovePurchaseScores(1, {lines.counted[1]}), 1);
  lines = LoadPurchaseLines(1);
  EXPECT_EQ(DetailIds(lines.counted), (QList<qint64>{11}));
  EXPECT_EQ(DetailIds(lines.notCounted), (QList<qint64>{12, 13}));
  EXPECT_EQ(db.Scalar("SELECT ScoreSum FROM MemberInfo WHERE CustomerID = 1").toInt(), 29);
}

TEST(ScoreLists, ConsumptionsOfDeletedMembersAreNotListed) {
  TestDatabase db;
  FillMemberFixture(db);
  const int kept = AddMemberRow(db, 1);
  const int gone = AddMemberRow(db, 2);
  db.Exec("INSERT INTO ScoreConsume (MemberID, ConsumeScore) VALUES (?, 5), (?, 7)", {kept, gone});
  // The consumption row of the deleted member stays in ScoreConsume. The list statement has to
  // leave it out.
  DeleteMember(gone);
  const SqlStatement statement = ScoreConsumeListStatement();
  QSqlQuery q = ExecSql(statement.sql, statement.values);
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value("CustomerName").toString(), "上海百货");
  EXPECT_EQ(q.value("ConsumeScore").toInt(), 5);
  EXPECT_FALSE(q.next());
}
