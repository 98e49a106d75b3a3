// The print data of stock-out and stock-in bills: which lines print, the calculated fields, the
// effective discount, blank-row padding, the header's calculated fields, and the published fields.

#include <gtest/gtest.h>

#include <QSet>

#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "core/bills/Rebate.h"
#include "core/reports/BillPrint.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// Each case builds its own PrintWorld, so every bill starts in an empty database. Members
// initialise in declaration order: db must exist before fx is built on it, and goods and room come
// from fx.
struct PrintWorld {
  TestDatabase db;
  StockFixture fx{db};
  qint64 goods = fx.AddGoods(QStringLiteral("螺丝"));
  qint64 room = fx.AddRoom(QStringLiteral("一号库"));

  // Line i gets amount 1 + i and price 10, so Sale(3) holds amounts 1, 2 and 3.
  qint64 Sale(int lines, int kind = 2) {
    std::vector<TestLine> rows;
    for (int i = 0; i < lines; ++i) rows.push_back({goods, room, 1.0 + i, 10});
    return fx.AddShipmentBill(kind, "2024-03-01", rows);
  }
  // Returns the smallest DetailID among the bill's lines, which the tests treat as its first line.
  qint64 FirstLine(qint64 bill) const {
    return db.Scalar("SELECT MIN(DetailID) FROM ShipmentDetail WHERE ShipmentBillID = ?", {bill}).toLongLong();
  }
};

// Swaps the global CompanyShortName for the lifetime of the object. saved is initialised before
// the constructor body runs, so it holds the previous name, and the destructor puts that name
// back.
struct CompanyName {
  QString saved = CompanyShortName;
  explicit CompanyName(const QString& name) { CompanyShortName = name; }
  ~CompanyName() { CompanyShortName = saved; }
};

// Compares field lists without regard to their order.
QSet<QString> AsSet(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }

}  // namespace

// IsPrint 0 drops a line from the print, while 1 and NULL both keep it. This must hold both with
// and without padding rows.
TEST(BillPrintData, OnlyLinesMarkedForPrintOrUnmarkedPrint) {
  struct Case {
    QVariant isPrint;
    bool printed;
  };
  const Case cases[] = {{0, false}, {1, true}, {QVariant(), true}};
  for (const Case& c : cases) {
    PrintWorld w;
    const qint64 bill = w.Sale(2);
    w.db.Exec("UPDATE ShipmentDetail SET IsPrint = ? WHERE DetailID = ?", {c.isPrint, w.FirstLine(bill)});
    for (int rowCount : {0, 5}) {  // with and without a template's padding
      const BillPrintData data = ShipmentBillPrintData(bill, rowCount);
      int real = 0;
      // Padding rows carry a null DetailID, so counting non-null DetailIDs counts only the bill's
      // real lines.
      for (int r = 0; r < data.lines->RowCount(); ++r) real += data.lines->Value(r, "DetailID").isNull() ? 0 : 1;
      EXPECT_EQ(real, c.printed ? 2 : 1) << "IsPrint " << c.isPrint.toString().toStdString() << " rows " << rowCount;
    }
  }
}

// When a bill has fewer lines than the template's count, blank rows make up the difference (3
// lines give 10 rows). More lines are never cut (12 stay 12), and a count of 0 adds no padding.
TEST(BillPrintData, PadsWithBlankRowsOnlyUpToTheTemplatesLineCount) {
  struct Case {
    int lines, printRowCount, rows;
  };
  const Case cases[] = {{3, 10, 10}, {12, 10, 12}, {10, 10, 10}, {3, 0, 3}};
  for (const Case& c : cases) {
    PrintWorld w;
    const qint64 sale = w.Sale(c.lines);
    const BillPrintData data = ShipmentBillPrintData(sale, c.printRowCount);
    EXPECT_EQ(data.lines->RowCount(), c.rows) << c.lines << " lines, " << c.printRowCount;
    // The blank rows start at index c.lines and run to the last row; every field in them is null.
    if (c.rows > c.lines) {
      EXPECT_TRUE(data.lines->Value(c.lines, "GoodsName").isNull());
      EXPECT_TRUE(data.lines->Value(c.rows - 1, "TotalPrice").isNull());
    }
    // A stock-in bill with the same number of lines follows the same padding rule.
    const qint64 purchase = w.fx.AddStockBill(1, "2024-03-01", std::vector<TestLine>(c.lines, {w.goods, w.room, 1, 2}));
    EXPECT_EQ(StockBillPrintData(purchase, c.printRowCount).lines->RowCount(), c.rows);
  }
}

// Each line's print fields are derived from Amount, UnitPrice, DeliverPrice, OtherCharge and the
// goods' SubUnitRate.
TEST(BillPrintData, LineTotalsAndCharges) {
  PrintWorld w;
  const qint64 bill = w.Sale(3);
  // Line 1: every factor; line 2: no price; line 3: no delivery price and no charge.
  const QVariantList ids = [&] {
    QVariantList list;
    QSqlQuery q = w.db.Exec("SELECT DetailID FROM ShipmentDetail WHERE ShipmentBillID = ? ORDER BY DetailID", {bill});
    while (q.next()) list << q.value(0);
    return list;
  }();
  w.db.Exec("UPDATE ShipmentDetail SET Amount = 2, UnitPrice = 10.5, DeliverPrice = 3, OtherCharge = 1.5 WHERE DetailID = ?", {ids[0]});
  w.db.Exec("UPDATE ShipmentDetail SET Amount = 4, UnitPrice = 0, DeliverPrice = 2, OtherCharge = 2 WHERE DetailID = ?", {ids[1]});
  w.db.Exec("UPDATE ShipmentDetail SET Amount = 5, UnitPrice = 3, DeliverPrice = NULL, OtherCharge = NULL WHERE DetailID = ?", {ids[2]});
  // The rate is changed after the lines exist, so SubUnitAmount must be computed when the bill is
  // printed, not when it is saved.
  w.db.Exec("UPDATE GoodsInfo SET SubUnitRate = 12 WHERE GoodsID = ?", {w.goods});

  struct Expect {
    QVariant totalPrice, deliverTotal;
    double totalCharge, totalCharge2;
    int recordId;
    double subUnitAmount;
  };
  const Expect expected[] = {{21.0, 6.0, 7.5, 22.5, 1, 24},
                             {QVariant(), 8.0, 10.0, 2.0, 2, 48},
                             {15.0, QVariant(), 0.0, 15.0, 3, 60}};
  const BillPrintData data = ShipmentBillPrintData(bill);
  ASSERT_EQ(data.lines->RowCount(), 3);
  for (int r = 0; r < 3; ++r) {
    const Expect& e = expected[r];
    EXPECT_EQ(data.lines->Value(r, "TotalPrice").isNull(), e.totalPrice.isNull()) << r;
    EXPECT_DOUBLE_EQ(data.lines->Value(r, "TotalPrice").toDouble(), e.totalPrice.toDouble()) << r;
    EXPECT_EQ(data.lines->Value(r, "DeliverTotalPrice").isNull(), e.deliverTotal.isNull()) << r;
    EXPECT_DOUBLE_EQ(data.lines->Value(r, "DeliverTotalPrice").toDouble(), e.deliverTotal.toDouble()) << r;
    EXPECT_DOUBLE_EQ(data.lines->Value(r, "TotalCharge").toDouble(), e.totalCharge) << r;
    EXPECT_DOUBLE_EQ(data.lines->Value(r, "TotalCharge2").toDouble(), e.totalCharge2) << r;
    EXPECT_EQ(data.lines->Value(r, "RecordID").toInt(), e.recordId) << r;
    EXPECT_DOUBLE_EQ(data.lines->Value(r, "SubUnitAmount").toDouble(), e.subUnitAmount) << r;
  }
  // Lines bound for padding compute their totals also with a zero factor.
  const BillPrintData padded = ShipmentBillPrintData(bill, 5);
  EXPECT_DOUBLE_EQ(padded.lines->Value(1, "TotalPrice").toDouble(), 0.0);
  EXPECT_FALSE(padded.lines->Value(1, "TotalPrice").isNull());
}

// When Rebate is nonzero it is used as stored, including when ShouldReceive is 0 (50.5/0 gives
// 50.5). A zero or null Rebate falls back to ShouldReceive, and a null ShouldReceive gives 0. The
// value 90.25 shows that no rounding is applied.
TEST(BillPrintData, DiscountedPricesUseTheBillsEffectiveDiscountUnrounded) {
  struct Case {
    QVariant rebate, shouldReceive;
    double rate;
  };
  const Case cases[] = {
      {90.25, 90.25, 90.25},         // from the discount panel: lines add up to the amount due
      {0, 100, 100},                 // no discount stored
      {QVariant(), 100, 100},
      {0, 0, 0},                     // a bill given away whole
      {QVariant(), QVariant(), 0},
      {50.5, 0, 50.5},
  };
  for (const Case& c : cases) {
    PrintWorld w;
    // The single line is 1 at 100, so the effective rate and the discounted price and total come
    // out as the same number.
    const qint64 bill = w.fx.AddShipmentBill(2, "2024-03-01", {{w.goods, w.room, 1, 100}});
    w.db.Exec("UPDATE ShipmentBill SET Rebate = ?, ShouldReceive = ? WHERE ShipmentBillID = ?",
              {c.rebate, c.shouldReceive, bill});
    const BillPrintData data = ShipmentBillPrintData(bill);
    const std::string name = c.rebate.toString().toStdString() + "/" + c.shouldReceive.toString().toStdString();
    EXPECT_DOUBLE_EQ(data.lines->Value(0, "RebatePrice").toDouble(), c.rate) << name;
    EXPECT_DOUBLE_EQ(data.lines->Value(0, "RebateTotalPrice").toDouble(), c.rate) << name;
    // The C++ helper, the SQL helper and the print data must agree on every case.
    EXPECT_DOUBLE_EQ(EffectiveRebate(c.rebate, c.shouldReceive), c.rate) << name;
    // The SQL form, used by the sales reports, agrees.
    const QVariant sql = w.db.Scalar("SELECT " + EffectiveRebateSql("A.Rebate", "A.ShouldReceive") +
                                         " FROM ShipmentBill A WHERE A.ShipmentBillID = ?",
                                     {bill});
    EXPECT_DOUBLE_EQ(sql.toDouble(), c.rate) << name;
  }
}

// The same world is reused across all cases, so each case adds another bill against the same
// customer and balance rows.
TEST(BillPrintData, HeaderOfAStockOutBill) {
  PrintWorld w;
  // The apostrophes check that the name reaches CorpName unchanged.
  const CompanyName company(QStringLiteral("O'Brien's 商行"));
  w.db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, ContactMan, Address, CustomerKind) "
            "VALUES (41, '客户甲', '张三', '长街1号', 2)");
  // For customer 41, TotleShouldReceive is 100.5 + 20 = 120.5, and customer 42's 7 is not counted.
  // A null or 0 customer leaves the field null.
  w.db.Exec("INSERT INTO AccountReceivable (CustomerID, Balance) VALUES (41, 100.5), (41, 20), (42, 7)");
  struct Case {
    QVariant customerId;
    QVariant owed;
  };
  const Case cases[] = {{41, 120.5}, {QVariant(), QVariant()}, {0, QVariant()}};
  for (const Case& c : cases) {
    const qint64 bill = w.fx.AddShipmentBill(2, "2024-03-01", {{w.goods, w.room, 3, 40.25}});
    w.db.Exec("UPDATE ShipmentBill SET CustomerID = ? WHERE ShipmentBillID = ?", {c.customerId, bill});
    const BillPrintData data = ShipmentBillPrintData(bill);
    ASSERT_EQ(data.header->RowCount(), 1);
    EXPECT_EQ(data.billKind, 2);
    EXPECT_EQ(data.header->Value(0, "CorpName").toString(), QStringLiteral("O'Brien's 商行"));
    // The line is 3 × 40.25 = 120.75.
    EXPECT_EQ(data.header->Value(0, "BigMoney").toString(), MoneyToChineseCapital(120.75));
    EXPECT_EQ(data.header->Value(0, "TotleShouldReceive").isNull(), c.owed.isNull());
    EXPECT_DOUBLE_EQ(data.header->Value(0, "TotleShouldReceive").toDouble(), c.owed.toDouble());
    if (c.customerId == 41) {
      EXPECT_EQ(data.header->Value(0, "ContactMan").toString(), "张三");
    }
  }
}

// Both CustomerInfo and DeptInfo have a row with ID 5, so only the bill kind decides which table
// supplies CName.
TEST(BillPrintData, CounterpartOfAStockInBillByKind) {
  PrintWorld w;
  w.db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind) VALUES (5, '供货商乙', 1)");
  w.db.Exec("INSERT INTO DeptInfo (DeptID, DeptName) VALUES (5, '装配车间')");
  struct Case {
    int kind, provider;
    const char* cname;
  };
  // Kinds 1 and 5 take a partner name and kinds 3 and 4 take a department name. A department ID
  // that matches no row prints an empty name.
  const Case cases[] = {{1, 5, "供货商乙"}, {3, 5, "装配车间"}, {4, 5, "装配车间"}, {3, 99, ""}, {5, 5, "供货商乙"}};
  for (const Case& c : cases) {
    const qint64 bill = w.fx.AddStockBill(c.kind, "2024-03-01", {{w.goods, w.room, 2, 7.5}});
    w.db.Exec("UPDATE StockBill SET ProviderID = ? WHERE StockBillID = ?", {c.provider, bill});
    const BillPrintData data = StockBillPrintData(bill);
    EXPECT_EQ(data.billKind, c.kind);
    EXPECT_EQ(data.header->Value(0, "CName").toString(), QString::fromUtf8(c.cname)) << c.kind << "/" << c.provider;
    // The bill total is 2 × 7.5 = 15, printed as BigMoney.
    EXPECT_EQ(data.header->Value(0, "BigMoney").toString(), MoneyToChineseCapital(15));
    EXPECT_DOUBLE_EQ(data.lines->Value(0, "TotalPrice").toDouble(), 15);
  }
}

// The fields each pipeline returns must match its published lists exactly, with nothing extra and
// nothing absent.
TEST(BillPrintData, PipelinesPublishExactlyTheirContractAndAMissingBillIsEmpty) {
  PrintWorld w;
  const BillPrintData sale = ShipmentBillPrintData(w.Sale(1));
  EXPECT_EQ(AsSet(sale.header->FieldNames()), AsSet(ShipmentHeaderFields()));
  EXPECT_EQ(AsSet(sale.lines->FieldNames()), AsSet(ShipmentLineFields()));
  const BillPrintData purchase = StockBillPrintData(w.fx.AddStockBill(1, "2024-03-01", {{w.goods, w.room, 1, 1}}));
  EXPECT_EQ(AsSet(purchase.header->FieldNames()), AsSet(StockHeaderFields()));
  EXPECT_EQ(AsSet(purchase.lines->FieldNames()), AsSet(StockLineFields()));

  // No bill has this ID. The result is two empty tables and a billKind of 0.
  const BillPrintData missing = ShipmentBillPrintData(987654);
  EXPECT_EQ(missing.header->RowCount(), 0);
  EXPECT_EQ(missing.lines->RowCount(), 0);
  EXPECT_EQ(missing.billKind, 0);
  // The report entry points must also cope with the missing bill without throwing.
  EXPECT_NO_THROW(ShipmentBillReport(987654, 2, 0));
  EXPECT_NO_THROW(StockBillReport(987654, 0));
}
