// Counts, transfers and initial stock as whole actions: their saves, their postings with the state
// checks and the rebuilds, their take-backs, and the lot pickers' statements. After each posting a
// full rebuild of stock changes nothing.

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/base/Common.h"
#include "core/base/BillKinds.h"
#include "core/bills/BillService.h"
#include "core/controls/MemoryGridModel.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockDocuments.h"
#include "core/stock/StockEngine.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"

namespace {

const QStringList StockTables{"GoodsStockDetail", "GoodsStock"};

class StockDocuments : public ::testing::Test {
 protected:
  StockDocuments() {
    TestDatabase::SignIn(1, 0);
    goods = fx.AddGoods("油漆");
    roomA = fx.AddRoom("一号库");
    roomB = fx.AddRoom("二号库");
  }

  TStockEngine& Engine() { return *db.Module()->StockEngine(); }
  TStockDocuments Docs() { return TStockDocuments(Engine()); }

  // The stock rows and lots as the postings leave them.
  void Settle() {
    Engine().EnsureGoodsStockRows(goods);
    Engine().RecalcAllStock();
  }
  // A full rebuild of every goods and room changes nothing.
  void ExpectRebuildKeeps() {
    const QString before = fx.Dump(StockTables);
    Engine().RecalcAllStock();
    EXPECT_EQ(fx.Dump(StockTables), before);
  }

  // A count as the editor saves it: the header and lines picked from the lots.
  qint64 SaveCount(qint64 room, const QVector<qint64>& lots, const QList<double>& counted) {
    EditRecord header = NewStockCheckRecord(QStringLiteral("PD-20240305-000001"));
    header.SetValue(QStringLiteral("Title"), QStringLiteral("月末盘点"));
    header.SetValue(QStringLiteral("StorageID"), room);
    MemoryGridModel lines(StockCheckLineFields());
    MemoryGridModel picked(LotPickerFields());
    LoadPickerLots(StockCheckLotStatement(0, {}, {}, {}), picked);
    QList<int> rows;
    for (const qint64 lot : lots)
      for (int row = 0; row < picked.rowCount(); ++row)
        if (picked.Value(row, QStringLiteral("DetailID")).toLongLong() == lot) rows.append(row);
    for (const QVariantList& record : CheckLinesFromLots(picked, rows)) lines.AppendRecord(record);
    for (int row = 0; row < counted.size(); ++row) {
      lines.SetValue(row, lines.FieldIndex(QStringLiteral("CheckAmount")), counted[row]);
      UpdateCheckLineBalance(lines, row);
    }
    header.SetValue(QStringLiteral("Balance"), CheckBalanceOf(lines));
    SaveStockDocument(StockCheckKind(), header, lines);
    return header.Key();
  }
  qint64 Sale(qint64 room, double amount) {
    const qint64 bill = fx.AddShipmentBill(shkSale, "2024-03-06", {{goods, room, amount, 30}}, 0);
    EXPECT_NO_THROW(db.Module()->Bills()->PostStockOut(bill));
    return bill;
  }
  double Retain(qint64 lot) {
    return db.Scalar("SELECT RetainAmount FROM GoodsStockDetail WHERE DetailID = ?", {lot}).toDouble();
  }
  // A trigger that fails the statement it watches (a disk that fills up half-way).
  void FailOn(const QString& body) { db.Exec("CREATE TRIGGER FailHere " + body + " BEGIN SELECT RAISE(ABORT, 'disk full'); END"); }

  TestDatabase db;
  MessageRecorder messages;
  FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
  StockFixture fx{db};
  qint64 goods = 0;
  qint64 roomA = 0;
  qint64 roomB = 0;
};

// ---- Counts ----

TEST_F(StockDocuments, TheFirstSaveOfACountWritesHeaderAndLinesOnce) {
  const qint64 lot = fx.AddLot(goods, roomA, 3, 2.5, 8, "2024-03-01");
  EditRecord header = NewStockCheckRecord(QStringLiteral("PD-20240305-000001"));
  header.SetValue(QStringLiteral("Title"), QStringLiteral("盘点"));
  header.SetValue(QStringLiteral("StorageID"), roomA);
  MemoryGridModel lines(StockCheckLineFields());
  MemoryGridModel picked(LotPickerFields());
  LoadPickerLots(StockCheckLotStatement(roomA, {}, {}, {}), picked);
  for (const QVariantList& record : CheckLinesFromLots(picked, {0})) lines.AppendRecord(record);

  SaveStockDocument(StockCheckKind(), header, lines);
  header.SetValue(QStringLiteral("Remark"), QStringLiteral("再存一次"));
  SaveStockDocument(StockCheckKind(), header, lines);

  EXPECT_EQ(db.Scalar("SELECT count(*) FROM StockCheck").toInt(), 1);
  QSqlQuery line = db.Exec("SELECT CheckID, DetailID, Amount, CheckAmount, Price, AddDate FROM StockCheckDetail");
  ASSERT_TRUE(line.next());
  EXPECT_EQ(line.value(0).toLongLong(), header.Key());
  EXPECT_EQ(line.value(1).toLongLong(), lot);
  EXPECT_EQ(line.value(2).toDouble(), 2.5);
  EXPECT_EQ(line.value(3).toDouble(), 2.5);
  EXPECT_EQ(line.value(4).toDouble(), 8);
  EXPECT_EQ(line.value(5).toString(), "2024-03-05");
  EXPECT_FALSE(line.next());
  EXPECT_EQ(lines.Value(0, QStringLiteral("CheckDetailID")).toLongLong(),
            db.Scalar("SELECT CheckDetailID FROM StockCheckDetail").toLongLong());
  EXPECT_EQ(db.Scalar("SELECT Remark FROM StockCheck").toString(), "再存一次");
}

TEST_F(StockDocuments, ACountSetsTheLotToTheCountedQuantityWithItsRoundedGainOrLoss) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 2.5, 8.333, "2024-03-01");
  Settle();
  const qint64 check = SaveCount(roomA, {lot}, {2});

  ASSERT_NO_THROW(Docs().ApplyStockCheck(check));

  EXPECT_EQ(Retain(lot), 2);
  EXPECT_DOUBLE_EQ(db.Scalar("SELECT (CheckAmount - Amount) * Price FROM StockCheckDetail").toDouble(), -0.5 * 8.333);
  EXPECT_EQ(db.Scalar("SELECT Balance FROM StockCheck").toDouble(), -4.17);  // rounded to MoneyLength 2
  EXPECT_EQ(db.Scalar("SELECT IsUpdate FROM StockCheck").toInt(), 1);
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), 2);
  ExpectRebuildKeeps();
}

TEST_F(StockDocuments, ACountAtBookQuantitiesChangesNoStockButIsApplied) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 4, 5, "2024-03-01");
  Settle();
  const qint64 check = SaveCount(roomA, {lot}, {});
  const QString before = fx.Dump(StockTables);

  ASSERT_NO_THROW(Docs().ApplyStockCheck(check));

  EXPECT_EQ(fx.Dump(StockTables), before);
  EXPECT_EQ(db.Scalar("SELECT IsUpdate FROM StockCheck").toInt(), 1);
}

TEST_F(StockDocuments, ACountOverSeveralRoomsChangesEachLinesRoom) {
  const qint64 lotA = fx.AddReceivedLot(goods, roomA, 4, 5, "2024-03-01");
  const qint64 lotB = fx.AddReceivedLot(goods, roomB, 6, 5, "2024-03-01");
  Settle();
  const qint64 check = SaveCount(-99, {lotA, lotB}, {3, 7});

  ASSERT_NO_THROW(Docs().ApplyStockCheck(check));

  EXPECT_EQ(fx.Retains(goods, roomA), std::vector<double>{3});
  EXPECT_EQ(fx.Retains(goods, roomB), std::vector<double>{7});
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), 3);
  EXPECT_EQ(fx.StockRowAmount(goods, roomB).toDouble(), 7);
  ExpectRebuildKeeps();
}

TEST_F(StockDocuments, ACountIsRefusedAgainWithAVanishedLotAndAfterAFailure) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 4, 5, "2024-03-01");
  const qint64 other = fx.AddReceivedLot(goods, roomB, 4, 5, "2024-03-01");
  Settle();
  const qint64 applied = SaveCount(roomA, {lot}, {3});
  ASSERT_NO_THROW(Docs().ApplyStockCheck(applied));
  const qint64 vanished = SaveCount(-99, {lot, other}, {1, 1});
  db.Exec("UPDATE StockCheckDetail SET DetailID = 9999 WHERE CheckID = ? AND DetailID = ?", {vanished, other});
  const qint64 failing = SaveCount(-99, {lot, other}, {1, 1});
  FailOn("BEFORE UPDATE OF IsUpdate ON StockCheck");
  const QString before = fx.Dump({"GoodsStockDetail", "GoodsStock", "StockCheck"});
  messages.Clear();

  EXPECT_FALSE(RunGuarded([&] { Docs().ApplyStockCheck(applied); }));
  EXPECT_FALSE(RunGuarded([&] { Docs().ApplyStockCheck(vanished); }));
  EXPECT_FALSE(RunGuarded([&] { Docs().ApplyStockCheck(failing); }));

  EXPECT_EQ(fx.Dump({"GoodsStockDetail", "GoodsStock", "StockCheck"}), before);
  const QStringList errors = messages.Texts(MsgKind::Error);
  ASSERT_EQ(errors.size(), 3);
  EXPECT_EQ(errors[0], "更新库存失败!\n该盘点单已经更新库存,不能重复更新!");
  EXPECT_EQ(errors[1], "更新库存失败!\n盘点的库存记录已不存在,不能更新库存!");
  EXPECT_TRUE(errors[2].startsWith("更新库存失败!"));
}

TEST_F(StockDocuments, DeletingACountRemovesItsLinesAndLeavesStockAlone) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 4, 5, "2024-03-01");
  const qint64 open = SaveCount(roomA, {lot}, {1});
  const qint64 applied = SaveCount(roomA, {lot}, {3});
  ASSERT_NO_THROW(Docs().ApplyStockCheck(applied));
  const QString before = fx.Dump(StockTables);

  EXPECT_NO_THROW(Docs().DeleteStockCheck(open));
  EXPECT_FALSE(RunGuarded([&] { Docs().DeleteStockCheck(applied); }));

  EXPECT_EQ(db.Scalar("SELECT count(*) FROM StockCheckDetail WHERE CheckID = ?", {open}).toInt(), 0);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM StockCheck").toInt(), 1);
  EXPECT_EQ(fx.Dump(StockTables), before);
}

TEST_F(StockDocuments, StoredLinesOfAnAppliedCountTakeNoChange) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 4, 5, "2024-03-01");
  const qint64 check = SaveCount(roomA, {lot}, {3});
  const qint64 line = db.Scalar("SELECT CheckDetailID FROM StockCheckDetail").toLongLong();
  UpdateStockDocumentLine(StockCheckKind(), line, QStringLiteral("CheckAmount"), 2.5);
  EXPECT_EQ(db.Scalar("SELECT CheckAmount FROM StockCheckDetail").toDouble(), 2.5);
  ASSERT_NO_THROW(Docs().ApplyStockCheck(check));

  EXPECT_THROW(UpdateStockDocumentLine(StockCheckKind(), line, QStringLiteral("CheckAmount"), 1), VarloError);
  EXPECT_THROW(DeleteStockDocumentLine(StockCheckKind(), line), VarloError);
  EXPECT_THROW(UpdateStockDocumentLine(StockCheckKind(), line, QStringLiteral("Price"), 1), VarloError);
  EXPECT_EQ(db.Scalar("SELECT CheckAmount FROM StockCheckDetail").toDouble(), 2.5);
}

// ---- Lot pickers ----

TEST_F(StockDocuments, TheCountPickerListsEveryLotOfItsRoomsButThoseTheCountNames) {
  const qint64 quoted = fx.AddGoods("O'Neil 油漆");
  const qint64 a = fx.AddLot(goods, roomA, 4, 0, 5, "2024-03-01");
  const qint64 b = fx.AddLot(goods, roomA, 4, -1, 5, "2024-03-02");
  const qint64 c = fx.AddLot(quoted, roomB, 4, 4, 5, "2024-03-02");
  const auto listed = [&](const SqlStatement& statement) {
    MemoryGridModel lots(LotPickerFields());
    LoadPickerLots(statement, lots);
    QVector<qint64> ids;
    for (int row = 0; row < lots.rowCount(); ++row) ids.append(lots.Value(row, QStringLiteral("DetailID")).toLongLong());
    return ids;
  };

  EXPECT_EQ(listed(StockCheckLotStatement(roomA, {}, {}, {})), (QVector<qint64>{a, b}));
  EXPECT_EQ(listed(StockCheckLotStatement(0, {}, {}, {b})), (QVector<qint64>{a, c}));
  EXPECT_EQ(listed(StockCheckLotStatement(0, QStringLiteral("O'Neil"), {}, {})), (QVector<qint64>{c}));
  EXPECT_EQ(listed(StockCheckLotStatement(0, QStringLiteral("%"), {}, {})), QVector<qint64>{});
}

TEST_F(StockDocuments, TheTransferPickerListsTheSourceRoomsLotsWithSomethingLeft) {
  const qint64 quoted = fx.AddGoods("O'Neil 油漆");
  db.Exec("UPDATE GoodsInfo SET GoodCode = 'Q-1' WHERE GoodsID = ?", {quoted});
  fx.AddLot(goods, roomA, 4, 0, 5, "2024-03-01");
  const qint64 open = fx.AddLot(goods, roomA, 4, 2, 5, "2024-03-02");
  const qint64 named = fx.AddLot(quoted, roomA, 4, 1, 5, "2024-03-02");
  fx.AddLot(goods, roomB, 4, 4, 5, "2024-03-02");
  MemoryGridModel lots(LotPickerFields());

  LoadPickerLots(GoodsMoveLotStatement(roomA, {}), lots);
  ASSERT_EQ(lots.rowCount(), 2);
  EXPECT_EQ(lots.Value(0, QStringLiteral("DetailID")).toLongLong(), open);
  LoadPickerLots(GoodsMoveLotStatement(roomA, QStringLiteral("O'N")), lots);
  ASSERT_EQ(lots.rowCount(), 1);
  EXPECT_EQ(lots.Value(0, QStringLiteral("DetailID")).toLongLong(), named);
  LoadPickerLots(GoodsMoveLotStatement(roomA, QStringLiteral("q-1")), lots);
  EXPECT_EQ(lots.rowCount(), 1);

  const QList<QVariantList> lines = MoveLinesFromLots(lots, {0});
  const QStringList fields = GoodsMoveLineFields();
  EXPECT_EQ(lines[0][fields.indexOf("MoveAmount")].toDouble(), 1);
  EXPECT_EQ(lines[0][fields.indexOf("StockDate")].toString(), "2024-03-02");
  EXPECT_EQ(lines[0][fields.indexOf("StockPrice")].toDouble(), 5);
}

// ---- Transfers ----

class Transfers : public StockDocuments {
 protected:
  qint64 Transfer(qint64 lot, double amount) {
    const qint64 move = fx.AddMove("2024-03-05", roomA, roomB, 0);
    fx.AddMoveLine(move, lot, amount);
    return move;
  }
};

TEST_F(Transfers, ExecutingMovesPartOfALotAndRebuildsBothRooms) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 4, 10, "2024-02-20");
  Settle();
  const qint64 move = Transfer(lot, 2.5);

  ASSERT_NO_THROW(Docs().ExecuteGoodsMove(move));

  EXPECT_EQ(Retain(lot), 1.5);
  const std::vector<TestLot> dest = fx.Lots(goods, roomB);
  ASSERT_EQ(dest.size(), 1u);
  EXPECT_EQ(dest[0].retain, 2.5);
  EXPECT_EQ(dest[0].price, 10);
  EXPECT_EQ(dest[0].addDate, "2024-02-20");
  EXPECT_EQ(db.Scalar("SELECT IsExec FROM GoodsMove").toInt(), 1);
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), 1.5);
  EXPECT_EQ(fx.StockRowAmount(goods, roomB).toDouble(), 2.5);
  ExpectRebuildKeeps();
}

TEST_F(Transfers, AnOversizeMoveDrivesTheSourceNegative) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 4, 10, "2024-02-20");
  ASSERT_NO_THROW(Docs().ExecuteGoodsMove(Transfer(lot, 6)));
  EXPECT_EQ(fx.OnHand(goods, roomA), -2);
  EXPECT_EQ(fx.OnHand(goods, roomB), 6);
  ExpectRebuildKeeps();
}

TEST_F(Transfers, TakingBackKeepsASaleFromTheDestinationAsShortage) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 4, 10, "2024-02-20");
  Settle();
  const qint64 move = Transfer(lot, 3);
  ASSERT_NO_THROW(Docs().ExecuteGoodsMove(move));
  Sale(roomB, 2);
  ASSERT_EQ(fx.OnHand(goods, roomB), 1);

  ASSERT_NO_THROW(Docs().CancelGoodsMove(move));

  EXPECT_EQ(db.Scalar("SELECT IsExec FROM GoodsMove").toInt(), 0);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM GoodsStockDetail WHERE MoveID = ?", {move}).toInt(), 0);
  EXPECT_EQ(fx.OnHand(goods, roomA), 4);
  EXPECT_EQ(fx.OnHand(goods, roomB), -2);
  EXPECT_EQ(fx.StockRowAmount(goods, roomB).toDouble(), -2);
  ExpectRebuildKeeps();
}

TEST_F(Transfers, RefusalsChangeNothing) {
  const qint64 lot = fx.AddReceivedLot(goods, roomA, 4, 10, "2024-02-20");
  const qint64 other = fx.AddReceivedLot(goods, roomA, 4, 10, "2024-02-21");
  Settle();
  const qint64 executed = Transfer(lot, 1);
  ASSERT_NO_THROW(Docs().ExecuteGoodsMove(executed));
  const qint64 vanished = Transfer(other, 1);
  db.Exec("UPDATE GoodsMoveDetail SET DetailID = 9999 WHERE MoveID = ?", {vanished});
  const qint64 open = Transfer(other, 1);
  const QString before = fx.Dump({"GoodsStockDetail", "GoodsStock", "GoodsMove"});
  messages.Clear();

  EXPECT_FALSE(RunGuarded([&] { Docs().ExecuteGoodsMove(executed); }));
  EXPECT_FALSE(RunGuarded([&] { Docs().ExecuteGoodsMove(vanished); }));
  EXPECT_FALSE(RunGuarded([&] { Docs().CancelGoodsMove(open); }));
  TestDatabase::SignIn(2, 0);
  EXPECT_FALSE(RunGuarded([&] { Docs().CancelGoodsMove(executed); }));
  EXPECT_FALSE(RunGuarded([&] { Docs().DeleteGoodsMove(executed); }));

  EXPECT_EQ(fx.Dump({"GoodsStockDetail", "GoodsStock", "GoodsMove"}), before);
  EXPECT_EQ(messages.Texts(MsgKind::Error),
            (QStringList{"执行失败!\n该调拨单已经执行,不能重复执行!", "执行失败!\n调拨的库存记录已不存在,不能执行!",
                         "取消执行失败!\n该调拨单尚未执行,不能取消执行!", "取消执行失败!\n您没有取消执行的权限!",
                         "删除失败!\n该调拨单已经执行,不能删除!"}));
}

// ---- Initial stock ----

class InitialStock : public StockDocuments {
 protected:
  qint64 Record(double amount, double price, qint64 room = 0) {
    return fx.AddInitialStock(goods, room ? room : roomA, amount, price, "2024-03-01", 0);
  }
};

TEST_F(InitialStock, TwoPostingsAverageTheReceivedCost) {
  const qint64 first = Record(10, 5);
  const qint64 second = Record(10, 7);

  ASSERT_NO_THROW(Docs().PostStockInit(first));
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), 10);
  EXPECT_EQ(fx.StockRowPrice(goods, roomA).toDouble(), 5);
  const std::vector<TestLot> lots = fx.Lots(goods, roomA);
  ASSERT_EQ(lots.size(), 1u);
  EXPECT_EQ(lots[0].retain, 10);
  EXPECT_EQ(lots[0].stockBillId, -first);
  EXPECT_EQ(lots[0].addDate, "2024-03-05");
  ASSERT_NO_THROW(Docs().PostStockInit(second));

  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), 20);
  EXPECT_EQ(fx.StockRowPrice(goods, roomA).toDouble(), 6);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM StockInit WHERE IsImport = 1").toInt(), 2);
  ExpectRebuildKeeps();
}

// Received quantities that add up to nothing give no average (it reads 0, not a division by zero).
TEST_F(InitialStock, ReceivedQuantitiesSummingToNothingReadAsNoAverage) {
  fx.AddLot(goods, roomA, 3, 3, 9, "2024-03-01");
  fx.AddLot(goods, roomA, -3, 0, 9, "2024-03-01");
  fx.AddStockRow(goods, roomA, 0, 9);
  ASSERT_NO_THROW(Docs().PostStockInit(Record(4, 5)));
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), 4);
  EXPECT_EQ(fx.StockRowPrice(goods, roomA).toDouble(), 5);
}

TEST_F(InitialStock, PostedRecordsAreNeitherPostedAgainNorDeleted) {
  const qint64 posted = Record(10, 5);
  const qint64 open = Record(2, 5);
  ASSERT_NO_THROW(Docs().PostStockInit(posted));
  const QString before = fx.Dump(StockTables);

  EXPECT_FALSE(RunGuarded([&] { Docs().PostStockInit(posted); }));
  EXPECT_FALSE(RunGuarded([&] { Docs().DeleteStockInit(posted); }));
  EXPECT_NO_THROW(Docs().DeleteStockInit(open));

  EXPECT_EQ(fx.Dump(StockTables), before);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM StockInit").toInt(), 1);
}

TEST_F(InitialStock, TakingBackAfterASaleShowsTheShortage) {
  const qint64 record = Record(10, 5);
  ASSERT_NO_THROW(Docs().PostStockInit(record));
  Sale(roomA, 4);

  ASSERT_NO_THROW(Docs().CancelStockInit(record));

  EXPECT_EQ(db.Scalar("SELECT IsImport FROM StockInit").toInt(), 0);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM GoodsStockDetail WHERE StockBillID = ?", {-record}).toInt(), 0);
  EXPECT_EQ(fx.OnHand(goods, roomA), -4);
  EXPECT_EQ(fx.StockRowAmount(goods, roomA).toDouble(), -4);
  ExpectRebuildKeeps();
}

TEST_F(InitialStock, TakingBackIsRefusedAfterATransferAndForAnotherUser) {
  const qint64 record = Record(10, 5);
  ASSERT_NO_THROW(Docs().PostStockInit(record));
  const qint64 lot = db.Scalar("SELECT DetailID FROM GoodsStockDetail").toLongLong();
  const qint64 move = fx.AddMove("2024-03-05", roomA, roomB, 0);
  fx.AddMoveLine(move, lot, 3);
  ASSERT_NO_THROW(Docs().ExecuteGoodsMove(move));
  const QString before = fx.Dump({"GoodsStockDetail", "GoodsStock", "StockInit"});
  messages.Clear();

  EXPECT_FALSE(RunGuarded([&] { Docs().CancelStockInit(record); }));
  TestDatabase::SignIn(2, 0);
  EXPECT_FALSE(RunGuarded([&] { Docs().CancelStockInit(record); }));

  EXPECT_EQ(fx.Dump({"GoodsStockDetail", "GoodsStock", "StockInit"}), before);
  EXPECT_EQ(messages.Texts(MsgKind::Error),
            (QStringList{"取消更新失败!\n该记录的库存已被调拨,不能取消更新!", "取消更新失败!\n您没有取消更新的权限!"}));
}

TEST_F(InitialStock, AFailedPostingLeavesThatRecordUnpostedAndTheEarlierOnesPosted) {
  const qint64 first = Record(10, 5);
  const qint64 second = Record(3, 5, roomB);
  FailOn(QStringLiteral("BEFORE UPDATE OF IsImport ON StockInit WHEN NEW.InitID = %1").arg(second));

  EXPECT_NO_THROW(Docs().PostStockInit(first));
  EXPECT_FALSE(RunGuarded([&] { Docs().PostStockInit(second); }));

  EXPECT_EQ(db.Scalar("SELECT IFNULL(IsImport, 0) FROM StockInit WHERE InitID = ?", {second}).toInt(), 0);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM GoodsStockDetail WHERE StockBillID = ?", {-second}).toInt(), 0);
  EXPECT_EQ(fx.StockRowCount(goods), 1);
  EXPECT_EQ(db.Scalar("SELECT IsImport FROM StockInit WHERE InitID = ?", {first}).toInt(), 1);
}

}  // namespace
