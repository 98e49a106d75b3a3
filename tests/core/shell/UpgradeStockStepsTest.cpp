// The stock steps of the schema upgrade with the real stock engine, on databases reshaped in the
// test to an older version: the receipt kind and cost columns with their recalculation, the
// transfer-receipt repairs, and the stock history.

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/shell/DataModule.h"
#include "core/shell/SchemaUpgrade.h"
#include "core/stock/StockEngine.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

const QDateTime Now(QDate(2024, 5, 6), QTime(9, 30));

class UpgradeStockSteps : public ::testing::Test {
 protected:
  UpgradeStockSteps() {
    goods = fx.AddGoods("钢管");
    roomA = fx.AddRoom("一号库");
    roomB = fx.AddRoom("二号库");
  }
  ~UpgradeStockSteps() override { SetUpgradeStatementHook({}); }

  QString Column(const QString& sql, const QVariantList& values = {}) {
    QStringList out;
    QSqlQuery q = db.Exec(sql, values);
    while (q.next()) out << (q.value(0).isNull() ? QStringLiteral("null") : q.value(0).toString());
    return out.join(QLatin1Char(','));
  }

  TestDatabase db;
  FixedClock clock{Now};
  MessageRecorder messages;
  StockFixture fx{db};
  qint64 goods = 0;
  qint64 roomA = 0;
  qint64 roomB = 0;
};

// A database from before the receipt kind and the cost columns: the lots get their kind, each
// pair keeps one stock row, and every pair is rebuilt, which writes the old lines' costs.
TEST_F(UpgradeStockSteps, ReceiptKindAndCostColumnsRebuildEveryPair) {
  db.Exec("ALTER TABLE GoodsStockDetail DROP COLUMN StockType");
  for (const char* column : {"StockPrice2", "StockPrice3", "StockPrice4", "StockPrice5"})
    db.Exec(QStringLiteral("ALTER TABLE ShipmentDetail DROP COLUMN %1").arg(QLatin1String(column)));
  const qint64 first = fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01");
  fx.AddReceivedLot(goods, roomA, 3, 12, "2024-03-02");
  db.Exec("INSERT INTO StockInit (InitDate, GoodsID, StorageID, Amount, Price, IsImport) VALUES ('2024-01-01', ?, ?, 4, 9, 1)",
          {goods, roomB});
  const qint64 init = db.Scalar("SELECT last_insert_rowid()").toLongLong();
  fx.AddLot(goods, roomB, 4, 4, 9, "2024-01-01", -init);
  const qint64 sale = fx.AddShipmentBill(2, "2024-03-05", {{goods, roomA, 6, 30}});
  fx.MarkShipmentBillPosted(sale);
  db.Exec("UPDATE GoodsStockDetail SET RetainAmount = 99 WHERE DetailID = ?", {first});  // stale
  for (int i = 0; i < 3; ++i) fx.AddStockRow(goods, roomA, 1, 1);

  ASSERT_TRUE(db.Module()->UpgradeDatabase());

  EXPECT_EQ(Column("SELECT StockType FROM GoodsStockDetail ORDER BY DetailID"), QStringLiteral("1,1,2"));
  EXPECT_EQ(Column("SELECT Amount FROM GoodsStock ORDER BY GoodsStockID"), QStringLiteral("2,4"));
  EXPECT_EQ(fx.Retains(goods, roomA), (std::vector<double>{0, 2}));
  EXPECT_EQ(fx.Retains(goods, roomB), std::vector<double>{4});
  ASSERT_EQ(fx.LineCosts(sale).size(), 1u);
  EXPECT_NEAR(fx.LineCosts(sale).front().toDouble(), 10.3333, 1e-9);

  // Up to date: a second connect changes nothing.
  const QString before = fx.Dump({"GoodsStockDetail", "GoodsStock", "ShipmentDetail"});
  ASSERT_TRUE(db.Module()->UpgradeDatabase());
  EXPECT_EQ(fx.Dump({"GoodsStockDetail", "GoodsStock", "ShipmentDetail"}), before);
}

// Executed transfers whose destination lots are missing get them once, with the line's keys, so
// the stock moved is neither lost nor doubled; the source room counts the transfer once.
TEST_F(UpgradeStockSteps, TransferReceiptsAreMadeOnce) {
  db.Exec("DELETE FROM DBUpdateLog WHERE LogCode = '2012121601'");
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 10, 10, "2024-03-01");
  const qint64 move = fx.AddMove("2024-03-02", roomA, roomB, 1);
  const qint64 line1 = fx.AddMoveLine(move, lot, 2);
  const qint64 line2 = fx.AddMoveLine(move, lot, 3);
  // An old transfer line that recorded nothing of its lot.
  db.Exec("UPDATE GoodsMoveDetail SET StockBillID = NULL, StockDate = NULL, StockPrice = NULL WHERE MoveDetailID = ?",
          {line2});
  db.Exec("UPDATE GoodsStockDetail SET RetainAmount = 5 WHERE DetailID = ?", {lot});
  fx.AddStockRow(goods, roomA, 5, 10);
  fx.AddStockRow(goods, roomB, 0, 0);

  ASSERT_TRUE(db.Module()->UpgradeDatabase());

  EXPECT_EQ(Column("SELECT MoveDetailID FROM GoodsStockDetail WHERE StorageID = ? ORDER BY MoveDetailID", {roomB}),
            QStringLiteral("%1,%2").arg(line1).arg(line2));
  EXPECT_EQ(fx.OnHand(goods, roomB), 5);
  EXPECT_EQ(fx.OnHand(goods, roomA), 5);
  EXPECT_EQ(fx.StockRowAmount(goods, roomB).toDouble(), 5);
  // Both destination lots keep the moved lot's origin, date and price.
  for (const TestLot& moved : fx.Lots(goods, roomB)) {
    EXPECT_EQ(moved.addDate, QStringLiteral("2024-03-01"));
    EXPECT_EQ(moved.price, 10);
    EXPECT_GT(moved.stockBillId, 0);
  }
  EXPECT_EQ(Column("SELECT count(*) FROM DBUpdateLog WHERE LogCode = '2012121601'"), QStringLiteral("1"));

  const QString before = fx.Dump({"GoodsStockDetail", "GoodsStock"});
  ASSERT_TRUE(db.Module()->UpgradeDatabase());
  EXPECT_EQ(fx.Dump({"GoodsStockDetail", "GoodsStock"}), before);
}

// The history is filled from the documents in their posted state, in one transaction with the
// table: a failure while filling leaves no table, and the next connect makes it whole.
TEST_F(UpgradeStockSteps, StockHistoryFromThePostedDocuments) {
  db.Exec("DROP TABLE StockHistory");
  db.Exec("INSERT INTO StockInit (InitDate, GoodsID, StorageID, Amount, Price, UserID, IsImport) VALUES "
          "('2024-01-01', ?, ?, 4, 9, 7, 1), ('2024-01-02', ?, ?, 1, 1, 7, 0)",
          {goods, roomA, goods, roomA});
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 10, 10, "2024-03-01");
  fx.AddStockBill(1, "2024-03-01", {{goods, roomA, 1, 1}});  // saved only
  const qint64 sale = fx.AddShipmentBill(2, "2024-03-05", {{goods, roomA, 6, 30}});
  fx.MarkShipmentBillPosted(sale);
  db.Exec("UPDATE ShipmentDetail SET BatchNo = 'B-1' WHERE ShipmentBillID = ?", {sale});
  fx.AddShipmentBill(2, "2024-03-05", {{goods, roomA, 1, 30}});  // saved only
  fx.AddCountLine(fx.AddCount("2024-03-06", roomA, 1), lot, goods, roomA, 10, 7);
  fx.AddCountLine(fx.AddCount("2024-03-06", roomA, 0), lot, goods, roomA, 10, 1);
  const qint64 move = fx.AddMove("2024-03-07", roomA, roomB, 1);
  const qint64 moveLine = fx.AddMoveLine(move, lot, 2);
  fx.AddMoveLine(fx.AddMove("2024-03-07", roomA, roomB, 0), lot, 1);

  int inserts = 0;
  SetUpgradeStatementHook([&inserts](int step, const QString& sql) {
    if (step == 38 && sql.startsWith(QStringLiteral("INSERT INTO StockHistory")) && ++inserts == 3)
      throw DbError(QStringLiteral("disk I/O error"));
  });
  EXPECT_THROW(db.Module()->UpgradeDatabase(), DbError);
  EXPECT_FALSE(db.Scalar("SELECT 1 FROM sqlite_master WHERE name = 'StockHistory'").isValid());

  SetUpgradeStatementHook({});
  ASSERT_TRUE(db.Module()->UpgradeDatabase());
  EXPECT_EQ(Column("SELECT OperTypeID || ':' || PrikeyID || ':' || DetailID || ':' || StorageID || ':' || Amount || ':' || "
                   "OperDate || ':' || UserID || ':' || IFNULL(BatchNo, '') FROM StockHistory ORDER BY ID"),
            QStringLiteral("1:1:0:%1:4.0:2024-01-01:7:,11:%2:%3:%1:10.0:2024-03-01:1:,22:%4:%5:%1:6.0:2024-03-05:1:B-1,"
                           "51:%6:%7:%1:-3.0:2024-03-06:1:,61:%8:%9:%10:2.0:2024-03-07:1:,62:%8:%9:%1:2.0:2024-03-07:1:")
                .arg(roomA)
                .arg(db.Scalar("SELECT StockBillID FROM GoodsStockDetail WHERE DetailID = ?", {lot}).toLongLong())
                .arg(db.Scalar("SELECT StockDetailID FROM GoodsStockDetail WHERE DetailID = ?", {lot}).toLongLong())
                .arg(sale)
                .arg(db.Scalar("SELECT DetailID FROM ShipmentDetail WHERE ShipmentBillID = ?", {sale}).toLongLong())
                .arg(db.Scalar("SELECT CheckID FROM StockCheck WHERE IsUpdate = 1").toLongLong())
                .arg(lot)
                .arg(move)
                .arg(moveLine)
                .arg(roomB));
}

// A negative lot counted back to 0 and then used up by its sale holds nothing, yet the count
// points to it: the connect's clean-up must spare it, or the next rebuild moves the count to the
// receipt and the sale's cost changes.
TEST_F(UpgradeStockSteps, EmptyLotsThatAppliedCountsOrTransfersUseSurviveAConnect) {
  const qint64 negative = fx.AddLot(goods, roomA, 0, -2, 0, "2024-03-01", 0);
  const qint64 sale = fx.AddShipmentBill(2, "2024-03-01", {{goods, roomA, 2, 30}});
  fx.MarkShipmentBillPosted(sale);
  fx.AddCountLine(fx.AddCount("2024-03-02", roomA, 1), negative, goods, roomA, -2, 0);
  fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-03");
  db.Module()->StockEngine()->RecalcAllStock();
  ASSERT_EQ(fx.Retains(goods, roomA), (std::vector<double>{0, 5}));
  ASSERT_EQ(fx.LineCosts(sale), std::vector<QVariant>{0.0});
  const QString lotsSql = QStringLiteral("SELECT DetailID || ':' || RetainAmount FROM GoodsStockDetail ORDER BY DetailID");
  const QString before = Column(lotsSql);

  // Empty lots of roomB: one an executed transfer moved from, one only an unapplied count names.
  const qint64 moved = fx.AddLot(goods, roomB, 0, 0, 0, "2024-03-01", 0);
  fx.AddMoveLine(fx.AddMove("2024-03-04", roomB, roomA, 1), moved, 1);
  const qint64 loose = fx.AddLot(goods, roomB, 0, 0, 0, "2024-03-01", 0);
  fx.AddCountLine(fx.AddCount("2024-03-02", roomB, 0), loose, goods, roomB, 0, 0);
  ASSERT_TRUE(db.Module()->Connect());
  EXPECT_TRUE(db.Scalar("SELECT 1 FROM GoodsStockDetail WHERE DetailID = ?", {moved}).isValid());
  EXPECT_FALSE(db.Scalar("SELECT 1 FROM GoodsStockDetail WHERE DetailID = ?", {loose}).isValid());
  db.Exec("DELETE FROM GoodsMoveDetail");
  db.Exec("DELETE FROM GoodsStockDetail WHERE DetailID = ?", {moved});
  db.Exec("DELETE FROM StockCheckDetail WHERE DetailID = ?", {loose});

  // After the restart a full rebuild changes nothing.
  db.Module()->StockEngine()->RecalcAllStock();
  EXPECT_EQ(Column(lotsSql), before);
  EXPECT_EQ(fx.LineCosts(sale), std::vector<QVariant>{0.0});
}

// Quantities stored unrounded by earlier versions are rounded once to four decimals.
TEST_F(UpgradeStockSteps, StoredQuantitiesAreRoundedToFourDecimals) {
  const qint64 dust = fx.AddLot(goods, roomA, 0.3, 0.3 - 0.1 - 0.2, 10, "2024-03-01");
  const qint64 moved = fx.AddLot(goods, roomA, 1.2, 1.2 - 0.1, 10, "2024-03-02");
  fx.AddStockRow(goods, roomA, 0.1 + 0.2, 10);
  db.Exec("DELETE FROM DBUpdateLog WHERE LogCode = 'StockQuantities4'");
  ASSERT_TRUE(db.Module()->Connect());
  EXPECT_EQ(db.Scalar("SELECT RetainAmount FROM GoodsStockDetail WHERE DetailID = ?", {dust}).toDouble(), 0.0);
  EXPECT_EQ(db.Scalar("SELECT RetainAmount FROM GoodsStockDetail WHERE DetailID = ?", {moved}).toDouble(), 1.1);
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), 0.3);
}

}  // namespace
