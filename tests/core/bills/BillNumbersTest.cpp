// Document numbers: prefix, day, serial per kind and day.

#include <gtest/gtest.h>

#include <functional>

#include "core/base/BillKinds.h"
#include "core/bills/BillNumbers.h"
#include "support/core/TestDatabase.h"

namespace {

// The clock day that every expected number carries. The stored bills are dated 2024-03-04, so the
// number follows the creation day and not the bill date.
const QDateTime Day(QDate(2024, 3, 5), QTime(10, 0));

// One numbering case: codes already stored in each table, the call that makes the next number, and
// the text expected.
struct NumberCase {
  const char* name;
  std::vector<const char*> stockCodes;     // StockBill codes already stored
  std::vector<const char*> shipmentCodes;  // ShipmentBill codes already stored
  std::function<QString()> make;
  const char* expected;
};

// A code is prefix, two-digit kind, yyyyMMdd and a zero-padded serial of at least six digits. The
// next serial is the largest numeric serial among codes with the same prefix and day, plus one.
// For example, 000009 and 000002 give 000010, and 999999 with 1000000 gives 1000001. That only
// works if serials are compared as numbers, not as text. Serials with a letter, nothing or a space
// are ignored. Stock counts (PD) and transfers (DB) have no kind part.
TEST(BillNumbers, NextNumberOfTheDay) {
  const std::vector<NumberCase> cases = {
      {"the first stock-out of a kind on a day", {}, {}, [] { return NewShipmentBillCode(shkSale); },
       "CK-02-20240305-000001"},
      {"the next one that day", {}, {"CK-02-20240305-000001"}, [] { return NewShipmentBillCode(shkSale); },
       "CK-02-20240305-000002"},
      {"another kind starts again", {}, {"CK-02-20240305-000004"},
       [] { return NewShipmentBillCode(shkPurchaseReturn); }, "CK-01-20240305-000001"},
      {"stock-in and stock-out serials are apart", {}, {"CK-01-20240305-000003"},
       [] { return NewStockBillCode(sbkPurchase); }, "RK-01-20240305-000001"},
      {"another day's numbers do not count", {"RK-01-20240304-000008"}, {},
       [] { return NewStockBillCode(sbkPurchase); }, "RK-01-20240305-000001"},
      {"after 9 comes 10", {"RK-03-20240305-000009", "RK-03-20240305-000002"}, {},
       [] { return NewStockBillCode(sbkProduction); }, "RK-03-20240305-000010"},
      {"the number is the creation day's, whatever the bill date",
       {}, {"CK-05-20240305-000001"}, [] { return NewShipmentBillCode(shkBorrowReturn); },
       "CK-05-20240305-000002"},
      {"past 999999 the serial grows a digit", {}, {"CK-02-20240305-999999"},
       [] { return NewShipmentBillCode(shkSale); }, "CK-02-20240305-1000000"},
      {"a seven-digit serial counts as a number, not as text", {},
       {"CK-02-20240305-999999", "CK-02-20240305-1000000"}, [] { return NewShipmentBillCode(shkSale); },
       "CK-02-20240305-1000001"},
      {"a damaged code does not block the series", {},
       {"CK-02-20240305-000003", "CK-02-20240305-00000X", "CK-02-20240305-", "CK-02-20240305-9 1"},
       [] { return NewShipmentBillCode(shkSale); }, "CK-02-20240305-000004"},
      {"counts and transfers number alike", {}, {}, [] { return NewStockCheckCode(); }, "PD-20240305-000001"},
      {"transfers", {}, {}, [] { return NewGoodsMoveCode(); }, "DB-20240305-000001"},
  };
  // Each case gets its own database, so codes stored for one case never count in another.
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestDatabase db;
    // The fixed clock sets the day 20240305 that appears in each expected code.
    FixedClock clock(Day);
    for (const char* code : c.stockCodes)
      db.Exec("INSERT INTO StockBill (StockBillCode, StockDate) VALUES (?, '2024-03-04')", {QString::fromLatin1(code)});
    for (const char* code : c.shipmentCodes)
      db.Exec("INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentDate) VALUES (?, '2024-03-04')",
              {QString::fromLatin1(code)});
    EXPECT_EQ(c.make(), QString::fromLatin1(c.expected));
  }
}

TEST(BillNumbers, PrefixesAndUnknownKinds) {
  // Kind 6 and the date make the prefix. The date is written as yyyyMMdd.
  EXPECT_EQ(StockBillCodePrefix(6, QDate(2024, 12, 31)), "RK-06-20241231-");
  EXPECT_EQ(ShipmentBillCodePrefix(3, QDate(2024, 1, 2)), "CK-03-20240102-");
  // "RK-01-20240102-" has 2 + 1 + 2 + 1 + 8 + 1 = 15 characters.
  EXPECT_EQ(StockBillCodePrefix(1, QDate(2024, 1, 2)).size(), 15);
  // Kind 7 on the stock-in side, kind 0 and the delivery-note kind on the stock-out side all have
  // no prefix and throw VarloError.
  EXPECT_THROW(StockBillCodePrefix(7, QDate(2024, 1, 2)), VarloError);
  EXPECT_THROW(ShipmentBillCodePrefix(shkDeliveryNote, QDate(2024, 1, 2)), VarloError);
  EXPECT_THROW(ShipmentBillCodePrefix(0, QDate(2024, 1, 2)), VarloError);
}

// A kind name comes from its type table row when that row exists and is not empty. A deleted row
// (stock type 5) or an empty name (stock type 6) falls back to the built-in name.
TEST(BillKinds, NamesComeFromTheTableWhenItHasThem) {
  TestDatabase db;
  EXPECT_EQ(ShipmentBillKindName(shkSale), "销售提货出库");
  db.Exec("UPDATE ShipmentType SET ShipmentTypeName = '零售出库' WHERE ShipmentTypeID = 2");
  db.Exec("DELETE FROM StockType WHERE StockTypeID = 5");
  db.Exec("UPDATE StockType SET StockTypeName = '' WHERE StockTypeID = 6");
  EXPECT_EQ(ShipmentBillKindName(shkSale), "零售出库");
  EXPECT_EQ(StockBillKindName(sbkBorrowIn), "借货入库");
  EXPECT_EQ(StockBillKindName(sbkLendReturn), "借出还入");
  EXPECT_EQ(ShipmentBillKindName(shkDeliveryNote), "送货单");
  // Kind 0 has no name at all and throws.
  EXPECT_THROW(StockBillKindName(0), VarloError);

  // Only purchases and sales (and their returns) touch money; counterparts by kind.
  EXPECT_EQ(StockBillKindInfo(sbkSaleReturn).money, TBillMoney::Payable);
  EXPECT_EQ(StockBillKindInfo(sbkProduction).money, TBillMoney::None);
  EXPECT_EQ(ShipmentBillKindInfo(shkPurchaseReturn).money, TBillMoney::Receivable);
  EXPECT_EQ(ShipmentBillKindInfo(shkLendOut).money, TBillMoney::None);
  EXPECT_EQ(ShipmentBillKindInfo(shkRequisition).counterpartLabel, "生产部门");
  EXPECT_TRUE(ShipmentBillKindInfo(shkRequisition).CounterpartIsDepartment());
  // The customer kind matches the fixture data elsewhere: 1 for suppliers, 2 for customers. The
  // borrow-return counterpart is kind 3.
  EXPECT_EQ(StockBillKindInfo(sbkPurchase).CustomerKind(), 1);
  EXPECT_EQ(ShipmentBillKindInfo(shkBorrowReturn).CustomerKind(), 3);
}

}  // namespace
