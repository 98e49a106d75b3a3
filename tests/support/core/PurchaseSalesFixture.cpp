/*
 * Builds the data described in the header through StockFixture helpers, patches columns with
 * UPDATE statements, and returns every key so tests need not look names up. Order matters. All
 * goods first get the unit, brand 红星 and spec M6, and later updates override the brand and type of
 * some. The rename of 新月 falls between its two bills, so the first bill keeps the old name.
 */
#include "support/core/PurchaseSalesFixture.h"

#include "support/core/StockFixture.h"

namespace {

qint64 Partner(const TestDatabase& db, const QString& name, int kind, const QString& phone) {
  db.Exec("INSERT INTO CustomerInfo (CustomerName, CustomerKind, IsValid, ContactMan, ContactPhone, MobilePhone, Address) "
          "VALUES (?, ?, 1, ?, ?, ?, ?)",
          {name, kind, QStringLiteral("联系人") + phone, phone, QStringLiteral("13") + phone, QStringLiteral("地址") + phone});
  return db.Scalar("SELECT last_insert_rowid()").toLongLong();
}

qint64 Type(const TestDatabase& db, const QString& name) {
  // A top-level type (parent 0), with IsValid stored as the text '1'.
  db.Exec("INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID, IsValid) VALUES (?, 0, '1')", {name});
  return db.Scalar("SELECT last_insert_rowid()").toLongLong();
}

}  // namespace

PurchaseSalesData FillPurchasesAndSales(const TestDatabase& db) {
  StockFixture fx(db);
  PurchaseSalesData d;
  d.room = fx.AddRoom("一号库");
  db.Exec("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('个')");
  const qint64 unit = db.Scalar("SELECT last_insert_rowid()").toLongLong();
  d.hardware = Type(db, "五金");
  d.electric = Type(db, "电料");
  d.screw = fx.AddGoods("螺丝");
  d.nut = fx.AddGoods("螺母");
  d.wire = fx.AddGoods("电线");
  d.misc = fx.AddGoods("杂项");
  // No WHERE clause, so every goods row so far is updated. 杂项 keeps brand 红星 and gets no type.
  db.Exec("UPDATE GoodsInfo SET GoodsUnitID = ?, Brand = '红星', Spec = 'M6'", {unit});
  db.Exec("UPDATE GoodsInfo SET GoodsTypeID = ? WHERE GoodsID IN (?, ?)", {d.hardware, d.screw, d.nut});
  // 电线 gets type 电料 and brand 50%电工, and 螺母 gets 红星50, overriding 红星.
  db.Exec("UPDATE GoodsInfo SET GoodsTypeID = ?, Brand = '50%电工' WHERE GoodsID = ?", {d.electric, d.wire});
  db.Exec("UPDATE GoodsInfo SET Brand = '红星50' WHERE GoodsID = ?", {d.nut});

  d.providerEast = Partner(db, "华东五金", 1, "01");
  d.providerObrien = Partner(db, "O'Brien Supply", 1, "02");
  d.customerWang1 = Partner(db, "老王商行", 2, "11");
  d.customerWang2 = Partner(db, "老王商行", 2, "12");
  d.customerMoon = Partner(db, "新月", 2, "13");
  d.customerObrien = Partner(db, "O'Brien", 2, "14");

  // Adds a stock-in bill with lines of goods, room, amount and price. It then sets the provider,
  // marks the bill posted only when asked and returns its key.
  const auto stockIn = [&](int kind, const char* date, std::vector<TestLine> lines, qint64 provider, bool posted) {
    const qint64 bill = fx.AddStockBill(kind, date, lines);
    db.Exec("UPDATE StockBill SET ProviderID = ? WHERE StockBillID = ?", {provider, bill});
    if (posted) fx.MarkStockBillPosted(bill);
    return bill;
  };
  d.stockBills[0] = stockIn(1, "2024-03-05", {{d.screw, d.room, 100, 2}, {d.wire, d.room, 10, 30}}, d.providerEast, true);
  d.stockBills[1] = stockIn(1, "2024-03-20", {{d.nut, d.room, 50, 1}}, d.providerObrien, true);
  // This bill stays saved, not posted. stockBills[4] is the one dated a month earlier.
  d.stockBills[2] = stockIn(1, "2024-03-10", {{d.screw, d.room, 999, 1}}, d.providerEast, false);
  d.stockBills[3] = stockIn(3, "2024-03-15", {{d.screw, d.room, 7, 3}}, d.providerEast, true);
  d.stockBills[4] = stockIn(1, "2024-02-10", {{d.screw, d.room, 10, 1.5}}, d.providerEast, true);

  const auto sale = [&](int kind, const char* date, std::vector<TestLine> lines, const QVariant& customer,
                        const QVariant& name, double due, bool posted) {
    const qint64 bill = fx.AddShipmentBill(kind, date, lines);
    // Every sale gets Rebate 100 and Manager 张三. ShouldReceive is taken as given, not computed:
    // bill 5's 60 at rebate 90 is passed as 54.
    db.Exec("UPDATE ShipmentBill SET CustomerID = ?, CustomerName = ?, ShouldReceive = ?, Rebate = 100, "
            "Manager = '张三' WHERE ShipmentBillID = ?",
            {customer, name, due, bill});
    if (posted) fx.MarkShipmentBillPosted(bill);
    return bill;
  };
  // A null QString variant, so CustomerName binds as NULL. Together with a null Int variant for
  // CustomerID, bill 6 names no customer.
  const QVariant none(QMetaType(QMetaType::QString));
  d.saleBills[0] = sale(2, "2024-03-06", {{d.screw, d.room, 10, 5}, {d.wire, d.room, 2, 50}}, d.customerWang1, "老王商行", 150, true);
  d.saleBills[1] = sale(2, "2024-03-07", {{d.nut, d.room, 20, 2}}, d.customerWang2, "老王商行", 40, true);
  d.saleBills[2] = sale(2, "2024-03-08", {{d.screw, d.room, 4, 5}}, d.customerMoon, "新月", 20, true);
  // The rename lands between bills 3 and 4. Bill 3 keeps 新月 as its CustomerName while CustomerInfo
  // says 新月贸易.
  db.Exec("UPDATE CustomerInfo SET CustomerName = '新月贸易' WHERE CustomerID = ?", {d.customerMoon});
  d.saleBills[3] = sale(2, "2024-03-09", {{d.screw, d.room, 2, 5}}, d.customerMoon, "新月贸易", 10, true);
  d.saleBills[4] = sale(2, "2024-03-11", {{d.wire, d.room, 1, 60}}, d.customerObrien, "O'Brien", 54, true);
  db.Exec("UPDATE ShipmentBill SET Rebate = 90 WHERE ShipmentBillID = ?", {d.saleBills[4]});
  d.saleBills[5] = sale(2, "2024-03-12", {{d.nut, d.room, 5, 2}, {d.misc, d.room, 1, 9}}, QVariant(QMetaType(QMetaType::Int)),
                        none, 19, true);
  db.Exec("UPDATE ShipmentBill SET Manager = NULL WHERE ShipmentBillID = ?", {d.saleBills[5]});
  // Saved, not posted.
  d.saleBills[6] = sale(2, "2024-03-13", {{d.screw, d.room, 1000, 1}}, d.customerWang1, "老王商行", 1000, false);
  // Kind 3, the requisition.
  d.saleBills[7] = sale(3, "2024-03-14", {{d.screw, d.room, 3, 5}}, d.customerWang1, "老王商行", 15, true);
  return d;
}
