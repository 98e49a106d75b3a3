// The in/out history of one goods: order within a day, running balance, what is left out,
// transfers over all rooms and per room, counts, the counterpart names and the status text.

#include <gtest/gtest.h>

#include "core/stock/GoodsStockChange.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// Each test gets a fresh database with one goods and two rooms. The helpers pull type names and
// balances out of BuildChangeList's rows.
class GoodsStockChange : public ::testing::Test {
 protected:
  GoodsStockChange() {
    goods = fx.AddGoods("油漆");
    roomA = fx.AddRoom("一号库");
    roomB = fx.AddRoom("二号库");
  }
  QStringList Types(const std::vector<TStockChangeEntry>& rows) {
    QStringList types;
    for (const TStockChangeEntry& row : rows) types << row.typeName;
    return types;
  }
  std::vector<double> Balances(const std::vector<TStockChangeEntry>& rows) {
    std::vector<double> balances;
    for (const TStockChangeEntry& row : rows) balances.push_back(row.retainAmount);
    return balances;
  }
  // Reads a kind's name from its lookup table, so the expected texts come from the database rather
  // than being written into the test.
  QString KindName(const char* table, const char* column, const char* key, int kind) {
    return db.Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, key), {kind}).toString();
  }

  TestDatabase db;
  StockFixture fx{db};
  qint64 goods = 0;
  qint64 roomA = 0;
  qint64 roomB = 0;
};

TEST_F(GoodsStockChange, OneDayInTheDesignedOrderWithItsBalance) {
  // Added in reverse to show the order does not come from the insertion.
  const qint64 lot = fx.AddLot(goods, roomA, 10, 10, 1, "2024-03-01", 0);
  const qint64 count = fx.AddCount("2024-03-01", roomA, 1);
  // A count applied on the same day takes roomA from 11 to 12.
  fx.AddCountLine(count, lot, goods, roomA, 11, 12);
  fx.MarkShipmentBillPosted(fx.AddShipmentBill(1, "2024-03-01", {{goods, roomA, 3, 9}}));
  fx.MarkStockBillPosted(fx.AddStockBill(1, "2024-03-01", {{goods, roomA, 4, 5}}));
  fx.AddInitialStock(goods, roomA, 10, 1, "2024-03-01");
  // A room of 0 lists every room.
  const std::vector<TStockChangeEntry> rows = BuildChangeList(0, goods);
  // Within one day the order is initial stock, stock-in, stock-out, then count, whatever order the
  // rows were inserted in.
  EXPECT_EQ(Types(rows), (QStringList{"初始化入库", KindName("StockType", "StockTypeName", "StockTypeID", 1),
                                      KindName("ShipmentType", "ShipmentTypeName", "ShipmentTypeID", 1), "仓库盘点"}));
  // Running balance: 10, then +4 = 14, then -3 = 11, then the count sets it to 12.
  EXPECT_EQ(Balances(rows), (std::vector<double>{10, 14, 11, 12}));
  ASSERT_EQ(rows.size(), 4u);
  // The stock-out row has changeType 2 and shows 3 in stockOut.
  EXPECT_EQ(rows[2].changeType, 2);
  EXPECT_DOUBLE_EQ(rows[2].stockOut, 3);
  EXPECT_EQ(rows[0].storageName, "一号库");
  EXPECT_EQ(rows[0].changeDate, QDate(2024, 3, 1));
}

TEST_F(GoodsStockChange, UnpostedUnexecutedUnappliedAndZeroLinesAreLeftOut) {
  const qint64 lot = fx.AddLot(goods, roomA, 10, 10, 1, "2024-03-01", 0);
  fx.AddInitialStock(goods, roomA, 10, 1, "2024-03-01", 0);               // not imported
  fx.AddInitialStock(goods, roomA, 0, 1, "2024-03-01");                   // zero
  fx.AddStockBill(1, "2024-03-01", {{goods, roomA, 4, 5}});               // saved only
  // This bill is posted, but its quantity is 0.
  fx.MarkStockBillPosted(fx.AddStockBill(1, "2024-03-01", {{goods, roomA, 0, 5}}));
  fx.AddShipmentBill(1, "2024-03-01", {{goods, roomA, 3, 9}});            // saved only
  fx.MarkShipmentBillPosted(fx.AddShipmentBill(1, "2024-03-01", {{goods, roomA, 0, 9}}));
  fx.AddMoveLine(fx.AddMove("2024-03-01", roomA, roomB, 0), lot, 2);      // not executed
  // This transfer has run, but it moves 0.
  fx.AddMoveLine(fx.AddMove("2024-03-01", roomA, roomB, 1), lot, 0);
  fx.AddCountLine(fx.AddCount("2024-03-01", roomA, 0), lot, goods, roomA, 10, 8);  // not applied
  // This count was applied, but it counted exactly the book amount, 10.
  fx.AddCountLine(fx.AddCount("2024-03-01", roomA, 1), lot, goods, roomA, 10, 10);
  EXPECT_TRUE(BuildChangeList(0, goods).empty());
  EXPECT_EQ(StockChangeStatusText(0, "油漆"), "商品名称:油漆");
  // With a room id, the status text also names the room.
  EXPECT_EQ(StockChangeStatusText(roomB, "油漆"), "查看仓库:二号库,商品名称:油漆");
}

TEST_F(GoodsStockChange, TransfersOverAllRoomsAndPerRoomAndACountLoss) {
  const qint64 lot = fx.AddLot(goods, roomA, 10, 10, 1, "2024-03-01", 0);
  fx.AddInitialStock(goods, roomA, 10, 1, "2024-03-01");
  // 5 units move from A to B on the second day, and on the third day B's count finds 3 of the 5.
  fx.AddMoveLine(fx.AddMove("2024-03-02", roomA, roomB, 1), lot, 5);
  fx.AddCountLine(fx.AddCount("2024-03-03", roomB, 1), lot, goods, roomB, 5, 3);
  struct Case {
    qint64 room;
    QStringList types;
    std::vector<double> balances;
  };
  // Over all rooms, a transfer shows as two rows, in before out: 10, +5 = 15, -5 = 10, then the
  // count takes it to 8. Each room alone sees only its own side.
  const Case cases[] = {
      {0, {"初始化入库", "调拨入库", "调拨出库", "仓库盘点"}, {10, 15, 10, 8}},
      {roomA, {"初始化入库", "调拨出库"}, {10, 5}},
      {roomB, {"调拨入库", "仓库盘点"}, {5, 3}},
  };
  for (const Case& c : cases) {
    const std::vector<TStockChangeEntry> rows = BuildChangeList(c.room, goods);
    EXPECT_EQ(Types(rows), c.types) << c.room;
    EXPECT_EQ(Balances(rows), c.balances) << c.room;
  }
  const std::vector<TStockChangeEntry> all = BuildChangeList(0, goods);
  EXPECT_EQ(all[1].storageName, "二号库");
  EXPECT_EQ(all[2].storageName, "一号库");
  // The count's loss is shown as a stockIn of -2, not as a stockOut.
  EXPECT_DOUBLE_EQ(all[3].stockIn, -2);
}

TEST_F(GoodsStockChange, CounterpartNames) {
  // The department and the customer share id 5, so each case shows which table its name comes
  // from.
  db.Exec("INSERT INTO DeptInfo (DeptID, DeptName) VALUES (5, '车间')");
  db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind) VALUES (5, '张三商行', 2)");
  struct Case {
    const char* what;
    bool out;
    int kind;
    qint64 counterpart;
    QString name;
  };
  // Stock-out kinds 1 and 4 and stock-in kind 1 read the partner. Stock-out kind 3 and stock-in
  // kinds 3 and 4 read the department. An unknown id gives an empty name.
  const Case cases[] = {
      {"requisition: department", true, 3, 5, "车间"},
      {"sale: partner", true, 1, 5, "张三商行"},
      {"stock-out kind 4: partner", true, 4, 5, "张三商行"},
      {"production output: department", false, 3, 5, "车间"},
      {"requisition return: department", false, 4, 5, "车间"},
      {"purchase: partner", false, 1, 5, "张三商行"},
      {"missing department: empty", true, 3, 99, ""},
  };
  for (const Case& c : cases) {
    // Each case gets its own goods, so its list holds exactly one row.
    const qint64 g = fx.AddGoods(QString::fromUtf8(c.what));
    if (c.out) {
      const qint64 bill = fx.AddShipmentBill(c.kind, "2024-03-01", {{g, roomA, 1, 9}});
      // The counterpart is written as the bill's CustomerID, along with a delivery address.
      db.Exec("UPDATE ShipmentBill SET CustomerID = ?, DeliverAddress = '北路1号' WHERE ShipmentBillID = ?", {c.counterpart, bill});
      fx.MarkShipmentBillPosted(bill);
    } else {
      const qint64 bill = fx.AddStockBill(c.kind, "2024-03-01", {{g, roomA, 1, 9}});
      // For stock-in bills the counterpart is the bill's ProviderID.
      db.Exec("UPDATE StockBill SET ProviderID = ? WHERE StockBillID = ?", {c.counterpart, bill});
      fx.MarkStockBillPosted(bill);
    }
    const std::vector<TStockChangeEntry> rows = BuildChangeList(0, g);
    ASSERT_EQ(rows.size(), 1u) << c.what;
    EXPECT_EQ(rows[0].customerName, c.name) << c.what;
    if (c.out) {
      // The delivery address is checked only on stock-out rows.
      EXPECT_EQ(rows[0].deliverAddress, "北路1号") << c.what;
    }
  }
}

}  // namespace
