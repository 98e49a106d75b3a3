// Fractional quantities: every quantity the postings and the rebuild store is rounded to four
// decimals, so binary dust (0.3 - 0.1 - 0.2 = -2.8e-17) never keeps a used-up lot open or sends
// a later line to another lot.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <random>

#include "core/base/BillKinds.h"
#include "core/bills/BillService.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockEngine.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

class QuantityRounding : public ::testing::Test {
 protected:
  QuantityRounding() {
    TestDatabase::SignIn(1, 0);
    goods = fx.AddGoods("细线");
    roomA = fx.AddRoom("一号库");
    roomB = fx.AddRoom("二号库");
  }

  void Receive(qint64 room, double amount, double price = 10) {
    ASSERT_NO_THROW(Bills().PostStockIn(fx.AddStockBill(sbkPurchase, Day(), {{goods, room, amount, price}})));
    NextDay();
  }
  qint64 Sell(qint64 room, double amount) {
    const qint64 bill = fx.AddShipmentBill(shkSale, Day(), {{goods, room, amount, 20}});
    EXPECT_NO_THROW(Bills().PostStockOut(bill));
    NextDay();
    return bill;
  }
  void Move(qint64 lot, qint64 from, qint64 to, double amount) {
    const qint64 move = fx.AddMove(Day(), from, to, 0);
    fx.AddMoveLine(move, lot, amount);
    ASSERT_NO_THROW(db.Module()->StockEngine()->PostGoodsMove(move));
    db.Exec("UPDATE GoodsMove SET IsExec = 1 WHERE MoveID = ?", {move});
    NextDay();
  }

  TBillService& Bills() { return *db.Module()->Bills(); }
  static QStringList LotTables() { return {QStringLiteral("GoodsStockDetail"), QStringLiteral("ShipmentDetail")}; }
  QString Day() const { return clock_day.toString(QStringLiteral("yyyy-MM-dd")); }
  void NextDay() {
    clock_day = clock_day.addDays(1);
    clock.Set(QDateTime(clock_day, QTime(9, 0)));
  }
  // Stored quantities with more than four decimals.
  int Unrounded() {
    return db.Scalar("SELECT (SELECT count(*) FROM GoodsStockDetail WHERE RetainAmount <> ROUND(RetainAmount, 4)) + "
                     "(SELECT count(*) FROM GoodsStock WHERE Amount <> ROUND(Amount, 4))")
        .toInt();
  }

  TestDatabase db;
  QDate clock_day{2024, 3, 1};
  FixedClock clock{QDateTime(QDate(2024, 3, 1), QTime(9, 0))};
  MessageRecorder messages;
  StockFixture fx{db};
  qint64 goods = 0;
  qint64 roomA = 0;
  qint64 roomB = 0;
};

// Receive 0.3, sell 0.1 and 0.2: the lot is used up, exactly. A sale of 1 then finds no open lot
// and leaves a negative lot of its own, rather than the old lot taking it.
TEST_F(QuantityRounding, AUsedUpLotIsExactlyZeroAndStaysClosed) {
  Receive(roomA, 0.3);
  Sell(roomA, 0.1);
  Sell(roomA, 0.2);
  EXPECT_EQ(fx.Retains(goods, roomA), std::vector<double>{0.0});
  Sell(roomA, 1);
  const std::vector<TestLot> lots = fx.Lots(goods, roomA);
  ASSERT_EQ(lots.size(), 2u);
  EXPECT_EQ(lots[0].retain, 0.0);
  EXPECT_EQ(lots[1].retain, -1.0);
  EXPECT_EQ(lots[1].stockBillId, 0);
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), -1.0);

  // The rebuild gives every lot and line cost what the postings gave.
  const QString posted = fx.Dump(LotTables());
  db.Module()->StockEngine()->RecalcAllStock();
  EXPECT_EQ(fx.Dump(LotTables()), posted);
}

// 1.2 received, 0.1 moved away: the lot holds exactly 1.1, a sale of 1.1 uses it up to exactly
// 0 without touching the next lot, and a return goes back whole into the lot that is open.
TEST_F(QuantityRounding, ATransferLeavesAnExactRemainderForLaterLines) {
  Receive(roomA, 1.2);
  Receive(roomA, 5, 12);
  const qint64 first = fx.Lots(goods, roomA).at(0).id;
  Move(first, roomA, roomB, 0.1);
  EXPECT_EQ(fx.Retains(goods, roomA), (std::vector<double>{1.1, 5}));
  const qint64 sale = Sell(roomA, 1.1);
  EXPECT_EQ(fx.Retains(goods, roomA), (std::vector<double>{0, 5}));
  EXPECT_EQ(fx.LineCosts(sale), std::vector<QVariant>{10.0});
  Sell(roomA, -1);
  EXPECT_EQ(fx.Retains(goods, roomA), (std::vector<double>{0, 6}));
  EXPECT_EQ(fx.Retains(goods, roomB), std::vector<double>{0.1});

  // The rebuild gives every lot and line cost what the postings gave.
  const QString posted = fx.Dump(LotTables());
  db.Module()->StockEngine()->RecalcAllStock();
  EXPECT_EQ(fx.Dump(LotTables()), posted);
}

// A thousand random fractional receipts and sales (some running short), then a full rebuild:
// nothing stored has more than four decimals, and rebuilding again changes nothing, also after
// the account set is closed and opened again.
TEST_F(QuantityRounding, RandomFractionalPostingsRebuildToAFixedPoint) {
  std::mt19937 random(20240301);
  auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const qint64 other = fx.AddGoods("粗线");
  const qint64 goodsList[] = {goods, other};
  const qint64 rooms[] = {roomA, roomB};
  for (int step = 0; step < 1000; ++step) {
    const qint64 g = goodsList[pick(0, 1)];
    const qint64 room = rooms[pick(0, 1)];
    const double amount = pick(1, 300) / (pick(0, 1) ? 10.0 : 100.0) + pick(0, 2) / 3.0 * 0.001;
    SCOPED_TRACE(step);
    if (pick(0, 2) == 0) {
      ASSERT_NO_THROW(Bills().PostStockIn(fx.AddStockBill(sbkPurchase, Day(), {{g, room, amount, pick(1, 99) / 7.0}})));
    } else {
      ASSERT_NO_THROW(Bills().PostStockOut(fx.AddShipmentBill(shkSale, Day(), {{g, room, amount, 20}})));
    }
    if (step % 50 == 0) NextDay();
  }
  EXPECT_EQ(Unrounded(), 0);

  TStockEngine* engine = db.Module()->StockEngine();
  engine->RecalcAllStock();
  EXPECT_EQ(Unrounded(), 0);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM ShipmentDetail WHERE StockPrice2 <> ROUND(StockPrice2, 4)").toInt(), 0);
  const QString rebuilt = fx.Dump(StockFixture::PostingTables());
  engine->RecalcAllStock();
  EXPECT_EQ(fx.Dump(StockFixture::PostingTables()), rebuilt);

  ASSERT_TRUE(db.Module()->Connect());
  const QString reopened = fx.Dump(StockFixture::PostingTables());
  db.Module()->StockEngine()->RecalcAllStock();
  EXPECT_EQ(fx.Dump(StockFixture::PostingTables()), reopened);
  EXPECT_EQ(Unrounded(), 0);
}

}  // namespace
