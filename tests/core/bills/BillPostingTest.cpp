// Bill postings as whole actions: all or nothing, state checks, announcements.

#include <gtest/gtest.h>

#include <ostream>

#include "core/base/BillKinds.h"
#include "core/bills/BillService.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockEngine.h"
#include "support/core/SignalCounter.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// A fixed posting time, so timestamps written by two separate postings are equal and their table
// dumps can be compared.
const QDateTime PostingNow(QDate(2024, 3, 5), QTime(11, 0));

// One atomicity case: the direction and the posting stage at which the hook throws.
struct AtomicCase {
  const char* name;
  bool stockIn;
  TPostingStage failAt;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const AtomicCase& c, std::ostream* os) { *os << c.name; }

// A database with stock, an account and one saved bill of each direction; returns the bill to post.
qint64 BuildScenario(const TestDatabase& db, StockFixture& fx, bool stockIn) {
  TestDatabase::SignIn(1, 0);
  const qint64 goods = fx.AddGoods("电缆");
  const qint64 other = fx.AddGoods("插座");
  const qint64 roomA = fx.AddRoom("一号库");
  const qint64 roomB = fx.AddRoom("二号库");
  // Goods lots in room A of 5 at 10 and 3 at 12 give the stock row of 8 at (5 * 10 + 3 * 12) / 8 =
  // 10.75.
  fx.AddLot(goods, roomA, 5, 5, 10, "2024-03-01");
  fx.AddLot(goods, roomA, 3, 3, 12, "2024-03-02");
  // The other goods sits in room B with stock of -1, so the scenario also posts against negative
  // stock.
  fx.AddLot(other, roomB, 0, -1, 0, "2024-03-02", 0);
  fx.AddStockRow(goods, roomA, 8, 10.75);
  fx.AddStockRow(other, roomB, -1, 0);
  db.Exec("INSERT INTO Account (AccountName, StartDate, Money, Balance, IsDel) VALUES ('现金', '2024-01-01', 100, 100, 0)");
  // last_insert_rowid() is SQLite's key of the account row just inserted.
  const qint64 account = db.Scalar("SELECT last_insert_rowid()").toLongLong();
  // The stock-out bills' customer (key 1) is a member, and the goods earns score.
  db.Exec("INSERT INTO CustomerInfo (CustomerName, CustomerKind, IsValid) VALUES ('客户', 2, 1)");
  db.Exec("INSERT INTO MemberInfo (CustomerID, AddDate, InitScore, IncomeScore, PayoutScore, ScoreSum) "
          "VALUES (1, '2023-01-01', 0, 0, 0, 0)");
  // Only the cable earns score, so a clean stock-out posting writes exactly one ScoreHistory row
  // for the bill.
  db.Exec("UPDATE GoodsInfo SET IsScoreGood = 1 WHERE GoodsID = ?", {goods});
  qint64 bill = 0;
  if (stockIn) {
    bill = fx.AddStockBill(sbkPurchase, "2024-03-04", {{goods, roomA, 4, 11}, {other, roomB, 2, 5}}, 20);
    db.Exec("UPDATE StockBill SET AccountID = ? WHERE StockBillID = ?", {account, bill});
  } else {
    bill = fx.AddShipmentBill(shkSale, "2024-03-04", {{goods, roomA, 6, 30}, {other, roomB, 2, 8}}, 50);
    db.Exec("UPDATE ShipmentBill SET AccountID = ? WHERE ShipmentBillID = ?", {account, bill});
  }
  return bill;
}

// A posting as a command runs it: a failure is shown; false then.
bool PostBill(const TestDatabase& db, bool stockIn, qint64 bill) {
  // RunGuarded catches the failure, shows it and returns false. The ternary only picks which of
  // the two postings runs.
  return RunGuarded([&] { stockIn ? db.Module()->Bills()->PostStockIn(bill) : db.Module()->Bills()->PostStockOut(bill); });
}

// The database after one clean posting of the scenario.
QString CleanPosting(bool stockIn) {
  TestDatabase db;
  FixedClock clock(PostingNow);
  StockFixture fx(db);
  const qint64 bill = BuildScenario(db, fx, stockIn);
  EXPECT_TRUE(PostBill(db, stockIn, bill));
  if (!stockIn) {
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM ScoreHistory WHERE ShipmentBillID = ?", {bill}).toInt(), 1);
  }
  return fx.Dump(StockFixture::PostingTables());
}

class PostingAtomicity : public ::testing::TestWithParam<AtomicCase> {
 protected:
  // Clears the hook even when an assertion ends the test early, so a throwing hook never reaches
  // later tests.
  ~PostingAtomicity() override { SetPostingHook({}); }
};

// A failure after the lots are written, or after the money, leaves every row as it was and the
// bill unposted; posting again then gives exactly what one clean posting gives.
TEST_P(PostingAtomicity, AFailureAnywhereChangesNothing) {
  const AtomicCase& c = GetParam();
  const QString clean = CleanPosting(c.stockIn);

  TestDatabase db;
  FixedClock clock(PostingNow);
  MessageRecorder messages;
  StockFixture fx(db);
  const qint64 bill = BuildScenario(db, fx, c.stockIn);
  const QString before = fx.Dump(StockFixture::PostingTables());
  TChangeNotifier* changes = db.Module()->Changes();
  SignalCounter stock(changes, &TChangeNotifier::StockChanged);
  SignalCounter bills(changes, &TChangeNotifier::BillsChanged);
  SignalCounter money(changes, &TChangeNotifier::MoneyChanged);

  int reached = 0;
  // The hook sees every stage with the bill id and throws only at the case's stage. Counting
  // stages proves the failure came from the hook.
  SetPostingHook([&](TPostingStage stage, qint64 id) {
    EXPECT_EQ(id, bill);
    ++reached;
    // Only the stage chosen by the case throws.
    if (stage == c.failAt) throw VarloError(QStringLiteral("磁盘已满"));
  });
  EXPECT_FALSE(PostBill(db, c.stockIn, bill));
  EXPECT_GE(reached, 1);

  EXPECT_EQ(fx.Dump(StockFixture::PostingTables()), before);
  const TBillState state = c.stockIn ? db.Module()->Bills()->StockBillState(bill)
                                     : db.Module()->Bills()->ShipmentBillState(bill);
  EXPECT_EQ(state, TBillState::Saved);
  // The shown error is the direction's failure heading, a newline, then the thrown text.
  EXPECT_EQ(messages.Texts(MsgKind::Error),
            QStringList(QString::fromUtf8(c.stockIn ? "入库失败!\n磁盘已满" : "出库失败!\n磁盘已满")));
  // A failed posting emits none of the three change signals.
  EXPECT_EQ(stock.count() + bills.count() + money.count(), 0);

  SetPostingHook({});
  // With the hook cleared, posting the same bill again must give the same dump as the clean run
  // and one signal of each kind.
  ASSERT_TRUE(PostBill(db, c.stockIn, bill));
  EXPECT_EQ(fx.Dump(StockFixture::PostingTables()), clean);
  EXPECT_EQ(stock.count(), 1);
  EXPECT_EQ(bills.count(), 1);
  EXPECT_EQ(money.count(), 1);
}

// Cases fail either after the lots are written or after the money is posted, for each direction.
// The name generator turns each case name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Table, PostingAtomicity,
    ::testing::Values(AtomicCase{"StockInBeforeMoney", true, TPostingStage::LotsWritten},
                      AtomicCase{"StockInAfterMoney", true, TPostingStage::MoneyPosted},
                      AtomicCase{"StockOutBeforeMoney", false, TPostingStage::LotsWritten},
                      AtomicCase{"StockOutAfterMoney", false, TPostingStage::MoneyPosted}),
    [](const ::testing::TestParamInfo<AtomicCase>& info) { return std::string(info.param.name); });

TEST(BillPosting, InsideACallersTransactionThePostingIsPartOfIt) {
  TestDatabase db;
  FixedClock clock(PostingNow);
  MessageRecorder messages;
  StockFixture fx(db);
  const qint64 bill = BuildScenario(db, fx, false);
  const QString before = fx.Dump(StockFixture::PostingTables());
  {
    // The caller's guard is opened first, so the posting joins that transaction instead of
    // committing on its own. Rolling the caller back removes the whole posting.
    TransactionGuard caller;
    ASSERT_NO_THROW(db.Module()->Bills()->PostStockOut(bill));
    caller.Rollback();
  }
  EXPECT_EQ(fx.Dump(StockFixture::PostingTables()), before);
}

// Saved and posted as one action ([caller's guard] save, post): a refused posting rolls the
// caller's action back, and its box is shown once, after the rollback, never while the
// transaction holds the database.
TEST(BillPosting, AFailureInsideACallersTransactionIsShownOnceAfterTheRollback) {
  TestDatabase db;
  FixedClock clock(PostingNow);
  StockFixture fx(db);
  const qint64 bill = BuildScenario(db, fx, false);
  // Clearing the room of every line makes the posting refuse the bill at its first line.
  db.Exec("UPDATE ShipmentDetail SET StorageID = NULL WHERE ShipmentBillID = ?", {bill});
  const QString before = fx.Dump(StockFixture::PostingTables());
  QStringList shown;
  bool shownInTransaction = false;
  // The handler records each shown text and whether a transaction was open at that moment. The
  // previous handler is kept and restored afterwards.
  const MessageHandler previous = SetMessageHandler([&](const MessageRequest& request) {
    shown << request.text;
    shownInTransaction = shownInTransaction || TransactionGuard::Active();
    return MsgAnswer::Ok;
  });
  {
    TransactionGuard caller;
    db.Exec("UPDATE ShipmentBill SET Remark = 'saved with the posting' WHERE ShipmentBillID = ?", {bill});
    EXPECT_FALSE(RunGuarded([&] { db.Module()->Bills()->PostStockOut(bill); }));
    // Nothing may be shown while the caller's transaction is still open.
    EXPECT_TRUE(shown.isEmpty());
    // After the inner failure the caller cannot commit, so the Remark update is rolled back with
    // the attempt.
    EXPECT_FALSE(caller.Commit());
  }
  SetMessageHandler(previous);
  // Only after the guard is gone is the message shown, exactly once.
  EXPECT_EQ(shown, QStringList{QStringLiteral("出库失败!\n单据第1行没有商品或仓库,无法过账!")});
  EXPECT_FALSE(shownInTransaction);
  EXPECT_EQ(fx.Dump(StockFixture::PostingTables()), before);
}

// Room 0 (from imports and old data) is no room: both directions refuse it as an empty room,
// and nothing is written.
TEST(BillPosting, ALineInRoomZeroIsRefusedLikeALineWithoutRoom) {
  for (const bool stockIn : {true, false}) {
    // Room 0 and a NULL room are both tried for each direction.
    for (const char* room : {"0", "NULL"}) {
      SCOPED_TRACE(std::string(stockIn ? "stock-in, room " : "stock-out, room ") + room);
      TestDatabase db;
      FixedClock clock(PostingNow);
      MessageRecorder messages;
      StockFixture fx(db);
      const qint64 bill = BuildScenario(db, fx, stockIn);
      db.Exec(QStringLiteral("UPDATE %1 SET StorageID = %2 WHERE DetailID = (SELECT MAX(DetailID) FROM %1)")
                  .arg(stockIn ? QStringLiteral("StockDetail") : QStringLiteral("ShipmentDetail"), QLatin1String(room)));
      const QString before = fx.Dump(StockFixture::PostingTables());
      EXPECT_FALSE(PostBill(db, stockIn, bill));
      EXPECT_EQ(fx.Dump(StockFixture::PostingTables()), before);
      EXPECT_EQ(messages.Texts(MsgKind::Error),
                QStringList(QString::fromUtf8(stockIn ? "入库失败!\n单据第2行没有商品或仓库,无法过账!"
                                                      : "出库失败!\n单据第2行没有商品或仓库,无法过账!")));
    }
  }
}

// A bill whose posting was cancelled is posted again through the recalculation; when that fails,
// the bill stays cancelled and nothing of the attempt remains.
TEST(BillPosting, AFailedRepostLeavesTheBillCancelled) {
  for (const bool stockIn : {true, false}) {
    SCOPED_TRACE(stockIn ? "stock-in" : "stock-out");
    TestDatabase db;
    FixedClock clock(PostingNow);
    MessageRecorder messages;
    StockFixture fx(db);
    const qint64 bill = BuildScenario(db, fx, stockIn);
    // The cancelled state is IsSent 0 with the cancel flag of each table: IsCancelImport for
    // stock-in, IsCancelUpdate for stock-out.
    db.Exec(stockIn ? "UPDATE StockBill SET IsSent = 0, IsCancelImport = 1 WHERE StockBillID = ?"
                    : "UPDATE ShipmentBill SET IsSent = 0, IsCancelUpdate = 1 WHERE ShipmentBillID = ?",
            {bill});
    const QString before = fx.Dump(StockFixture::PostingTables());
    // Failing at StockRecalculated makes the repost path throw after it has started changing
    // stock.
    SetPostingHook([](TPostingStage stage, qint64) {
      if (stage == TPostingStage::StockRecalculated) throw VarloError(QStringLiteral("磁盘已满"));
    });

    EXPECT_FALSE(PostBill(db, stockIn, bill));
    SetPostingHook({});

    EXPECT_EQ(fx.Dump(StockFixture::PostingTables()), before);
    const TBillState state = stockIn ? db.Module()->Bills()->StockBillState(bill)
                                     : db.Module()->Bills()->ShipmentBillState(bill);
    // The failed repost leaves the flags as they were, so the bill still reads as cancelled.
    EXPECT_EQ(state, TBillState::Cancelled);
    EXPECT_EQ(messages.Texts(MsgKind::Error).size(), 1);
  }
}

// NULL counts as 0 for both flags. Sent without a cancel flag reads as Posted, and a cancel flag
// with sent 0 or NULL reads as Cancelled.
TEST(BillPosting, StateOfTheFlags) {
  struct Case {
    QVariant isSent;
    QVariant cancelled;
    TBillState state;
  };
  const QVariant null;
  for (const Case& c : {Case{null, null, TBillState::Saved}, Case{0, 0, TBillState::Saved},
                        Case{1, 0, TBillState::Posted}, Case{1, null, TBillState::Posted},
                        Case{0, 1, TBillState::Cancelled}, Case{null, 1, TBillState::Cancelled}})
    EXPECT_EQ(BillStateOf(c.isSent, c.cancelled), c.state) << c.isSent.toString().toStdString() << "/"
                                                            << c.cancelled.toString().toStdString();
}

}  // namespace
