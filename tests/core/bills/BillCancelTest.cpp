// Taking back a posting and posting the bill again: lots consumed once, money recorded once, the
// flags of each state, and every cancellation all or nothing.

#include <gtest/gtest.h>

#include "core/base/BillKinds.h"
#include "core/bills/BillService.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockEngine.h"
#include "support/core/FakeLedger.h"
#include "support/core/SignalCounter.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// The clock the fixture's FixedClock is set to; the sales and purchases are dated the day before,
// 2024-03-04, so they are always in the past.
const QDateTime Now(QDate(2024, 3, 5), QTime(11, 0));

// Signed in as user 1, with one goods marked as a score goods, rooms A and B, a cash account
// holding 100 and a member whose scores all start at 0. Each sale and purchase is tied to that
// account, so its received or paid money moves the account's balance.
class BillCancel : public ::testing::Test {
 protected:
  BillCancel() {
    TestDatabase::SignIn(1, 0);
    goods = fx.AddGoods("电缆");
    roomA = fx.AddRoom("一号库");
    roomB = fx.AddRoom("二号库");
    // The account's key is read with last_insert_rowid right after the insert, on the same
    // connection, so it is this account's key.
    db.Exec("INSERT INTO Account (AccountName, StartDate, Money, Balance, IsDel) VALUES ('现金', '2024-01-01', 100, 100, 0)");
    account = db.Scalar("SELECT last_insert_rowid()").toLongLong();
    db.Exec("INSERT INTO CustomerInfo (CustomerName, CustomerKind, IsValid) VALUES ('客户', 2, 1)");
    // The member row is written for CustomerID 1 with InitScore, IncomeScore, PayoutScore and
    // ScoreSum all 0, so MemberScore() reads 0 until a sale posts scores.
    db.Exec("INSERT INTO MemberInfo (CustomerID, AddDate, InitScore, IncomeScore, PayoutScore, ScoreSum) "
            "VALUES (1, '2023-01-01', 0, 0, 0, 0)");
    // Marking the goods as a score goods is what makes a posted sale write a ScoreHistory row and
    // raise ScoreSum. Cancelling must take both back.
    db.Exec("UPDATE GoodsInfo SET IsScoreGood = 1 WHERE GoodsID = ?", {goods});
  }
  // Clears any posting hook, so one that was set during a test does not fire in the next test.
  ~BillCancel() override { SetPostingHook({}); }

  TBillService& Bills() { return *db.Module()->Bills(); }
  // One line of `amount` from room A at price 30, with 50 received by default, then bound to the
  // account. The cancel test relies on this 50: the balance drops by exactly that much when the
  // sale is taken back.
  qint64 Sale(double amount, double realReceive = 50) {
    const qint64 bill = fx.AddShipmentBill(shkSale, "2024-03-04", {{goods, roomA, amount, 30}}, realReceive);
    db.Exec("UPDATE ShipmentBill SET AccountID = ? WHERE ShipmentBillID = ?", {account, bill});
    return bill;
  }
  // A purchase of one line into room A, paying 20 by default, bound to the account the same way as
  // a sale.
  qint64 Purchase(double amount, double price, double realPay = 20) {
    const qint64 bill = fx.AddStockBill(sbkPurchase, "2024-03-04", {{goods, roomA, amount, price}}, realPay);
    db.Exec("UPDATE StockBill SET AccountID = ? WHERE StockBillID = ?", {account, bill});
    return bill;
  }
  // Counts the rows that belong to one bill. The four helpers below use it to check that a
  // receivable, a payable, a journal row in Balance (keyed by PriKey) or a score entry exists once
  // after posting and is gone after cancelling.
  qint64 Rows(const char* sql, qint64 bill) { return db.Scalar(sql, {bill}).toLongLong(); }
  qint64 Receivables(qint64 bill) { return Rows("SELECT count(*) FROM AccountReceivable WHERE ShipmentBillID = ?", bill); }
  qint64 Payables(qint64 bill) { return Rows("SELECT count(*) FROM AccountPayable WHERE StockBillID = ?", bill); }
  qint64 Journal(qint64 bill) { return Rows("SELECT count(*) FROM Balance WHERE PriKey = ?", bill); }
  qint64 Scores(qint64 bill) { return Rows("SELECT count(*) FROM ScoreHistory WHERE ShipmentBillID = ?", bill); }
  double MemberScore() { return db.Scalar("SELECT ScoreSum FROM MemberInfo WHERE CustomerID = 1").toDouble(); }
  double AccountBalance() { return db.Scalar("SELECT Balance FROM Account WHERE AccountID = ?", {account}).toDouble(); }
  // Reads the two flag columns of the bill's row as stored values, so they can be compared with
  // lists such as {1, 0} (posted) or {0, 1} (posting taken back).
  QVariantList Flags(const char* sql, qint64 bill) {
    QSqlQuery q = db.Exec(sql, {bill});
    q.next();
    return {q.value(0), q.value(1)};
  }
  // IsSent and IsCancelUpdate: {1, 0} once posted, {0, 1} once the posting has been taken back.
  QVariantList SaleFlags(qint64 bill) {
    return Flags("SELECT IsSent, IsCancelUpdate FROM ShipmentBill WHERE ShipmentBillID = ?", bill);
  }
  QVariantList PurchaseFlags(qint64 bill) {
    return Flags("SELECT IsSent, IsCancelImport FROM StockBill WHERE StockBillID = ?", bill);
  }

  TestDatabase db;
  FixedClock clock{Now};
  MessageRecorder messages;
  // The fixture is built on db, so db must be declared before fx. Reordering these members would
  // hand the fixture an unconstructed database.
  StockFixture fx{db};
  qint64 goods = 0;
  qint64 roomA = 0;
  qint64 roomB = 0;
  qint64 account = 0;
};

// A sale posted, taken back and posted again consumes its lots once and has one receivable,
// one journal row and one set of scores.
TEST_F(BillCancel, ASaleTakenBackAndPostedAgainCountsOnce) {
  // Two lots in room A, 5 at 10 and then 3 at 12. Selling 6 first-in first-out empties the first
  // and takes 1 from the second, leaving {0, 2}.
  fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01");
  fx.AddReceivedLot(goods, roomA, 3, 12, "2024-03-02");
  const qint64 sale = Sale(6);
  ASSERT_NO_THROW(Bills().PostStockOut(sale));
  // Balance and score are taken after the first posting, so the repost can be checked against
  // them.
  const double postedBalance = AccountBalance();
  const double postedScore = MemberScore();
  EXPECT_EQ(fx.Retains(goods, roomA), (std::vector<double>{0, 2}));

  // The counters are attached only after the first posting, so each counts the one notification
  // sent by the cancellation.
  SignalCounter stock(db.Module()->Changes(), &TChangeNotifier::StockChanged);
  SignalCounter bills(db.Module()->Changes(), &TChangeNotifier::BillsChanged);
  ASSERT_NO_THROW(Bills().CancelStockOut(sale));
  EXPECT_EQ(SaleFlags(sale), (QVariantList{0, 1}));
  EXPECT_EQ(Bills().ShipmentBillState(sale), TBillState::Cancelled);
  EXPECT_EQ(fx.Retains(goods, roomA), (std::vector<double>{5, 3}));
  EXPECT_EQ(Receivables(sale), 0);
  EXPECT_EQ(Journal(sale), 0);
  EXPECT_EQ(Scores(sale), 0);
  EXPECT_EQ(MemberScore(), 0);
  // Taking the sale back removes the 50 it received from the account.
  EXPECT_EQ(AccountBalance(), postedBalance - 50);
  EXPECT_EQ(stock.count(), 1);
  EXPECT_EQ(bills.count(), 1);

  ASSERT_NO_THROW(Bills().PostStockOut(sale));
  EXPECT_EQ(SaleFlags(sale), (QVariantList{1, 0}));
  EXPECT_EQ(fx.Retains(goods, roomA), (std::vector<double>{0, 2}));
  // The line's cost after reposting is (5 x 10 + 1 x 12) / 6 = 62 / 6 = 10.3333. The lots were
  // consumed once again, not on top of the first posting.
  EXPECT_NEAR(fx.LineCosts(sale).front().toDouble(), 10.3333, 1e-9);
  EXPECT_EQ(Receivables(sale), 1);
  EXPECT_EQ(Journal(sale), 1);
  EXPECT_EQ(Scores(sale), 1);
  // Score and balance are back exactly where the first posting left them, so the money and scores
  // are recorded once, not twice.
  EXPECT_EQ(MemberScore(), postedScore);
  EXPECT_EQ(AccountBalance(), postedBalance);
  EXPECT_TRUE(messages.Texts(MsgKind::Error).isEmpty());
}

// A purchase taken back loses its own lots (what was sold from them becomes a shortage); posted
// again it has new lots, the transfer lot made from the old one stays, and one payable.
TEST_F(BillCancel, APurchaseTakenBackAndPostedAgainReplacesItsLots) {
  // Posting 5 at 10 makes one lot. Its key is read so the test can later show that reposting makes
  // a new lot instead of reusing this one.
  const qint64 purchase = Purchase(5, 10);
  ASSERT_NO_THROW(Bills().PostStockIn(purchase));
  const qint64 lot = db.Scalar("SELECT DetailID FROM GoodsStockDetail WHERE StockBillID = ?", {purchase}).toLongLong();
  // Two units are moved from that lot to room B, and the move is marked executed by hand. A sale
  // of 1 with nothing received follows, leaving 5 - 2 - 1 = 2 in room A.
  const qint64 move = fx.AddMove("2024-03-05", roomA, roomB, 0);
  fx.AddMoveLine(move, lot, 2);
  ASSERT_NO_THROW(db.Module()->StockEngine()->PostGoodsMove(move));
  db.Exec("UPDATE GoodsMove SET IsExec = 1 WHERE MoveID = ?", {move});
  ASSERT_NO_THROW(Bills().PostStockOut(Sale(1, 0)));
  EXPECT_EQ(fx.OnHand(goods, roomA), 2);

  ASSERT_NO_THROW(Bills().CancelStockIn(purchase));
  EXPECT_EQ(PurchaseFlags(purchase), (QVariantList{0, 1}));
  EXPECT_EQ(Payables(purchase), 0);
  EXPECT_EQ(Journal(purchase), 0);
  EXPECT_EQ(fx.OnHand(goods, roomA), -3);  // 2 moved out and 1 sold from nothing
  // The lot the move created in room B keeps its 2 even though the lot it was made from is gone.
  EXPECT_EQ(fx.Retains(goods, roomB), std::vector<double>{2});

  ASSERT_NO_THROW(Bills().PostStockIn(purchase));
  EXPECT_EQ(PurchaseFlags(purchase), (QVariantList{1, 0}));
  EXPECT_EQ(Payables(purchase), 1);
  EXPECT_EQ(Journal(purchase), 1);
  EXPECT_EQ(fx.OnHand(goods, roomA), 2);
  EXPECT_EQ(fx.Retains(goods, roomB), std::vector<double>{2});
  // After reposting, room A holds one lot of 5 with a key different from the old one.
  const std::vector<TestLot> lots = fx.Lots(goods, roomA);
  ASSERT_EQ(lots.size(), 1u);
  EXPECT_NE(lots[0].id, lot);
  EXPECT_EQ(lots[0].amount, 5);

  // The destination lot survives every recalculation.
  db.Module()->StockEngine()->RecalcAllStock();
  // RecalcAllStock leaves both the moved lot in B and the 2 on hand in A unchanged.
  EXPECT_EQ(fx.Retains(goods, roomB), std::vector<double>{2});
  EXPECT_EQ(fx.OnHand(goods, roomA), 2);
}

// Refusals change nothing and say why.
TEST_F(BillCancel, RefusalsChangeNothing) {
  // Sets up an unposted sale, a posted sale whose receivable already has a receipt of 10, and a
  // posted purchase. The posting tables are dumped once, and every refusal must leave that dump
  // unchanged.
  fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01");
  const qint64 saved = Sale(1);
  const qint64 registered = Sale(2);
  ASSERT_NO_THROW(Bills().PostStockOut(registered));
  const qint64 receivable =
      db.Scalar("SELECT ReceivableID FROM AccountReceivable WHERE ShipmentBillID = ?", {registered}).toLongLong();
  // A registered receipt against the receivable is what makes cancelling that sale refuse. Its
  // reason text is not compared (message nullptr); only the failure prefix is checked.
  db.Exec("INSERT INTO ReceiveReg (ReceivableID, RegDate, ReceiveMoney, AccountID) VALUES (?, '2024-03-05', 10, ?)",
          {receivable, account});
  const qint64 purchase = Purchase(1, 1);
  ASSERT_NO_THROW(Bills().PostStockIn(purchase));
  const QString before = fx.Dump(StockFixture::PostingTables());

  struct Case {
    const char* name;
    int user;
    bool stockIn;
    qint64 bill;
    const char* message;
  };
  // Each case gives the user to sign in as, which side to cancel, the bill, and the expected
  // reason on the second line of the error. A null reason means only the first line is checked.
  for (const Case& c : {Case{"not posted", 1, false, saved, "该出库单尚未出库,不能取消出库!"},
                        Case{"receipts registered", 1, false, registered, nullptr},
                        Case{"not user 1", 2, false, registered, "您没有取消出库的权限!"},
                        Case{"stock-in, not user 1", 2, true, purchase, "您没有取消入库的权限!"},
                        Case{"no such bill", 1, true, 999, "入库单不存在!"}}) {
    SCOPED_TRACE(c.name);
    // User 1 signs in with 0 as the second argument and every other user with 1, the same pairs
    // used for the MayCancelPostings checks below.
    TestDatabase::SignIn(c.user, c.user == 1 ? 0 : 1);
    messages.Clear();
    // RunGuarded returns false when the call throws, and the refusal is shown as exactly one error
    // message.
    EXPECT_FALSE(RunGuarded([&] { c.stockIn ? Bills().CancelStockIn(c.bill) : Bills().CancelStockOut(c.bill); }));
    EXPECT_EQ(fx.Dump(StockFixture::PostingTables()), before);
    ASSERT_EQ(messages.Texts(MsgKind::Error).size(), 1);
    const QString text = messages.Texts(MsgKind::Error).front();
    // The error text is the side's failure line, then a newline, then the reason. section('\n', 1)
    // takes everything after the first line.
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.stockIn ? "取消入库失败!\n" : "取消出库失败!\n"))) << text.toStdString();
    if (c.message) {
      EXPECT_EQ(text.section(QLatin1Char('\n'), 1), QString::fromUtf8(c.message));
    }
  }
  TestDatabase::SignIn(2, 1);
  // The permission check agrees with the refusals above: user 2 may not cancel postings, user 1
  // may.
  EXPECT_FALSE(TBillService::MayCancelPostings());
  TestDatabase::SignIn(1, 0);
  EXPECT_TRUE(TBillService::MayCancelPostings());
}

// A failure at any point of a cancellation leaves lots, money, scores and flags as they were.
TEST_F(BillCancel, AFailedCancellationChangesNothing) {
  fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01");
  const qint64 sale = Sale(3);
  const qint64 purchase = Purchase(2, 8);
  ASSERT_NO_THROW(Bills().PostStockOut(sale));
  ASSERT_NO_THROW(Bills().PostStockIn(purchase));
  const QString before = fx.Dump(StockFixture::PostingTables());

  // Each name is the ledger call the FakeLedger makes fail. Only CancelStockBillMoney belongs to
  // the purchase; the other two fail partway through cancelling the sale.
  for (const char* failOn : {"CancelShipmentBillMoney", "CancelShipmentScore", "CancelStockBillMoney"}) {
    SCOPED_TRACE(failOn);
    FakeLedger ledger;
    ledger.failOn = QString::fromLatin1(failOn);
    const bool stockIn = ledger.failOn == QLatin1String("CancelStockBillMoney");
    EXPECT_FALSE(RunGuarded([&] { stockIn ? Bills().CancelStockIn(purchase) : Bills().CancelStockOut(sale); }));
    // Whichever call fails, lots, money, scores and flags match the dump taken before, so each
    // cancellation is undone as a whole.
    EXPECT_EQ(fx.Dump(StockFixture::PostingTables()), before);
  }
  // After all three failures, neither bill has left the posted state.
  EXPECT_EQ(Bills().ShipmentBillState(sale), TBillState::Posted);
  EXPECT_EQ(Bills().StockBillState(purchase), TBillState::Posted);
}

// Posting a cancelled sale again marks it posted before the rebuild, so the rebuild counts it,
// and records its money once.
TEST_F(BillCancel, ARepostRebuildsAndRecordsTheMoneyOnce) {
  // The sale of 4 is marked as cancelled by hand without ever having been posted, so none of the
  // lot of 5 has been consumed yet.
  fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01");
  const qint64 sale = Sale(4);
  db.Exec("UPDATE ShipmentBill SET IsSent = 0, IsCancelUpdate = 1 WHERE ShipmentBillID = ?", {sale});
  // The FakeLedger records the ledger calls made during the repost, in order.
  FakeLedger ledger;
  ASSERT_NO_THROW(Bills().PostStockOut(sale));
  // The rebuild counts the sale once: 5 - 4 leaves 1.
  EXPECT_EQ(fx.Retains(goods, roomA), std::vector<double>{1});
  // Exactly one receivable creation and one score posting for this sale, and no cancel calls.
  EXPECT_EQ(ledger.calls, (QStringList{QStringLiteral("CreateReceivableFromShipmentBill %1").arg(sale),
                                       QStringLiteral("PostShipmentScore %1").arg(sale)}));
}

}  // namespace
