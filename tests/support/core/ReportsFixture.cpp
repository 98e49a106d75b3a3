/*
 * Builds one shared set of report data in a test database: two rooms, three goods with units and
 * types, nine stock-out bills and four stock-in bills. Shipment writes a saved bill through
 * StockFixture and then patches its name, Rebate and due amount straight into ShipmentBill.
 * MoveFromBill posts a transfer through the stock engine. Fill runs these steps in a fixed order,
 * because each posting and transfer reads the lots that the steps before it left.
 */
#include "support/core/ReportsFixture.h"

#include <gtest/gtest.h>

#include "core/bills/BillService.h"
#include "core/stock/StockEngine.h"

namespace {

// Kind 2 puts the name in Manager; any other kind puts it in CustomerName. Every bill gets Rebate
// 100. Only kind 2 takes `due`; for kind 3, ShouldReceive stays at the line total until Fill
// overwrites it.
qint64 Shipment(const TestDatabase& db, StockFixture& fx, int kind, const QString& date,
                const std::vector<TestLine>& lines, const QVariant& name, bool posted, double due = 0,
                double received = 0) {
  const qint64 bill = fx.AddShipmentBill(kind, date, lines, received);
  const char* column = kind == 2 ? "Manager" : "CustomerName";
  db.Exec(QStringLiteral("UPDATE ShipmentBill SET %1 = ?, Rebate = 100 WHERE ShipmentBillID = ?").arg(column),
          {name, bill});
  if (kind == 2) db.Exec("UPDATE ShipmentBill SET ShouldReceive = ? WHERE ShipmentBillID = ?", {due, bill});
  if (posted) fx.MarkShipmentBillPosted(bill);
  return bill;
}

// Moves part of a bill's own lot to the other room through the stock engine.
void MoveFromBill(const TestDatabase& db, StockFixture& fx, qint64 bill, qint64 from, qint64 to, double amount) {
  // Finds the bill's lot as the GoodsStockDetail row with that StockBillID whose SubDetailID is
  // NULL.
  const qint64 lot =
      db.Scalar("SELECT DetailID FROM GoodsStockDetail WHERE StockBillID = ? AND SubDetailID IS NULL", {bill}).toLongLong();
  // The move is created with IsExec 0 and set to 1 only after PostGoodsMove returns. If the post
  // throws, ASSERT_NO_THROW returns from this helper, so the flag stays 0.
  const qint64 move = fx.AddMove("2024-03-06", from, to, 0);
  fx.AddMoveLine(move, lot, amount);
  ASSERT_NO_THROW(db.Module()->StockEngine()->PostGoodsMove(move));
  db.Exec("UPDATE GoodsMove SET IsExec = 1 WHERE MoveID = ?", {move});
}

}  // namespace

ReportsFixture ReportsFixture::Fill(const TestDatabase& db) {
  StockFixture fx(db);
  ReportsFixture f;
  f.room = fx.AddRoom("一号库");
  f.room2 = fx.AddRoom("二号库");
  db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '件')");
  db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName) VALUES (1, '原料'), (2, '成品')");
  f.steel = fx.AddGoods("钢板");
  f.bolt = fx.AddGoods("螺栓");
  f.product = fx.AddGoods("成品");
  db.Exec("UPDATE GoodsInfo SET GoodsUnitID = 1, GoodsTypeID = 1, Spec = 'Q235'");
  db.Exec("UPDATE GoodsInfo SET GoodsTypeID = 2, Spec = 'A' WHERE GoodsID = ?", {f.product});

  // The first two requisitions share one department; the second stays saved because `posted` is
  // false.
  Shipment(db, fx, 3, "2024-03-05", {{f.steel, f.room, 10, 20}, {f.bolt, f.room, 100, 0.5}}, "生产一部", true);
  Shipment(db, fx, 3, "2024-03-06", {{f.steel, f.room, 7, 20}}, "生产一部", false);
  Shipment(db, fx, 3, "2024-03-12 10:00:00", {{f.steel, f.room, 5, 22}}, "生产二部", true);
  Shipment(db, fx, 3, "2024-03-08", {{f.bolt, f.room, 40, 0.5}}, QVariant(QMetaType(QMetaType::QString)), true);
  // Runs after all four kind 3 bills exist, so each one's ShouldReceive equals its OriginalPrice
  // (for the first: 10 x 20 + 100 x 0.5 = 250).
  db.Exec("UPDATE ShipmentBill SET ShouldReceive = OriginalPrice WHERE ShipmentTypeID = 3");

  // The line total is 2.5 x 4 + 10 x 1 = 20, so due 20 with 15 received leaves 5 open.
  Shipment(db, fx, 2, "2024-03-07", {{f.steel, f.room, 2.5, 4}, {f.bolt, f.room, 10, 1}}, "张三", true, 20, 15);
  Shipment(db, fx, 2, "2024-03-11", {{f.steel, f.room, 100, 1}}, "张三", false, 100, 0);
  Shipment(db, fx, 2, "2024-03-09", {{f.product, f.room, 3, 30}}, "D'Arcy", true, 90, 90);
  Shipment(db, fx, 2, "2024-03-10", {{f.bolt, f.room, 20, 1}}, QVariant(QMetaType(QMetaType::QString)), true, 20, 0);
  Shipment(db, fx, 2, "2024-03-11", {{f.bolt, f.room, 10, 1}}, "", true, 10, 10);

  TBillService& bills = *db.Module()->Bills();
  // The receipt of 10 is posted before 4 of its lot are moved, which leaves 6 in the first room
  // and 4 in the second.
  const qint64 produced = fx.AddStockBill(3, "2024-03-04", {{f.product, f.room, 10, 5}});
  EXPECT_NO_THROW(bills.PostStockIn(produced));
  MoveFromBill(db, fx, produced, f.room, f.room2, 4);
  // This receipt is posted and then has 2 moved before CancelStockIn runs, so the cancel meets a
  // lot that has already been partly transferred.
  f.takenBack = fx.AddStockBill(3, "2024-03-06", {{f.product, f.room, 6, 7}});
  EXPECT_NO_THROW(bills.PostStockIn(f.takenBack));
  MoveFromBill(db, fx, f.takenBack, f.room, f.room2, 2);
  EXPECT_NO_THROW(bills.CancelStockIn(f.takenBack));
  EXPECT_NO_THROW(bills.PostStockIn(fx.AddStockBill(1, "2024-03-06", {{f.product, f.room, 1, 4}})));
  return f;
}
