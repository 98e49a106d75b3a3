// Posting stock-in bills: one lot per line dated the posting day, and the room's stock row.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <optional>
#include <ostream>

#include "core/base/BillKinds.h"
#include "core/bills/BillService.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockEngine.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// The clock's fixed time; lots are expected to carry this day, 2024-03-05, not the bill's
// 2024-03-01.
const QDateTime PostingNow(QDate(2024, 3, 5), QTime(16, 40));

// A room's stock row: the amount on hand and its weighted average price.
struct StockRow {
  double amount;
  double avePrice;
};

// One posting scenario: lots received earlier, an optional existing row, the bill's lines, and the
// row expected after posting.
struct StockInCase {
  const char* name;
  std::vector<std::pair<double, double>> receivedLots;  // (Amount, Price) of lots already in the room
  std::optional<StockRow> rowBefore;
  std::vector<std::pair<double, double>> lines;  // (Amount, UnitPrice)
  StockRow rowAfter;
};

// Lets gtest print a failing parameter by its case name instead of its raw bytes.
void PrintTo(const StockInCase& c, std::ostream* os) { *os << c.name; }

class StockInPosting : public ::testing::TestWithParam<StockInCase> {
 protected:
  StockInPosting() { TestDatabase::SignIn(1, 0); }

  TestDatabase db;
  FixedClock clock{PostingNow};
  MessageRecorder messages;
  StockFixture fx{db};
};

TEST_P(StockInPosting, MakesOneLotPerLineAndSetsTheRoomsRow) {
  const StockInCase& c = GetParam();
  const qint64 goods = fx.AddGoods("钢板");
  const qint64 room = fx.AddRoom("一号库");
  double receivedBefore = 0;
  double onHandBefore = 0;
  for (const auto& [amount, price] : c.receivedLots) {
    // Each earlier lot has RetainAmount 0, so it weighs in the average but adds nothing to the
    // stock on hand.
    fx.AddLot(goods, room, amount, 0, price, "2024-01-10", 77);  // received earlier, used up since
    receivedBefore += amount;
  }
  // Only some cases start with a row; in those, posting must update that row rather than add a
  // second one.
  if (c.rowBefore) fx.AddStockRow(goods, room, c.rowBefore->amount, c.rowBefore->avePrice);
  std::vector<TestLine> lines;
  double received = 0;
  for (const auto& [amount, price] : c.lines) {
    lines.push_back({goods, room, amount, price});
    received += amount;
  }
  // Dated before the posting day: the lots still carry the posting day.
  const qint64 bill = fx.AddStockBill(sbkProduction, "2024-03-01", lines);

  // The recorded messages are attached so that a throwing post shows why it failed.
  ASSERT_NO_THROW(db.Module()->Bills()->PostStockIn(bill)) << messages.Texts().join(" ").toStdString();

  EXPECT_DOUBLE_EQ(fx.StockRowAmount(goods, room).toDouble(), c.rowAfter.amount);
  // The average weighs every received lot, used up or not: 5 at 10 plus 5 at 20 gives 150 / 10 =
  // 15, while the row's amount is only the 5 on hand. A -5 line cancels the 5 received, the weight
  // becomes 0, and the old average 10 stays. A row of 3 at 8 with no lots becomes 2 at 6, since
  // only lots count.
  EXPECT_NEAR(fx.StockRowPrice(goods, room).toDouble(), c.rowAfter.avePrice, 1e-9);
  // An existing row is updated in place, never duplicated.
  EXPECT_EQ(fx.StockRowCount(goods), 1);

  // Joins each lot to the bill line it came from, so every lot is checked against its own line.
  QSqlQuery lots = db.Exec(
      "SELECT L.Amount, L.RetainAmount, L.Price, L.AddDate, L.StockBillID, L.SubDetailID, D.Amount, D.UnitPrice "
      "FROM GoodsStockDetail L JOIN StockDetail D ON D.DetailID = L.StockDetailID ORDER BY L.DetailID");
  int count = 0;
  while (lots.next()) {
    ++count;
    // A fresh lot is whole: its Amount and RetainAmount both equal the line's Amount, and its
    // Price is the line's UnitPrice.
    EXPECT_EQ(lots.value(0).toDouble(), lots.value(6).toDouble());
    EXPECT_EQ(lots.value(1).toDouble(), lots.value(6).toDouble());
    EXPECT_EQ(lots.value(2).toDouble(), lots.value(7).toDouble());
    // The posting day from the clock, not the bill's date.
    EXPECT_EQ(lots.value(3).toString(), "2024-03-05");
    EXPECT_EQ(lots.value(4).toLongLong(), bill);
    // A lot made from a bill line has no SubDetailID; the transfer lot in the next test has one.
    EXPECT_TRUE(lots.value(5).isNull());
  }
  EXPECT_EQ(count, int(c.lines.size()));
  // Earlier lots are used up, so the stock on hand is exactly the sum of the lines.
  EXPECT_DOUBLE_EQ(fx.OnHand(goods, room), onHandBefore + received);
  EXPECT_EQ(db.Module()->Bills()->StockBillState(bill), TBillState::Posted);
  EXPECT_TRUE(messages.Texts().isEmpty());
}

// The row holds the room's stock on hand after the line, at the price weighted over all it received.
INSTANTIATE_TEST_SUITE_P(
    Table, StockInPosting,
    ::testing::Values(
        StockInCase{"EmptyRoomMakesTheRowFromTheLine", {}, std::nullopt, {{5, 10}}, {5, 10}},
        StockInCase{"AverageOverWhatWasReceived", {{5, 10}}, StockRow{0, 10}, {{5, 12}}, {5, 11}},
        StockInCase{"UsedUpLotsStillWeighTheAverage", {{5, 10}}, StockRow{0, 10}, {{5, 20}}, {5, 15}},
        StockInCase{"ReturnToZeroKeepsTheOldAverage", {{5, 10}}, StockRow{5, 10}, {{-5, 12}}, {-5, 10}},
        StockInCase{"SecondLineSeesTheFirstLinesLot", {}, std::nullopt, {{5, 10}, {5, 20}}, {10, 15}},
        StockInCase{"ExistingRowWithoutLots", {}, StockRow{3, 8}, {{2, 6}}, {2, 6}}),
    [](const ::testing::TestParamInfo<StockInCase>& info) { return std::string(info.param.name); });

// Each test gets one goods and one room, created after signing in.
class StockInBills : public ::testing::Test {
 protected:
  StockInBills() {
    TestDatabase::SignIn(1, 0);
    goods = fx.AddGoods("钢板");
    room = fx.AddRoom("一号库");
  }

  TestDatabase db;
  FixedClock clock{PostingNow};
  MessageRecorder messages;
  StockFixture fx{db};
  qint64 goods = 0;
  qint64 room = 0;
};

// Posting a bill again replaces its own lots; lots transferred from them stay. The stock side of
// the posting, as the service runs it for a bill posted again after a cancellation.
TEST_F(StockInBills, PostingAgainReplacesTheBillsOwnLots) {
  const qint64 other = fx.AddRoom("二号库");
  const qint64 bill = fx.AddStockBill(sbkPurchase, "2024-03-01", {{goods, room, 5, 10}, {goods, other, 2, 10}});
  TStockEngine* engine = db.Module()->StockEngine();
  // Runs only the engine's stock step inside a transaction committed as the service does, so it
  // can be called twice on the same bill.
  const auto post = [&] {
    TransactionGuard guard;  // the service's
    engine->PostStockInLines(bill);
    guard.CommitOrThrow();
  };
  ASSERT_NO_THROW(post());
  const qint64 firstLot = fx.Lots(goods, room).at(0).id;
  // A transfer lot in the other room, derived from the first lot through SubDetailID and carrying
  // the same StockBillID; it must survive the second posting.
  db.Exec("INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID, "
          "SubDetailID, MoveID, MoveDetailID) VALUES (?, ?, 1, 1, 10, '2024-03-05', ?, ?, 1, 1)",
          {goods, other, bill, firstLot});
  // The room's line now reads 7 and the clock moves on a day, so a replaced lot shows both
  // changes.
  db.Exec("UPDATE StockDetail SET Amount = 7 WHERE StockBillID = ? AND StorageID = ?", {bill, room});
  clock.Set(QDateTime(QDate(2024, 3, 6), QTime(8, 0)));

  ASSERT_NO_THROW(post());

  const std::vector<TestLot> lots = fx.Lots(goods, room);
  ASSERT_EQ(lots.size(), 1u);
  EXPECT_EQ(lots[0].amount, 7);
  EXPECT_EQ(lots[0].addDate, "2024-03-06");
  EXPECT_EQ(fx.Lots(goods, other).size(), 2u);  // the line's new lot and the transfer lot
  // Only one lot per line has a null SubDetailID, so the old line lots were removed rather than
  // kept beside the new ones.
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM GoodsStockDetail WHERE StockBillID = ? AND SubDetailID IS NULL", {bill})
                .toInt(),
            2);
}

TEST_F(StockInBills, PurchasesRecordThePayableOtherKindsNothing) {
  // A bill worth 5 at 10 = 50, of which 20 is paid at once.
  const qint64 purchase = fx.AddStockBill(sbkPurchase, "2024-03-01", {{goods, room, 5, 10}}, 20);
  // The 20 paid at once left the cash account.
  db.Exec("UPDATE StockBill SET AccountID = ? WHERE StockBillID = ?", {fx.AddAccount("现金"), purchase});
  const qint64 production = fx.AddStockBill(sbkProduction, "2024-03-01", {{goods, room, 1, 10}});
  ASSERT_NO_THROW(db.Module()->Bills()->PostStockIn(purchase));
  ASSERT_NO_THROW(db.Module()->Bills()->PostStockIn(production));
  // The payable is the 30 left unpaid: 50 minus the 20.
  EXPECT_EQ(db.Scalar("SELECT Balance FROM AccountPayable WHERE StockBillID = ?", {purchase}).toDouble(), 30);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM Balance WHERE OperType = 1 AND PriKey = ?", {purchase}).toInt(), 1);
  // A production bill posts without any payable.
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM AccountPayable WHERE StockBillID = ?", {production}).toInt(), 0);
  // Posting also marks the purchase as sent and leaves its cancel-import flag at 0.
  EXPECT_EQ(db.Scalar("SELECT IsSent FROM StockBill WHERE StockBillID = ?", {purchase}).toInt(), 1);
  EXPECT_EQ(db.Scalar("SELECT IsCancelImport FROM StockBill WHERE StockBillID = ?", {purchase}).toInt(), 0);
}

TEST_F(StockInBills, RefusesAPostedBillAndALineWithoutRoom) {
  const qint64 posted = fx.AddStockBill(sbkPurchase, "2024-03-01", {{goods, room, 5, 10}});
  ASSERT_NO_THROW(db.Module()->Bills()->PostStockIn(posted));
  const qint64 noRoom = fx.AddStockBill(sbkPurchase, "2024-03-01", {{goods, room, 1, 1}, {goods, room, 2, 1}});
  // Clears the room on the bill's last line, the highest DetailID, so only the first line is
  // valid.
  db.Exec("UPDATE StockDetail SET StorageID = NULL WHERE DetailID = (SELECT MAX(DetailID) FROM StockDetail)");
  // Messages from the first posting are dropped, so only the two refusals are compared.
  messages.Clear();
  // A snapshot of the posting tables; both refusals must leave them identical, so even the valid
  // first line of the room-less bill writes nothing.
  const QString before = fx.Dump(StockFixture::PostingTables());

  // RunGuarded reports the failure as false instead of letting it escape.
  EXPECT_FALSE(RunGuarded([&] { db.Module()->Bills()->PostStockIn(posted); }));
  EXPECT_FALSE(RunGuarded([&] { db.Module()->Bills()->PostStockIn(noRoom); }));

  EXPECT_EQ(fx.Dump(StockFixture::PostingTables()), before);
  EXPECT_EQ(messages.Texts(MsgKind::Error),
            QStringList({QStringLiteral("入库失败!\n该入库单已经入库,不能重复入库!"),
                         QStringLiteral("入库失败!\n单据第2行没有商品或仓库,无法过账!")}));
}

}  // namespace
