// Applying stock counts, executing transfers, and making the missing stock rows.

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/shell/DataModule.h"
#include "core/stock/StockEngine.h"
#include "support/core/SignalCounter.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// Each test gets a fresh database with one goods and two rooms. The helpers write count and
// transfer documents straight into the tables.
class CountAndTransfer : public ::testing::Test {
 protected:
  CountAndTransfer() {
    goods = fx.AddGoods("油漆");
    roomA = fx.AddRoom("一号库");
    roomB = fx.AddRoom("二号库");
  }

  TStockEngine& Engine() { return *db.Module()->StockEngine(); }

  // isUpdate 1 marks a count as already applied to stock. The value returned is the new row's key,
  // read with last_insert_rowid.
  qint64 AddCount(qint64 storageId, int isUpdate = 0) {
    db.Exec("INSERT INTO StockCheck (CheckCode, CheckDate, StorageID, IsUpdate) VALUES ('PD-20240305-000001', "
            "'2024-03-05', ?, ?)",
            {storageId, isUpdate});
    return db.Scalar("SELECT last_insert_rowid()").toLongLong();
  }
  // counted is a QVariant so a line can store NULL for a quantity never counted. Every line's
  // Price is 10.
  void AddCountLine(qint64 check, qint64 lot, qint64 room, double book, const QVariant& counted) {
    db.Exec("INSERT INTO StockCheckDetail (CheckID, DetailID, GoodsID, StorageID, Amount, CheckAmount, Price) "
            "VALUES (?, ?, ?, ?, ?, ?, 10)",
            {check, lot, goods, room, book, counted});
  }
  // Every transfer runs from roomA to roomB.
  qint64 AddMove(int isExec = 0) {
    db.Exec("INSERT INTO GoodsMove (MoveCode, MoveDate, SourceStorageID, DestStorageID, IsExec) "
            "VALUES ('DB-20240305-000001', '2024-03-05', ?, ?, ?)",
            {roomA, roomB, isExec});
    return db.Scalar("SELECT last_insert_rowid()").toLongLong();
  }
  qint64 AddMoveLine(qint64 move, qint64 lot, double moveAmount, qint64 stockBillId, const QString& stockDate,
                     double stockPrice) {
    // The line's Amount is always 4, and stockPrice fills both Price and StockPrice.
    db.Exec("INSERT INTO GoodsMoveDetail (MoveID, DetailID, GoodsID, StorageID, Amount, MoveAmount, Price, "
            "StockBillID, StockDate, StockPrice) VALUES (?, ?, ?, ?, 4, ?, ?, ?, ?, ?)",
            {move, lot, goods, roomA, moveAmount, stockPrice, stockBillId, stockDate, stockPrice});
    return db.Scalar("SELECT last_insert_rowid()").toLongLong();
  }

  TestDatabase db;
  MessageRecorder messages;
  StockFixture fx{db};
  qint64 goods = 0;
  qint64 roomA = 0;
  qint64 roomB = 0;
};

// Each line sets its lot to what was counted and moves its own room's row by the difference.
TEST_F(CountAndTransfer, ACountOverSeveralRoomsSetsEachLotAndRow) {
  const qint64 lotA = fx.AddLot(goods, roomA, 10, 10, 10, "2024-03-01");
  const qint64 lotB = fx.AddLot(goods, roomB, 4, 4, 10, "2024-03-01");
  fx.AddStockRow(goods, roomA, 10, 10);
  fx.AddStockRow(goods, roomB, 4, 10);
  // The header room -99 matches no room, so only each line's own room can steer the update.
  const qint64 check = AddCount(-99);
  AddCountLine(check, lotA, roomA, 10, 7);
  AddCountLine(check, lotB, roomB, 4, 4.5);
  // Counts the StockChanged signals sent while the count is applied.
  SignalCounter changed(db.Module()->Changes(), &TChangeNotifier::StockChanged);

  EXPECT_NO_THROW(Engine().PostStockCheck(check));

  // Each lot takes the counted amount. Each stock row moves by the difference: roomA goes 10 - 3 =
  // 7 and roomB goes 4 + 0.5 = 4.5.
  EXPECT_EQ(fx.Retains(goods, roomA), std::vector<double>{7});
  EXPECT_EQ(fx.Retains(goods, roomB), std::vector<double>{4.5});
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), 7);
  EXPECT_EQ(fx.StockRowAmount(goods, roomB).toDouble(), 4.5);
  // One signal for the whole count, not one per line.
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(CountAndTransfer, ACountIsAppliedOnceAndNeedsEveryCountedQuantity) {
  const qint64 lot = fx.AddLot(goods, roomA, 10, 10, 10, "2024-03-01");
  const qint64 applied = AddCount(roomA, 1);
  AddCountLine(applied, lot, roomA, 10, 7);
  const qint64 uncounted = AddCount(roomA);
  AddCountLine(uncounted, lot, roomA, 10, 8);
  AddCountLine(uncounted, lot, roomA, 10, QVariant());
  const QString before = fx.Dump({"GoodsStockDetail", "GoodsStock"});

  EXPECT_THROW(
      try { Engine().PostStockCheck(applied); } catch (const VarloError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("该盘点单已经更新库存,不能重复更新!"));
        throw;
      },
      VarloError);
  EXPECT_THROW(
      try { Engine().PostStockCheck(uncounted); } catch (const VarloError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("盘点单第2行没有盘点数量,无法更新库存!"));
        throw;
      },
      VarloError);
  // The dump taken before both refusals shows that neither wrote anything.
  EXPECT_EQ(fx.Dump({"GoodsStockDetail", "GoodsStock"}), before);
}

// A line whose lot is gone would move the stock row while no lot changes: the count is refused whole.
TEST_F(CountAndTransfer, ACountNamingAVanishedLotIsRefusedWhole) {
  const qint64 lot = fx.AddLot(goods, roomA, 10, 10, 10, "2024-03-01");
  fx.AddStockRow(goods, roomA, 10, 10);
  const qint64 check = AddCount(roomA);
  AddCountLine(check, lot, roomA, 10, 7);
  // Lot 9999 does not exist.
  AddCountLine(check, 9999, roomA, 3, 1);
  const QString before = fx.Dump({"GoodsStockDetail", "GoodsStock"});

  EXPECT_THROW(
      try { Engine().PostStockCheck(check); } catch (const VarloError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("盘点的库存记录已不存在,不能更新库存!"));
        throw;
      },
      VarloError);
  // Lot A's valid line was not applied either, so the check is made before any line is applied.
  EXPECT_EQ(fx.Dump({"GoodsStockDetail", "GoodsStock"}), before);
}

TEST_F(CountAndTransfer, ATransferMovesPartOfALotIntoANewLotOfTheDestination) {
  const qint64 lot = fx.AddLot(goods, roomA, 4, 4, 10, "2024-02-20", 31);
  // These columns are set only to show they are copied into the new lot.
  db.Exec("UPDATE GoodsStockDetail SET BatchNo = 'B-7', StockType = 1, StockDetailID = 55, ProduceDate = '2024-01-02' "
          "WHERE DetailID = ?",
          {lot});
  const qint64 move = AddMove();
  const qint64 line = AddMoveLine(move, lot, 2.5, 31, "2024-02-20", 10);
  SignalCounter changed(db.Module()->Changes(), &TChangeNotifier::StockChanged);

  EXPECT_NO_THROW(Engine().PostGoodsMove(move));

  // The source lot keeps 4 - 2.5 = 1.5.
  EXPECT_EQ(fx.Retains(goods, roomA), std::vector<double>{1.5});
  QSqlQuery dest = db.Exec(
      "SELECT Amount, RetainAmount, Price, AddDate, StockBillID, SubDetailID, MoveID, MoveDetailID, BatchNo, StockType, "
      "StockDetailID, ProduceDate FROM GoodsStockDetail WHERE StorageID = ?",
      {roomB});
  ASSERT_TRUE(dest.next());
  // The new lot starts with 2.5 both booked and left, at the source's price, date and stock bill.
  // SubDetailID points back at the source lot, and MoveID and MoveDetailID point at the transfer
  // and its line.
  EXPECT_EQ(dest.value(0).toDouble(), 2.5);
  EXPECT_EQ(dest.value(1).toDouble(), 2.5);
  EXPECT_EQ(dest.value(2).toDouble(), 10);
  EXPECT_EQ(dest.value(3).toString(), "2024-02-20");
  EXPECT_EQ(dest.value(4).toLongLong(), 31);
  EXPECT_EQ(dest.value(5).toLongLong(), lot);
  EXPECT_EQ(dest.value(6).toLongLong(), move);
  EXPECT_EQ(dest.value(7).toLongLong(), line);
  EXPECT_EQ(dest.value(8).toString(), "B-7");
  EXPECT_EQ(dest.value(9).toInt(), 1);
  EXPECT_EQ(dest.value(10).toLongLong(), 55);
  EXPECT_EQ(dest.value(11).toString(), "2024-01-02");
  // Exactly one lot was made in roomB.
  EXPECT_FALSE(dest.next());
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(CountAndTransfer, ATransferIsRefusedWholeWhenALineFindsNoLotOrItRanAlready) {
  const qint64 lot = fx.AddLot(goods, roomA, 4, 4, 10, "2024-02-20");
  const qint64 move = AddMove();
  AddMoveLine(move, lot, 1, 1, "2024-02-20", 10);
  const qint64 nowhere = fx.AddGoods("没有库存的商品");
  // This line names lot 9999 and has no room or amount. It comes after a valid line.
  db.Exec("INSERT INTO GoodsMoveDetail (MoveID, DetailID, GoodsID, MoveAmount) VALUES (?, 9999, ?, 1)",
          {move, nowhere});
  // IsExec 1 marks this transfer as already run, although its line is valid.
  const qint64 executed = AddMove(1);
  AddMoveLine(executed, lot, 1, 1, "2024-02-20", 10);
  const QString before = fx.Dump({"GoodsStockDetail", "GoodsStock"});

  EXPECT_THROW(
      try { Engine().PostGoodsMove(move); } catch (const VarloError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("调拨的库存记录已不存在,不能执行!"));
        throw;
      },
      VarloError);
  EXPECT_THROW(Engine().PostGoodsMove(executed), VarloError);
  // Unchanged tables show that the valid first line of the refused transfer moved nothing.
  EXPECT_EQ(fx.Dump({"GoodsStockDetail", "GoodsStock"}), before);
}

TEST_F(CountAndTransfer, MissingStockRowsAreMadeForRoomsWithLots) {
  const qint64 roomC = fx.AddRoom("三号库");
  fx.AddLot(goods, roomA, 1, 1, 1, "2024-03-01");
  fx.AddLot(goods, roomA, 1, 1, 1, "2024-03-02");
  fx.AddLot(goods, roomB, 1, 1, 1, "2024-03-01");
  fx.AddStockRow(goods, roomB, 6, 2);
  const qint64 other = fx.AddGoods("别的");
  fx.AddLot(other, roomC, 1, 1, 1, "2024-03-01");

  Engine().EnsureGoodsStockRows(goods);
  // The second call adds nothing, so running it again is harmless.
  Engine().EnsureGoodsStockRows(goods);

  EXPECT_EQ(fx.StockRowCount(goods), 2);
  // The row made for roomA has a NULL amount rather than the sum of its lots.
  EXPECT_TRUE(fx.StockRowAmount(goods, roomA).isNull());
  // RoomB's existing row keeps 6, even though its lots add up to 1.
  EXPECT_EQ(fx.StockRowAmount(goods, roomB).toDouble(), 6);
  // Only the goods named in the call get rows, so the other goods' lot in roomC gets none.
  EXPECT_EQ(fx.StockRowCount(other), 0);
}

}  // namespace
