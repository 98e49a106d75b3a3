/*
 * Checks two merges. MergeGoods folds a dropped goods into a kept one. MergeFixture gives the
 * dropped goods a row in every table GoodsMergeTables lists. The tests check that those rows all
 * move, that stock collapses to one row per room matching a full rebuild, that the dropped goods
 * is voided with one GoodsChanged signal, and that a failure or a refused pair writes nothing.
 * MergeGoodsType moves a type's children and goods under another type and deletes it, refusing
 * missing, equal and descendant targets, a cycle of parents included.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/base/CommandGuard.h"
#include "core/masterdata/GoodsMerge.h"
#include "core/stock/StockEngine.h"
#include "support/core/SignalCounter.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// Two goods of one kind entered twice, each with lots in room 1 and sales from there, and the
// dropped one with a row in every table the merge moves.
struct MergeFixture {
  // Members are built in declaration order, so db must come before stock, which is handed db, and
  // stock before the rooms and goods it adds.
  TestDatabase db;
  StockFixture stock{db};
  qint64 room1 = stock.AddRoom("一号库");
  qint64 room2 = stock.AddRoom("二号库");
  qint64 kept = stock.AddGoods("螺丝");
  qint64 dropped = stock.AddGoods("螺丝钉");
  qint64 other = stock.AddGoods("螺母");

  // Gives both goods stock in room 1, the dropped one a second room, and documents whose totals
  // the merge test traces.
  MergeFixture() {
    // Stock rows first, so that the kept goods' row of room 1 has the lower key.
    stock.AddStockRow(kept, room1, 99, 1);
    stock.AddStockRow(dropped, room1, 99, 1);
    // 10 and 20 are the received amounts that the room-1 total of 10 asserted after the merge
    // starts from.
    const qint64 keptLot = stock.AddReceivedLot(kept, room1, 10, 2, "2024-01-01");
    const qint64 droppedLot = stock.AddReceivedLot(dropped, room1, 20, 3, "2024-01-02");
    // The dropped goods' initial 5 in room 2 is what gives the kept goods a second room after the
    // merge.
    const qint64 init = stock.AddInitialStock(dropped, room2, 5, 4, "2024-01-01");
    stock.AddLot(dropped, room2, 5, 5, 4, "2024-01-01", -init);
    // Sales of 4 and 15 from room 1, one for each goods.
    stock.MarkShipmentBillPosted(stock.AddShipmentBill(2, "2024-02-01", {{kept, room1, 4, 9}}));
    stock.MarkShipmentBillPosted(stock.AddShipmentBill(2, "2024-02-02", {{dropped, room1, 15, 9}}));
    // The totals asserted after the merge need only this count's one short: 30 received less 19
    // sold less 1 is 10, and room 2 keeps its 5, so the second count and the move add rows without
    // moving those totals.
    const qint64 check = stock.AddCount("2024-03-01", room1, 1);
    stock.AddCountLine(check, keptLot, kept, room1, 10, 9);
    stock.AddCountLine(stock.AddCount("2024-03-02", room1, 0), droppedLot, dropped, room1, 20, 18);
    stock.AddMoveLine(stock.AddMove("2024-03-03", room1, room2, 0), droppedLot, 2);
    db.Exec("INSERT INTO ScoreHistory (GoodsID, CustomerID, Score, ChangeType) VALUES (?, 1, 10, 2)", {dropped});
    db.Exec("INSERT INTO TBGoodsPicture (GoodsID, Title, Picture) VALUES (?, 'a.jpg', X'FFD8')", {dropped});
    // Bare rows holding only a goods key, enough for each of these tables to have a row the merge
    // must move.
    for (const char* table : {"BackDetail", "GoodsCheckDetail", "GoodsTransterDetail"})
      db.Exec(QStringLiteral("INSERT INTO %1 (GoodsID) VALUES (?)").arg(table), {dropped});
    // Formula 1 belongs to the dropped goods, and formula 2, of the other goods, uses it as a
    // component, so both a formula head and a formula line point at the dropped goods.
    db.Exec("INSERT INTO ProduceFormula (FormulaID, GoodsID, Amount, FormulaName) VALUES (1, ?, 1, '螺丝配方'), "
            "(2, ?, 1, '螺母配方')",
            {dropped, other});
    db.Exec("INSERT INTO ProduceFormulaDetail (FormulaID, GoodsID, Amount) VALUES (2, ?, 3)", {dropped});
    // The stock as the postings left it, each goods on its own.
    db.Module()->StockEngine()->RecalcAllStock();
  }

  // The table name is spliced into the text and only the goods key is bound, so callers pass names
  // from GoodsMergeTables or literals.
  qint64 Rows(const QString& table, qint64 goods) const {
    return db.Scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE GoodsID = ?").arg(table), {goods}).toLongLong();
  }
  // The whole state compared before and after: every merged table plus the goods rows, which carry
  // IsValid, and the shipment lines.
  QString DumpAll() const {
    QStringList tables = GoodsMergeTables();
    tables << "GoodsInfo" << "ShipmentDetail";
    return stock.Dump(tables);
  }
};

}  // namespace

TEST(MergeGoods, MovesEveryRowAndLeavesOneRebuiltStockRowPerRoom) {
  MergeFixture f;
  QHash<QString, qint64> before;
  for (const QString& table : GoodsMergeTables()) {
    // Per table, the rows of both goods together, which the kept goods must hold alone afterwards.
    before[table] = f.Rows(table, f.kept) + f.Rows(table, f.dropped);
    EXPECT_GT(f.Rows(table, f.dropped), 0) << table.toStdString();  // the fixture covers every table
  }
  // Taken over both goods; the fixture added the kept goods' room-1 row first, so this is that
  // row's key.
  const qint64 lowestRoom1Row =
      f.db.Scalar("SELECT MIN(GoodsStockID) FROM GoodsStock WHERE StorageID = ? AND GoodsID IN (?, ?)",
                  {f.room1, f.kept, f.dropped})
          .toLongLong();
  SignalCounter goodsChanged(f.db.Module()->Changes(), &TChangeNotifier::GoodsChanged);

  MergeGoods(f.kept, f.dropped, *f.db.Module()->StockEngine());

  for (const QString& table : GoodsMergeTables()) {
    SCOPED_TRACE(table.toStdString());
    EXPECT_EQ(f.Rows(table, f.dropped), 0);
    // GoodsStock is left out because its rows are merged down to one per room, not added together.
    if (table != "GoodsStock") {
      EXPECT_EQ(f.Rows(table, f.kept), before[table]);
    }
  }
  // One row per room, the lowest key kept in room 1, each holding the sum of its lots.
  QSqlQuery rows = f.db.Exec("SELECT StorageID, count(*), MIN(GoodsStockID), SUM(Amount) FROM GoodsStock WHERE GoodsID = ? "
                             "GROUP BY StorageID ORDER BY StorageID",
                             {f.kept});
  int rooms = 0;
  while (rows.next()) {
    ++rooms;
    const qint64 room = rows.value(0).toLongLong();
    SCOPED_TRACE(room);
    EXPECT_EQ(rows.value(1).toInt(), 1);
    if (room == f.room1) {
      EXPECT_EQ(rows.value(2).toLongLong(), lowestRoom1Row);
    }
    EXPECT_DOUBLE_EQ(rows.value(3).toDouble(), f.stock.OnHand(f.kept, room));
  }
  EXPECT_EQ(rooms, 2);
  // 10 + 20 received, 4 + 15 sold, one short in the count; the initial 5 in room 2.
  EXPECT_DOUBLE_EQ(f.stock.OnHand(f.kept, f.room1), 10);
  EXPECT_DOUBLE_EQ(f.stock.OnHand(f.kept, f.room2), 5);
  // What a full rebuild makes of the merged documents.
  const QString merged = f.DumpAll();
  // Rebuilding everything from the documents must change nothing, so the stock the merge left
  // equals what the merged documents give.
  f.db.Module()->StockEngine()->RecalcAllStock();
  EXPECT_EQ(f.DumpAll(), merged);

  EXPECT_EQ(f.db.Scalar("SELECT IsValid FROM GoodsInfo WHERE GoodsID = ?", {f.dropped}).toInt(), 0);
  EXPECT_EQ(f.db.Scalar("SELECT IsValid FROM GoodsInfo WHERE GoodsID = ?", {f.kept}).toInt(), 1);
  // The merge announces itself once, not once per table.
  EXPECT_EQ(goodsChanged.count(), 1);
}

TEST(MergeGoods, AFailureHalfWayLeavesTheDatabaseAsItWas) {
  MergeFixture f;
  const QString dump = f.DumpAll();
  // With N tables the hook throws on the table at index N/2 - 1, after N/2 calls; for 10 tables,
  // on the fifth.
  const QString halfWay = GoodsMergeTables().at(GoodsMergeTables().size() / 2 - 1);
  QStringList moved;
  // The hook is called with each table's name as it is moved; the previous hook is kept to put
  // back.
  const GoodsMergeHook old = SetGoodsMergeHook([&](const QString& table) {
    moved << table;
    if (table == halfWay) throw VarloError("injected");
  });
  EXPECT_THROW(MergeGoods(f.kept, f.dropped, *f.db.Module()->StockEngine()), VarloError);
  // Put back at once, so later merges run without the throwing hook.
  SetGoodsMergeHook(old);
  EXPECT_EQ(moved.size(), GoodsMergeTables().size() / 2);
  // Every table moved before the throw is rolled back.
  EXPECT_EQ(f.DumpAll(), dump);
}

TEST(MergeGoods, RefusesOneGoodsTwiceAndGoodsThatAreGone) {
  MergeFixture f;
  const QString dump = f.DumpAll();
  TStockEngine& engine = *f.db.Module()->StockEngine();
  // The same goods on both sides, then 999, a key the fixture never made, on either side; each
  // refusal leaves the dump untouched.
  EXPECT_THROW(MergeGoods(f.kept, f.kept, engine), VarloError);
  EXPECT_THROW(MergeGoods(f.kept, 999, engine), VarloError);
  EXPECT_THROW(MergeGoods(999, f.dropped, engine), VarloError);
  EXPECT_EQ(f.DumpAll(), dump);
}

namespace {

// 1 食品 > 2 水果 > 4 苹果 > 6 红苹果; 1 > 3 饮料; 5 日用. Type 2 holds a valid and a voided goods.
void FillTypes(const TestDatabase& db) {
  db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES "
          "(1, '食品', 0, 1), (2, '水果', 1, 2), (3, '饮料', 1, 3), (4, '苹果', 2, 7), (5, '日用', 0, 5), (6, '红苹果', 4, 6)");
  db.Exec("INSERT INTO GoodsInfo (GoodsName, GoodsTypeID, IsValid) VALUES "
          "('香蕉', 2, 1), ('旧香蕉', 2, 0), ('橙汁', 3, 1), ('富士', 4, 1)");
}

QString TypeDump(const StockFixture& stock) { return stock.Dump({"GoodsType", "GoodsInfo"}); }

}  // namespace

TEST(MergeGoodsType, MovesChildrenAndEveryGoodsThenDeletesTheSource) {
  TestDatabase db;
  FillTypes(db);
  SignalCounter goodsChanged(db.Module()->Changes(), &TChangeNotifier::GoodsChanged);
  // An empty refusal text means the check lets 2 into 5 pass.
  EXPECT_EQ(RefusalText([] { CheckGoodsTypeMerge(2, 5); }), "");
  MergeGoodsType(2, 5);
  // Six types less the source.
  EXPECT_EQ(db.Count("GoodsType"), 5);
  EXPECT_FALSE(db.Scalar("SELECT 1 FROM GoodsType WHERE GoodsTypeID = 2").isValid());
  QSqlQuery child = db.Exec("SELECT ParentGoodsTypeID, SortNum FROM GoodsType WHERE GoodsTypeID = 4");
  ASSERT_TRUE(child.next());
  // Type 4, the source's child, now hangs under the target and keeps its own SortNum of 7.
  EXPECT_EQ(child.value(0).toInt(), 5);
  EXPECT_EQ(child.value(1).toInt(), 7);
  // Only direct children move; the grandchild 6 stays under 4.
  EXPECT_EQ(db.Scalar("SELECT ParentGoodsTypeID FROM GoodsType WHERE GoodsTypeID = 6").toInt(), 4);
  // Both goods of type 2, the voided one too, moved to type 5.
  EXPECT_EQ(db.Scalar("SELECT group_concat(GoodsName) FROM (SELECT GoodsName FROM GoodsInfo WHERE GoodsTypeID = 5 "
                      "ORDER BY GoodsID)")
                .toString(),
            "香蕉,旧香蕉");
  EXPECT_EQ(goodsChanged.count(), 1);

  // Into its own parent: the children move up a level.
  MergeGoodsType(4, 5);
  EXPECT_EQ(db.Scalar("SELECT ParentGoodsTypeID FROM GoodsType WHERE GoodsTypeID = 6").toInt(), 5);
}

TEST(MergeGoodsType, RefusesMissingEqualAndLowerChoicesWithoutWriting) {
  TestDatabase db;
  FillTypes(db);
  StockFixture stock(db);
  // A cycle of parents the tree shows at the top level: 8 is under 7 and 7 under 8.
  db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES "
          "(7, '甲', 8, 8), (8, '乙', 7, 9)");
  const QString dump = TypeDump(stock);
  struct Case {
    int source;
    int target;
    const char* refusal;
  };
  // 0 and 99 name no type; 4 and 6 lie under 2, and 6 under 1; 7 into 8 must be refused as a
  // descendant although the parents of 7 and 8 loop.
  const Case cases[] = {
      {0, 5, NoMergeSourceMessage},   {99, 5, NoMergeSourceMessage}, {2, 0, NoMergeTargetMessage},
      {2, 99, NoMergeTargetMessage},  {2, 2, SameMergeTypesMessage}, {2, 4, MergeIntoSubTypeMessage},
      {2, 6, MergeIntoSubTypeMessage}, {1, 6, MergeIntoSubTypeMessage}, {7, 8, MergeIntoSubTypeMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 into %2").arg(c.source).arg(c.target).toStdString());
    // The check and the merge itself refuse with the same text, and the dump compared after each
    // case proves neither wrote.
    EXPECT_EQ(RefusalText([&] { CheckGoodsTypeMerge(c.source, c.target); }), QString::fromUtf8(c.refusal));
    try {
      MergeGoodsType(c.source, c.target);
      ADD_FAILURE() << "merged";
    } catch (const VarloError& error) {
      EXPECT_EQ(error.Message(), QString::fromUtf8(c.refusal));
    }
    EXPECT_EQ(TypeDump(stock), dump);
  }
}
