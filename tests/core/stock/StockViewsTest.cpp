// The stock summary and lots statements (rooms, toggles, bound filters, calculated columns), the
// lots window's cleanups and the two recalculation commands.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "core/shell/DataModule.h"
#include "core/stock/StockEngine.h"
#include "core/stock/StockViews.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

using Row = QVariantMap;

// Tests the stock summary and lots statements, the lots cleanups and the two recalculation
// commands against a TestDatabase seeded through StockFixture. Rows runs a built statement with
// its value list and turns each result row into a map keyed by field name. Find picks a goods row
// out of that list, and the tests compare those maps with per-case expectations. The StockViews
// fixture creates one goods and two rooms before each test. It resets the global UserID and
// LoggedIn afterwards, because the recalculation tests set them.
std::vector<Row> Rows(const TStockViewStatement& statement) {
  std::vector<Row> rows;
  // The statement carries both its SQL and the values for its placeholders, and both go to ExecSql
  // together.
  QSqlQuery q = ExecSql(statement.sql, statement.values);
  while (q.next()) {
    Row row;
    const QSqlRecord record = q.record();
    // Keys are the column names the statement returns, so later lookups go by name rather than by
    // position; a repeated column name keeps only its last value.
    for (int i = 0; i < record.count(); ++i) row.insert(record.fieldName(i), q.value(i));
    rows.push_back(row);
  }
  return rows;
}

// Returns a pointer into rows, valid only while that vector lives; the first matching GoodsID
// wins, and nullptr means the goods is absent, which several cases assert on purpose.
const Row* Find(const std::vector<Row>& rows, qint64 goods) {
  for (const Row& row : rows)
    if (row.value("GoodsID").toLongLong() == goods) return &row;
  return nullptr;
}

class StockViews : public ::testing::Test {
 protected:
  // Each test starts with one goods and two rooms, and most cases stock that goods.
  StockViews() {
    goods = fx.AddGoods("油漆");
    roomA = fx.AddRoom("一号库");
    roomB = fx.AddRoom("二号库");
  }
  // UserID and LoggedIn are process globals the recalculation tests change, so they are cleared
  // here before the next test.
  ~StockViews() override {
    UserID = 0;
    LoggedIn = false;
  }
  // A negative lot: nothing received, oversold.
  qint64 NegativeLot(qint64 of, qint64 room, double retain) { return fx.AddLot(of, room, 0, retain, 0, "2024-03-02", 0); }

  // db is declared before fx, so it is constructed first; StockFixture receives it in its member
  // initializer.
  TestDatabase db;
  StockFixture fx{db};
  qint64 goods = 0;
  qint64 roomA = 0;
  qint64 roomB = 0;
};

TEST_F(StockViews, SummaryOverRoomsAndToggle) {
  fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01");
  fx.AddReceivedLot(goods, roomB, 2, 10, "2024-03-01");
  // Room B's lot is forced to -2 on hand, so the all-rooms total is 5 + (-2) = 3 and room B alone
  // reads -2.
  db.Exec("UPDATE GoodsStockDetail SET RetainAmount = -2 WHERE StorageID = ?", {roomB});
  const qint64 zero = fx.AddGoods("零库存");
  // Received 4 but nothing retained: an exact-zero line, listed only while showZero is true.
  fx.AddLot(zero, roomA, 4, 0, 3, "2024-03-01");
  const qint64 onlyNegative = fx.AddGoods("只有负批次");
  // A goods whose only lot is negative never appears, even with zero lines shown.
  NegativeLot(onlyNegative, roomA, -1);

  struct Case {
    const char* what;
    qint64 room;
    bool showZero;
    qint64 goods;
    bool listed;
    double amount;
  };
  // "Toggle down" means showZero true; with it up a negative amount still lists, and only an exact
  // zero is hidden.
  const Case cases[] = {
      {"all rooms", 0, true, goods, true, 3},
      {"room B, toggle down", roomB, true, goods, true, -2},
      {"room B, toggle up: negative stays", roomB, false, goods, true, -2},
      {"exact 0 listed with the toggle down", 0, true, zero, true, 0},
      {"exact 0 hidden with the toggle up", 0, false, zero, false, 0},
      {"only a negative lot: absent", 0, true, onlyNegative, false, 0},
  };
  for (const Case& c : cases) {
    TStockViewFilter filter;
    filter.storageId = c.room;
    filter.showZero = c.showZero;
    // The room name passed in is what every row's StorageName shows, even when all rooms are
    // summed.
    const std::vector<Row> rows = Rows(GoodsStockStatement(filter, QStringLiteral("二号库")));
    const Row* row = Find(rows, c.goods);
    // ASSERT ends the test at the first wrong presence, so no later line reads through a null row.
    ASSERT_EQ(row != nullptr, c.listed) << c.what;
    if (row) {
      EXPECT_DOUBLE_EQ(row->value("Amount").toDouble(), c.amount) << c.what;
      EXPECT_EQ(row->value("StorageName").toString(), QStringLiteral("二号库")) << c.what;
    }
  }
}

TEST_F(StockViews, SummaryCalculatedColumns) {
  struct Case {
    const char* what;
    QVariant spec, model, subUnitRate;
    double amount;
    double len, area;
    QVariant subUnitPrice;
  };
  // Len is spec x amount and Area is Len x model, and any spec or model that is not a plain number
  // reads 0 ("2.5m", "1.2.3"): 2.5 x 4 = 10, 10 x 3 = 30. SubUnitPrice is the lot price divided by
  // SubUnitRate (10 / 2 = 5) and is null when the rate is 0 or null.
  const Case cases[] = {
      {"spec 2.5 x 4 pieces", "2.5", "3", 2, 4, 10, 30, 5.0},
      {"sub-unit rate 0: no sub-unit price", "2.5", "x", 0, 4, 10, 0, QVariant()},
      {"non-numeric spec reads 0", "2.5m", "3", 5, 4, 0, 0, 2.0},
      {"empty spec reads 0", QVariant(), QVariant(), QVariant(), 4, 0, 0, QVariant()},
      {"two points read 0", "1.2.3", "", 1, 4, 0, 0, 10.0},
  };
  for (const Case& c : cases) {
    // Each case gets its own goods, named after the case, so rows from earlier cases do not
    // disturb Find.
    const qint64 g = fx.AddGoods(QString::fromUtf8(c.what));
    db.Exec("UPDATE GoodsInfo SET Spec = ?, Model = ?, SubUnitRate = ?, SalePrice = 15 WHERE GoodsID = ?",
            {c.spec, c.model, c.subUnitRate, g});
    // Received equals retained, so Amount is c.amount, TotalPrice is amount x cost 10 and
    // SaleTotalPrice is amount x the sale price 15 set above.
    fx.AddLot(g, roomA, c.amount, c.amount, 10, "2024-03-01");
    const std::vector<Row> rows = Rows(GoodsStockStatement({}));
    const Row* row = Find(rows, g);
    ASSERT_NE(row, nullptr) << c.what;
    EXPECT_DOUBLE_EQ(row->value("Len").toDouble(), c.len) << c.what;
    EXPECT_DOUBLE_EQ(row->value("Area").toDouble(), c.area) << c.what;
    EXPECT_EQ(row->value("SubUnitPrice").isNull(), c.subUnitPrice.isNull()) << c.what;
    if (!c.subUnitPrice.isNull()) {
      EXPECT_DOUBLE_EQ(row->value("SubUnitPrice").toDouble(), c.subUnitPrice.toDouble()) << c.what;
    }
    EXPECT_DOUBLE_EQ(row->value("TotalPrice").toDouble(), c.amount * 10) << c.what;
    EXPECT_DOUBLE_EQ(row->value("SaleTotalPrice").toDouble(), c.amount * 15) << c.what;
  }
}

TEST_F(StockViews, SummaryPriceIsReceivedWeighted) {
  // Price is weighted by received amount, not by what remains: the first lot, fully sold, still
  // counts 2 x 10, so Price is 13 while Amount is only the 5 retained.
  fx.AddLot(goods, roomA, 2, 0, 10, "2024-03-01");
  fx.AddLot(goods, roomA, 6, 5, 14, "2024-03-02");
  const std::vector<Row> rows = Rows(GoodsStockStatement({}));
  const Row* row = Find(rows, goods);
  ASSERT_NE(row, nullptr);
  EXPECT_DOUBLE_EQ(row->value("Amount").toDouble(), 5);
  EXPECT_DOUBLE_EQ(row->value("Price").toDouble(), 13);  // (2x10 + 6x14) / 8
}

TEST_F(StockViews, FiltersAreBoundAndFindQuotes) {
  const qint64 quoted = fx.AddGoods("O'Brien's 漆");
  // The code holds both LIKE wildcards, and the spec holds a single quote written with SQL's
  // doubled-quote escape, so the filters must match them as literal characters.
  db.Exec("UPDATE GoodsInfo SET GoodCode = 'A%_1', Spec = '10''' WHERE GoodsID = ?", {quoted});
  fx.AddLot(quoted, roomA, 1, 1, 1, "2024-03-01");
  fx.AddLot(goods, roomA, 1, 1, 1, "2024-03-01");
  struct Case {
    const char* what;
    QString name, code, spec;
    bool quotedListed, otherListed;
  };
  // Blank boxes are trimmed away and add no condition, so both goods list; in the last case no
  // name contains the text, so neither lists.
  const Case cases[] = {
      {"quote in the name", "O'Brien", "", "", true, false},
      {"blank boxes add nothing", "  ", " ", "", true, true},
      {"LIKE wildcards are literal", "", "%_", "", true, false},
      {"a wildcard alone matches nothing else", "", "_", "", true, false},
      {"quote in the 规格 (lots)", "", "", "10'", true, false},
      {"injection text is just text", "' OR 1=1 --", "", "", false, false},
  };
  for (const Case& c : cases) {
    TStockViewFilter filter;
    filter.goodsName = c.name;
    filter.goodCode = c.code;
    filter.spec = c.spec;
    const std::vector<Row> lots = Rows(StockLotsStatement(filter));
    EXPECT_EQ(Find(lots, quoted) != nullptr, c.quotedListed) << c.what;
    EXPECT_EQ(Find(lots, goods) != nullptr, c.otherListed) << c.what;
    // The summary is checked only for cases without a spec, and it must agree with the lots
    // statement on which goods are present.
    if (c.spec.isEmpty()) {
      const std::vector<Row> summary = Rows(GoodsStockStatement(filter));
      EXPECT_EQ(Find(summary, quoted) != nullptr, c.quotedListed) << c.what;
      EXPECT_EQ(Find(summary, goods) != nullptr, c.otherListed) << c.what;
    }
  }
}

TEST_F(StockViews, LotsShowTheirOrigin) {
  const qint64 received = fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01");
  // The expected origin of a received lot is the name of its stock bill's kind, looked up through
  // the bill.
  const QString kindName = db.Scalar("SELECT T.StockTypeName FROM GoodsStockDetail A JOIN StockBill B ON "
                                   "A.StockBillID = B.StockBillID JOIN StockType T ON B.StockTypeID = T.StockTypeID "
                                   "WHERE A.DetailID = ?",
                                   {received})
                               .toString();
  ASSERT_FALSE(kindName.isEmpty());
  // A transfer lot of the received lot keeps its bill; one of an initial-stock lot has none.
  const qint64 moved = fx.AddLot(goods, roomB, 2, 2, 10, "2024-03-02",
                                 db.Scalar("SELECT StockBillID FROM GoodsStockDetail WHERE DetailID = ?", {received})
                                     .toLongLong());
  // Bill 0 means no source bill; once MoveID is set below, this lot shows as a transfer-in.
  const qint64 movedInit = fx.AddLot(goods, roomB, 1, 1, 10, "2024-03-02", 0);
  // MoveID marks both lots as transfers; the one that keeps the received lot's bill still shows
  // that bill's kind.
  db.Exec("UPDATE GoodsStockDetail SET MoveID = 7 WHERE DetailID IN (?, ?)", {moved, movedInit});
  // A lot with no bill and no MoveID shows as initial stock.
  const qint64 negative = NegativeLot(goods, roomA, -2);
  const qint64 zero = fx.AddLot(goods, roomA, 3, 0, 10, "2024-03-03");

  struct Case {
    qint64 lot;
    QString origin;
  };
  const Case cases[] = {{received, kindName},
                        {moved, kindName},
                        {movedInit, QStringLiteral("调拨入库")},
                        {negative, QStringLiteral("初始化入库")}};
  auto lotRow = [](const std::vector<Row>& rows, qint64 lot) -> const Row* {
    for (const Row& row : rows)
      if (row.value("DetailID").toLongLong() == lot) return &row;
    return nullptr;
  };
  const std::vector<Row> rows = Rows(StockLotsStatement({}));
  for (const Case& c : cases) {
    const Row* row = lotRow(rows, c.lot);
    ASSERT_NE(row, nullptr) << c.lot;
    EXPECT_EQ(row->value("NewStockTypeName").toString(), c.origin) << c.lot;
  }
  // With the default filter a received-but-empty lot still lists; turning showZero off hides it.
  EXPECT_NE(lotRow(rows, zero), nullptr);
  TStockViewFilter up;
  up.showZero = false;
  const std::vector<Row> withoutZero = Rows(StockLotsStatement(up));
  EXPECT_EQ(lotRow(withoutZero, zero), nullptr);
  TStockViewFilter roomBOnly;
  roomBOnly.storageId = roomB;
  // Room B holds just the two transfer lots.
  EXPECT_EQ(Rows(StockLotsStatement(roomBOnly)).size(), 2u);
}

TEST_F(StockViews, CleanupKeepsNegativeLotsOfGoodsNamedByAStockOutLine) {
  const qint64 sold = fx.AddGoods("已出库");
  NegativeLot(goods, roomA, -1);
  NegativeLot(sold, roomA, -2);
  fx.AddReceivedLot(goods, roomA, 5, 1, "2024-03-01");
  // sold is named by a stock-out line, so its negative lot must survive the cleanup.
  fx.AddShipmentBill(1, "2024-03-02", {{sold, roomA, 2, 9}});
  // A stock-out line without goods must not stop the cleanup.
  const qint64 bill = fx.AddShipmentBill(1, "2024-03-02", {{goods, roomA, 1, 9}});
  // With GoodsID nulled, this line names no goods, so goods' negative lot is no longer kept by it.
  db.Exec("UPDATE ShipmentDetail SET GoodsID = NULL WHERE ShipmentBillID = ?", {bill});
  // A lot with no goods and no amount, added for DeleteEmptyLots to count as its one deletion.
  db.Exec("INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount) VALUES (NULL, 1, NULL)");

  EXPECT_EQ(DeleteEmptyLots(), 1);
  // Of the two negative lots only the one of goods is removed, leaving goods with just its
  // received lot.
  EXPECT_EQ(DeleteUnusedNegativeLots(*db.Module()->StockEngine()), 1);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM GoodsStockDetail WHERE GoodsID = ? AND StockBillID = 0", {goods}).toInt(), 0);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM GoodsStockDetail WHERE GoodsID = ? AND StockBillID = 0", {sold}).toInt(), 1);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM GoodsStockDetail WHERE GoodsID = ?", {goods}).toInt(), 1);
}

// Lines end in CRLF; the bool adds the name line on top, and an empty spec still keeps its label.
TEST(StockViewsText, ClipboardLines) {
  EXPECT_EQ(GoodsClipboardText("漆", "A1", "2.5", "M", true),
            QStringLiteral("商品名称：漆\r\n商品编码：A1\r\n商品规格：2.5\r\n商品型号：M\r\n"));
  EXPECT_EQ(GoodsClipboardText("漆", "A1", "", "M", false), QStringLiteral("商品编码：A1\r\n商品规格：\r\n商品型号：M\r\n"));
}

TEST_F(StockViews, RecalculationIsForUserOneOnly) {
  fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01");
  // A different user who is logged in and user 1 logged out are both refused, by the single-goods
  // and the all-goods command.
  for (auto [user, logged] : {std::pair{2, true}, std::pair{1, false}}) {
    UserID = user;
    LoggedIn = logged;
    EXPECT_THROW(RecalcGoodsStockCommand(*DM_Main->StockEngine(), goods), VarloError);
    EXPECT_THROW(RecalcEveryGoodsStockCommand(*DM_Main->StockEngine()), VarloError);
  }
}

TEST_F(StockViews, RecalculatingEveryGoodsRehomesAndEqualsAFullRebuild) {
  UserID = 1;
  LoggedIn = true;
  fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01");
  fx.MarkShipmentBillPosted(fx.AddShipmentBill(1, "2024-03-02", {{goods, roomA, 2, 9}}));
  const qint64 other = fx.AddGoods("无库房");
  fx.AddReceivedLot(other, roomB, 4, 3, "2024-03-01");
  // other loses its room in the lots and gets room 0 in its bill lines; the command must give both
  // a room again, and OnHand shows roomA.
  db.Exec("UPDATE GoodsStockDetail SET StorageID = NULL WHERE GoodsID = ?", {other});
  db.Exec("UPDATE StockDetail SET StorageID = 0 WHERE GoodsID = ?", {other});
  // A wrong retained amount for goods; the rebuild must bring it to 5 received - 2 shipped = 3.
  db.Exec("UPDATE GoodsStockDetail SET RetainAmount = 99 WHERE GoodsID = ?", {goods});

  // The expected state: re-homed by hand, then the engine's full rebuild, on a copy.
  const QStringList tables{"GoodsStock", "GoodsStockDetail", "StockDetail", "ShipmentDetail"};
  const QString before = fx.Dump(tables);
  RecalcEveryGoodsStockCommand(*DM_Main->StockEngine());
  const QString after = fx.Dump(tables);
  EXPECT_NE(before, after);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM GoodsStockDetail WHERE StorageID IS NULL OR StorageID = 0").toInt(), 0);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM StockDetail WHERE StorageID IS NULL OR StorageID = 0").toInt(), 0);
  EXPECT_DOUBLE_EQ(fx.OnHand(goods, roomA), 3);
  EXPECT_DOUBLE_EQ(fx.OnHand(other, roomA), 4);
  // Equal to the engine's own full rebuild: running it again changes nothing.
  {
    // RecalcAllStock runs inside a transaction committed here; if the dump is unchanged
    // afterwards, the command had already reached the full-rebuild state.
    TransactionGuard guard;
    DM_Main->StockEngine()->RecalcAllStock();
    guard.CommitOrThrow();
  }
  EXPECT_EQ(fx.Dump(tables), after);
}

TEST_F(StockViews, RecalculationFailingHalfWayChangesNothing) {
  UserID = 1;
  LoggedIn = true;
  fx.AddReceivedLot(goods, roomA, 5, 10, "2024-03-01");
  // Every lot loses its room and gets a wrong retained amount, so any partial run would show in
  // the dump.
  db.Exec("UPDATE GoodsStockDetail SET StorageID = NULL, RetainAmount = 99");
  const QStringList tables{"GoodsStock", "GoodsStockDetail", "StockDetail"};
  const QString before = fx.Dump(tables);
  // The hook throws partway through the all-goods command; the dump must equal the one taken
  // before, so the command's writes are undone as a whole.
  SetRecalcEveryGoodsHook([] { throw VarloError(QStringLiteral("断电")); });
  EXPECT_THROW(RecalcEveryGoodsStockCommand(*DM_Main->StockEngine()), VarloError);
  // Cleared so the single-goods command below, and later tests, run without the failure.
  SetRecalcEveryGoodsHook({});
  EXPECT_EQ(fx.Dump(tables), before);

  // With the room restored, the single-goods command rebuilds the retained 99 to the 5 received.
  db.Exec("UPDATE GoodsStockDetail SET StorageID = ?", {roomA});
  RecalcGoodsStockCommand(*DM_Main->StockEngine(), goods);
  EXPECT_DOUBLE_EQ(fx.OnHand(goods, roomA), 5);
}

}  // namespace
