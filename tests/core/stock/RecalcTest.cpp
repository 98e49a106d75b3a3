// Rebuilding stock from the documents: stock rows, lots, line costs, orphan lots, and the faults
// the rebuild mends (other rooms untouched, no document lost, a second rebuild changes nothing).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "core/base/BillKinds.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockEngine.h"
#include "support/core/SignalCounter.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

const QDateTime Now(QDate(2024, 3, 10), QTime(10, 0));

const QStringList RebuildTables{QStringLiteral("GoodsStockDetail"), QStringLiteral("GoodsStock"),
                                QStringLiteral("ShipmentDetail")};

class Recalc : public ::testing::Test {
 protected:
  Recalc() {
    goods = fx.AddGoods("水泥");
    roomA = fx.AddRoom("一号库");
    roomB = fx.AddRoom("二号库");
  }

  TStockEngine& Engine() { return *db.Module()->StockEngine(); }
  void Pair(qint64 room) { Pair(goods, room); }
  void Pair(qint64 g, qint64 room) {
    Engine().RecalcStock(g, room);
    Engine().RebuildRetainAmount(g, room);
  }
  qint64 PostedSale(const QString& date, std::vector<TestLine> lines) {
    const qint64 bill = fx.AddShipmentBill(shkSale, date, lines);
    fx.MarkShipmentBillPosted(bill);
    return bill;
  }
  qint64 Sale(const QString& date, qint64 room, double amount) { return PostedSale(date, {{goods, room, amount, 30}}); }
  QString Dump() const { return fx.Dump(RebuildTables); }

  TestDatabase db;
  FixedClock clock{Now};
  MessageRecorder messages;
  StockFixture fx{db};
  qint64 goods = 0;
  qint64 roomA = 0;
  qint64 roomB = 0;
};

// Stock-out lines are consumed in the order of their bills' dates, whatever order they were
// posted in, and every line's cost is written again.
TEST_F(Recalc, LinesAreConsumedInBillDateOrder) {
  for (const bool laterBillFirst : {true, false}) {
    SCOPED_TRACE(laterBillFirst ? "later bill stored first" : "earlier bill stored first");
    TestDatabase local;
    FixedClock fixed(Now);
    StockFixture f(local);
    const qint64 g = f.AddGoods("水泥");
    const qint64 room = f.AddRoom("一号库");
    f.AddReceivedLot(g, room, 5, 10, "2024-03-01");
    f.AddReceivedLot(g, room, 3, 12, "2024-03-02");
    auto sale = [&](const char* date, double amount) {
      const qint64 bill = f.AddShipmentBill(shkSale, date, {{g, room, amount, 30}});
      f.MarkShipmentBillPosted(bill);
      return bill;
    };
    qint64 march1 = 0;
    qint64 march2 = 0;
    if (laterBillFirst) {
      march2 = sale("2024-03-02", 4);
      march1 = sale("2024-03-01", 2);
    } else {
      march1 = sale("2024-03-01", 2);
      march2 = sale("2024-03-02", 4);
    }
    local.Module()->StockEngine()->RecalcStock(g, room);
    local.Module()->StockEngine()->RebuildRetainAmount(g, room);
    EXPECT_EQ(f.Retains(g, room), (std::vector<double>{0, 2}));
    EXPECT_EQ(f.LineCosts(march1).front().toDouble(), 10);
    EXPECT_EQ(f.LineCosts(march2).front().toDouble(), 10.5);  // 3 at 10 and 1 at 12
  }
}

// A room with no lot: the shortage becomes a negative lot of today, and the line's cost 0 is
// written at once, so the next rebuild finds nothing to change.
TEST_F(Recalc, AShortageInAnEmptyRoomMakesOneNegativeLot) {
  const qint64 sale = Sale("2024-03-05", roomB, 4);
  Pair(roomB);
  const std::vector<TestLot> lots = fx.Lots(goods, roomB);
  ASSERT_EQ(lots.size(), 1u);
  EXPECT_EQ(lots[0].amount, 0);
  EXPECT_EQ(lots[0].retain, -4);
  EXPECT_EQ(lots[0].addDate, QStringLiteral("2024-03-10"));
  EXPECT_EQ(lots[0].stockBillId, 0);
  EXPECT_EQ(fx.LineCosts(sale).front(), QVariant(0.0));

  const QString once = Dump();
  Pair(roomB);
  EXPECT_EQ(Dump(), once);
}

// Returns (negative quantities) are never lost: into the first lot that received something when
// every lot is at 0, into a lot of their own in a room without lots.
TEST_F(Recalc, AReturnGoesBackIntoTheRoom) {
  fx.AddLot(goods, roomA, 0, 0, 0, "2024-02-01", 0);  // an old negative lot, now at 0
  const qint64 received = fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01");
  Sale("2024-03-02", roomA, 5);
  const qint64 returned = Sale("2024-03-04", roomA, -2);
  const qint64 intoEmpty = Sale("2024-03-04", roomB, -3);
  Pair(roomA);
  Pair(roomB);
  // The zero lot that received nothing is gone; the received lot holds the return.
  ASSERT_EQ(fx.Lots(goods, roomA).size(), 1u);
  EXPECT_EQ(fx.Lots(goods, roomA)[0].id, received);
  EXPECT_EQ(fx.OnHand(goods, roomA), 2);
  EXPECT_EQ(fx.LineCosts(returned).front().toDouble(), 10);
  EXPECT_EQ(fx.Retains(goods, roomB), std::vector<double>{3});
  EXPECT_EQ(fx.LineCosts(intoEmpty).front().toDouble(), 0);
}

// Counts go in before transfers and stock-outs, whatever their dates; a transfer line lowers
// the lot it moved.
TEST_F(Recalc, CountsThenTransfersThenSales) {
  const qint64 first = fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01");
  const qint64 second = fx.AddReceivedLot(goods, roomA, 5, 20, "2024-03-02");
  const qint64 sale = Sale("2024-03-03", roomA, 6);
  const qint64 check = fx.AddCount("2024-03-08", roomA, 1);
  fx.AddCountLine(check, second, goods, roomA, 5, 3);
  const qint64 move = fx.AddMove("2024-03-09", roomA, roomB, 1);
  fx.AddMoveLine(move, first, 2);
  fx.AddStockRow(goods, roomA, 0, 0);

  Pair(roomA);
  EXPECT_EQ(fx.Retains(goods, roomA), (std::vector<double>{0, 0}));
  EXPECT_EQ(fx.LineCosts(sale).front().toDouble(), 15);  // 3 at 10, 3 at 20
  // 10 received, 2 counted away, 2 moved out, 6 sold.
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), 0);
  EXPECT_EQ(db.Count("GoodsStockDetail"), 2);
}

// The transfer lookups stay in the room being rebuilt: a lot of the same receipt in another
// room is never lowered, so rebuilding again and again changes nothing.
TEST_F(Recalc, ATransferWhoseLotIsGoneFallsBackWithinTheRoom) {
  const qint64 moved = fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01");
  const qint64 bill = db.Scalar("SELECT StockBillID FROM GoodsStockDetail WHERE DetailID = ?", {moved}).toLongLong();
  const qint64 move = fx.AddMove("2024-03-02", roomA, roomB, 1);
  fx.AddMoveLine(move, moved, 2);
  // The bill was posted again: its lot in A is new, and a lot of the same bill lies in room B.
  db.Exec("UPDATE GoodsStockDetail SET DetailID = 100 WHERE DetailID = ?", {moved});
  fx.AddLot(goods, roomB, 4, 4, 10, "2024-02-01", bill);

  Pair(roomA);
  Pair(roomA);
  EXPECT_EQ(fx.Retains(goods, roomA), std::vector<double>{3});
  EXPECT_EQ(fx.Retains(goods, roomB), std::vector<double>{4});
}

// A transfer or count line whose room has no lot any more keeps its quantity in a lot of its
// own, which later rebuilds keep.
TEST_F(Recalc, LinesOfAnEmptiedRoomKeepTheirQuantities) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01");
  const qint64 move = fx.AddMove("2024-03-02", roomA, roomB, 1);
  fx.AddMoveLine(move, lot, 2);
  const qint64 check = fx.AddCount("2024-03-03", roomA, 1);
  fx.AddCountLine(check, lot, goods, roomA, 3, 4);
  db.Exec("DELETE FROM GoodsStockDetail WHERE DetailID = ?", {lot});

  Pair(roomA);
  EXPECT_EQ(fx.OnHand(goods, roomA), -1);  // +1 counted, 2 moved out
  const QString once = Dump();
  Pair(roomA);
  EXPECT_EQ(Dump(), once);
}

// The stock row from the documents: Q = I + N - O - T + U + K, the value over Q at cost.
struct RowCase {
  const char* name;
  std::vector<std::pair<double, double>> initial, stockIn;  // quantity, price
  double sold;                                               // at cost 6
  double movedOut, movedIn, counted;                         // at 5, 8 and 5
  double amount;
  double avePrice;
};
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class StockRow : public Recalc, public ::testing::WithParamInterface<RowCase> {};

TEST_P(StockRow, FromTheDocuments) {
  const RowCase& c = GetParam();
  fx.AddStockRow(goods, roomA, 99, 99);
  for (const auto& [q, p] : c.initial)
    db.Exec("INSERT INTO StockInit (InitDate, GoodsID, StorageID, Amount, Price, IsImport) VALUES ('2024-01-01', ?, ?, ?, ?, 1)",
            {goods, roomA, q, p});
  for (const auto& [q, p] : c.stockIn) fx.MarkStockBillPosted(fx.AddStockBill(1, "2024-03-01", {{goods, roomA, q, p}}));
  if (c.sold != 0) {
    const qint64 sale = Sale("2024-03-02", roomA, c.sold);
    db.Exec("UPDATE ShipmentDetail SET StockPrice2 = 6 WHERE ShipmentBillID = ?", {sale});
  }
  if (c.movedOut != 0) {
    const qint64 move = fx.AddMove("2024-03-03", roomA, roomB, 1);
    db.Exec("INSERT INTO GoodsMoveDetail (MoveID, GoodsID, MoveAmount, Price) VALUES (?, ?, ?, 5)", {move, goods, c.movedOut});
  }
  if (c.movedIn != 0) {
    const qint64 move = fx.AddMove("2024-03-03", roomB, roomA, 1);
    db.Exec("INSERT INTO GoodsMoveDetail (MoveID, GoodsID, MoveAmount, Price) VALUES (?, ?, ?, 8)", {move, goods, c.movedIn});
  }
  if (c.counted != 0) fx.AddCountLine(fx.AddCount("2024-03-04", roomA, 1), 0, goods, roomA, 0, c.counted, 5);

  Engine().RecalcStock(goods, roomA);
  EXPECT_NEAR(fx.StockRowAmount(goods, roomA).toDouble(), c.amount, 1e-12);
  const QVariant price = fx.StockRowPrice(goods, roomA);
  ASSERT_FALSE(price.isNull());
  EXPECT_DOUBLE_EQ(price.toDouble(), c.avePrice);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StockRow,
    ::testing::Values(
        // (50 + 70 - 24 - 10 + 24 - 5) / 16 = 6.5625, half to even: 6.562.
        RowCase{"every_movement", {{10, 5}}, {{10, 7}}, 4, 2, 3, -1, 16, 6.562},
        RowCase{"half_to_even_up", {}, {{8, 1.1875}}, 0, 0, 0, 0, 8, 1.188},
        RowCase{"nearly_nothing_is_nothing", {}, {{1, 10}}, 0.999995, 0, 0, 0, 0, 0},
        RowCase{"too_little_for_a_price", {}, {{1, 10}}, 0.9995, 0, 0, 0, 0.0005, 0},
        // Movements that sum to 0 give no price term and no error.
        RowCase{"sums_of_zero", {{1, 7}}, {{5, 10}, {-5, 12}}, 0, 0, 0, 0, 1, 7}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// Lots of a deleted stock-in bill or initial-stock record go from the whole table (their
// transfer lots stay), and the rooms that lost them are rebuilt.
TEST_F(Recalc, OrphanLotsGoAndTheirRoomsAreRebuilt) {
  const qint64 other = fx.AddGoods("砂石");
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01");
  const qint64 bill = db.Scalar("SELECT StockBillID FROM GoodsStockDetail WHERE DetailID = ?", {lot}).toLongLong();
  const qint64 move = fx.AddMove("2024-03-02", roomA, roomB, 1);
  fx.AddMoveLine(move, lot, 2);
  db.Exec("INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount, Price, AddDate, StockBillID, "
          "SubDetailID, MoveID, MoveDetailID) SELECT GoodsID, ?, 2, 2, Price, AddDate, StockBillID, DetailID, ?, "
          "(SELECT MoveDetailID FROM GoodsMoveDetail WHERE MoveID = ?) FROM GoodsStockDetail WHERE DetailID = ?",
          {roomB, move, move, lot});
  db.Exec("UPDATE GoodsStockDetail SET RetainAmount = 3 WHERE DetailID = ?", {lot});
  // Initial stock records 1 and 3 exist, 2 was deleted and 5 never existed.
  for (int i = 0; i < 3; ++i)
    db.Exec("INSERT INTO StockInit (InitDate, GoodsID, StorageID, Amount, Price, IsImport) VALUES ('2024-01-01', ?, ?, 1, 1, 1)",
            {other, roomB});
  db.Exec("DELETE FROM StockInit WHERE InitID = 2");
  for (const int init : {1, 2, 3, 5}) fx.AddLot(other, roomB, init == 2 ? 6 : 1, 1, 1, "2024-02-01", -init);
  fx.AddStockRow(other, roomB, 7, 1);
  fx.AddStockRow(goods, roomA, 5, 10);
  const qint64 unrelated = fx.AddReceivedLot(other, roomA, 1, 1, "2024-03-01");
  db.Exec("DELETE FROM StockDetail WHERE StockBillID = ?", {bill});
  db.Exec("DELETE FROM StockBill WHERE StockBillID = ?", {bill});
  SignalCounter changed(db.Module()->Changes(), &TChangeNotifier::StockChanged);

  Engine().RecalcStock(other, roomA);

  EXPECT_EQ(db.Scalar("SELECT group_concat(StockBillID) FROM GoodsStockDetail WHERE GoodsID = ? AND StorageID = ?",
                      {other, roomB}).toString(),
            QStringLiteral("-1,-3"));
  EXPECT_EQ(fx.StockRowAmount(other, roomB).toDouble(), 2);
  // The moved lot is gone; room A is rebuilt: the transfer out of it now leaves a lot of its own.
  EXPECT_EQ(fx.OnHand(goods, roomA), -2);
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), -2);
  EXPECT_EQ(fx.Retains(goods, roomB), std::vector<double>{2});
  EXPECT_EQ(fx.Retains(other, roomA), std::vector<double>{1});
  EXPECT_EQ(fx.Lots(other, roomA)[0].id, unrelated);
  EXPECT_EQ(changed.count(), 1);
}

// A batch line lowers its batch's lot in its own room only (a quote in the batch number is just a
// character); without such a lot it is consumed first in, first out.
TEST_F(Recalc, BatchLinesStayInTheirRoom) {
  const qint64 batchLot = fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01");
  fx.AddReceivedLot(goods, roomA, 5, 20, "2024-03-02");
  db.Exec("UPDATE GoodsStockDetail SET BatchNo = ? WHERE DetailID = ?", {"o'brien-1", batchLot});
  const qint64 elsewhere = fx.AddReceivedLot(goods, roomB, 5, 10, "2024-02-01");
  db.Exec("UPDATE GoodsStockDetail SET BatchNo = ? WHERE DetailID = ?", {"O'BRIEN-1", elsewhere});
  const qint64 batchSale = Sale("2024-03-03", roomA, 2);
  db.Exec("UPDATE ShipmentDetail SET BatchNo = ? WHERE ShipmentBillID = ?", {"O'Brien-1", batchSale});
  const qint64 lostBatch = Sale("2024-03-04", roomB, 1);
  db.Exec("UPDATE ShipmentDetail SET BatchNo = 'none' WHERE ShipmentBillID = ?", {lostBatch});

  for (int run = 0; run < 2; ++run) {
    Pair(roomA);
    Pair(roomB);
  }
  EXPECT_EQ(fx.Retains(goods, roomA), (std::vector<double>{3, 5}));
  EXPECT_TRUE(fx.LineCosts(batchSale).front().isNull());
  EXPECT_EQ(fx.Retains(goods, roomB), std::vector<double>{4});
  EXPECT_EQ(fx.LineCosts(lostBatch).front().toDouble(), 10);
}

// A full rebuild over every room, run twice in a row: the second run changes nothing.
TEST_F(Recalc, AFullRebuildTwiceChangesNothing) {
  const qint64 a1 = fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01");
  fx.AddReceivedLot(goods, roomA, 3, 12, "2024-03-02");
  const qint64 b1 = fx.AddReceivedLot(goods, roomB, 2, 9, "2024-03-01");
  fx.AddStockRow(goods, roomA, 0, 0);
  fx.AddStockRow(goods, roomB, 0, 0);
  Sale("2024-03-05", roomA, 6);
  Sale("2024-03-06", roomB, 5);
  const qint64 move = fx.AddMove("2024-03-04", roomA, roomB, 1);
  fx.AddMoveLine(move, a1, 1);
  const qint64 check = fx.AddCount("2024-03-07", roomB, 1);
  fx.AddCountLine(check, b1, goods, roomB, 2, 1);
  // The transfer's destination lot, stale: the rebuild sets it right.
  const qint64 moved = fx.AddLot(goods, roomB, 1, 0.5, 10, "2024-03-01", 0);
  db.Exec("UPDATE GoodsStockDetail SET StockBillID = (SELECT StockBillID FROM GoodsStockDetail WHERE DetailID = ?), "
          "SubDetailID = ?, MoveID = ?, MoveDetailID = (SELECT MoveDetailID FROM GoodsMoveDetail WHERE MoveID = ?) "
          "WHERE DetailID = ?",
          {a1, a1, move, move, moved});

  Engine().RecalcAllStock();
  const QString once = Dump();
  Engine().RecalcAllStock();
  EXPECT_EQ(Dump(), once);
  EXPECT_EQ(fx.OnHand(goods, roomA), 1);   // 8 received, 1 moved out, 6 sold
  EXPECT_EQ(fx.OnHand(goods, roomB), -3);  // 2 received, 1 moved in, 1 counted away, 5 sold
}

// RecalcStockAllStorages makes the missing stock rows and rebuilds every room of the goods.
TEST_F(Recalc, AllStoragesOfOneGoods) {
  fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01");
  fx.AddReceivedLot(goods, roomB, 2, 10, "2024-03-01");
  Sale("2024-03-05", roomB, 1);
  Engine().RecalcStockAllStorages(goods);
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), 5);
  EXPECT_EQ(fx.StockRowAmount(goods, roomB).toDouble(), 1);
  EXPECT_EQ(fx.Retains(goods, roomB), std::vector<double>{1});
}

// A rebuild of all stock, which reads the tables but the lots whole and sorts them itself, ends
// where the rebuild of every goods and room through its own statements ends: dates with a time, of
// another form or empty are ordered as the database orders them, batches, empty received or left
// quantities, lots without an origin, duplicate stock rows and lines without a cost included.
TEST_F(Recalc, AFullRebuildEqualsTheRebuildOfEveryPair) {
  const qint64 other = fx.AddGoods("砂");
  // Stored in another order than they are taken in.
  fx.AddReceivedLot(goods, roomA, 3, 12, "2024-3-2");
  const qint64 first = fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01 08:00:00");
  fx.AddReceivedLot(goods, roomA, 4, 11, "2024-03-02");
  fx.AddReceivedLot(goods, roomA, 2, 13, "2024-02-29");
  const qint64 undated = fx.AddLot(goods, roomA, 6, 6, 14, "2024-03-01", 0);
  db.Exec("UPDATE GoodsStockDetail SET AddDate = NULL, StockBillID = NULL WHERE DetailID = ?", {undated});
  const qint64 unknownLeft = fx.AddReceivedLot(goods, roomB, 7, 9, "2024-03-03");
  db.Exec("UPDATE GoodsStockDetail SET RetainAmount = NULL WHERE DetailID = ?", {unknownLeft});
  fx.AddLot(other, roomB, 0, 0, 0, "2024-03-04", 0);
  const qint64 batchLot = fx.AddReceivedLot(other, roomB, 8, 7, "2024-03-02");
  db.Exec("UPDATE GoodsStockDetail SET BatchNo = 'B-1' WHERE DetailID = ?", {batchLot});
  fx.AddReceivedLot(other, roomB, 5, 8, "2024-03-01");

  PostedSale("2024-03-05 10:00:00", {{goods, roomA, 5, 30}});
  const qint64 later = PostedSale("2024-03-06", {{goods, roomA, 0.5, 30}});
  PostedSale("2024-03-05", {{goods, roomA, 4, 30}, {goods, roomA, 1, 30}});
  const qint64 otherForm = PostedSale("2024-3-4", {{goods, roomA, 2, 30}, {goods, roomB, 3, 30}});
  const qint64 undatedSale = PostedSale("2024-03-05", {{goods, roomA, 3, 30}});
  db.Exec("UPDATE ShipmentBill SET ShipmentDate = NULL WHERE ShipmentBillID = ?", {undatedSale});
  fx.AddShipmentBill(shkSale, "2024-03-01", {{goods, roomA, 9, 30}});  // saved only
  const qint64 batchSale = PostedSale("2024-03-06", {{other, roomB, 2, 30}, {other, roomB, 4, 30}});
  db.Exec("UPDATE ShipmentDetail SET BatchNo = 'B-1' WHERE DetailID = (SELECT MIN(DetailID) FROM ShipmentDetail "
          "WHERE ShipmentBillID = ?)",
          {batchSale});
  db.Exec("UPDATE ShipmentDetail SET StockPrice = 4 WHERE StockPrice2 IS NULL AND GoodsID = ?", {other});
  const qint64 check = fx.AddCount("2024-03-07", roomA, 1);
  fx.AddCountLine(check, first, goods, roomA, 5, 4, 10);
  const qint64 move = fx.AddMove("2024-03-04", roomA, roomB, 1);
  fx.AddMoveLine(move, undated, 2);
  fx.AddStockRow(goods, roomA, 1, 1);
  fx.AddStockRow(goods, roomA, 2, 2);
  db.Exec("INSERT INTO GoodsStock (GoodsID, StorageID) VALUES (?, ?)", {other, roomB});

  QString whole;
  {
    TransactionGuard probe;
    Engine().RecalcAllStock();
    whole = Dump();
    probe.Rollback();
  }
  Engine().RecalcStockOfPairs(TStockEngine::GoodsRoomsOf(
      QStringLiteral("SELECT DISTINCT GoodsID, StorageID FROM GoodsStockDetail")));
  EXPECT_EQ(Dump(), whole);
  // Lots in order: the undated one, 2024-02-29, 2024-03-01 08:00:00, 2024-03-02, 2024-3-2; sales:
  // the undated one first, 2024-03-05, 2024-03-05 10:00:00, 2024-03-06, and 2024-3-4 last.
  EXPECT_EQ(fx.Retains(goods, roomA), (std::vector<double>{0, 0, 0, 0, 1.5}));
  EXPECT_EQ(fx.LineCosts(undatedSale).front().toDouble(), 14);
  EXPECT_EQ(fx.LineCosts(later).front().toDouble(), 11);
  EXPECT_EQ(fx.LineCosts(otherForm).front().toDouble(), 11.75);
}

// The rebuild of all stock sorts the lots itself where their keys allow it and else reads them in
// goods order; either way a room's lots are walked in the order the database gives them (a date
// stored as a blob after every text), as the rebuild of each goods and room walks them.
TEST_F(Recalc, AFullRebuildWalksLotsInTheDatabasesOrder) {
  struct Case {
    const char* name;
    qint64 goods, room, farGoods;
  };
  const Case cases[] = {
      {"sorted in memory", 7, 3, 0},
      {"negative keys", -7, -3, 0},
      {"goods too far apart to sort as one number", 7, 3, std::numeric_limits<qint64>::min() + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDatabase local;
    FixedClock fixed(Now);
    StockFixture f(local);
    const qint64 blobDated = f.AddReceivedLot(c.goods, c.room, 5, 10, "2024-03-01");
    local.Exec("UPDATE GoodsStockDetail SET AddDate = CAST('2024-01-01' AS BLOB) WHERE DetailID = ?", {blobDated});
    f.AddReceivedLot(c.goods, c.room, 3, 12, "2024-03-02");
    f.AddReceivedLot(c.goods, c.room, 4, 11, "2024-03-01");
    f.AddReceivedLot(c.goods + 1, c.room, 2, 9, "2024-03-01");
    if (c.farGoods) f.AddReceivedLot(c.farGoods, c.room, 1, 9, "2024-03-01");
    const qint64 sale = f.AddShipmentBill(shkSale, "2024-03-05", {{c.goods, c.room, 5, 30}});
    f.MarkShipmentBillPosted(sale);
    f.AddStockRow(c.goods, c.room, 0, 0);

    TStockEngine& engine = *local.Module()->StockEngine();
    QString whole;
    {
      TransactionGuard probe;
      engine.RecalcAllStock();
      whole = f.Dump(RebuildTables);
      probe.Rollback();
    }
    engine.RecalcStockOfPairs(
        TStockEngine::GoodsRoomsOf(QStringLiteral("SELECT DISTINCT GoodsID, StorageID FROM GoodsStockDetail")));
    EXPECT_EQ(f.Dump(RebuildTables), whole);
    // 4 at 11 and 1 at 12; the lot dated by a blob comes last.
    EXPECT_EQ(f.Retains(c.goods, c.room), (std::vector<double>{0, 2, 5}));
    EXPECT_EQ(f.LineCosts(sale).front().toDouble(), 11.2);
  }
}

}  // namespace
