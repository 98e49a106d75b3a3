// The shared small reads: rooms and departments by key, partners of a kind, kind names, a user's name and a goods' texts, also
// when the row is gone.

#include <gtest/gtest.h>

#include "core/base/Lookups.h"
#include "core/base/Storage.h"
#include "support/core/TestDatabase.h"

namespace {

// Renders each row as "key=name" in list order, so one comparison checks both the order the lookup
// returned and every text; a row whose name is NULL renders with nothing after "=".
QStringList KeysAndNames(const QList<KeyName>& rows) {
  QStringList shown;
  for (const KeyName& row : rows) shown << QString::number(row.key) + "=" + row.name;
  return shown;
}

}  // namespace

TEST(Lookups, RoomsByKeyAndNamesOfRowsThatMayBeGone) {
  TestDatabase db;
  db.Exec("DELETE FROM StorageInfo");
  db.Exec("INSERT INTO StorageInfo (StorageID, StorageName) VALUES (7, '二号库'), (3, '一号库')");
  // The rooms are inserted with key 7 before key 3, yet are expected back ordered by key.
  EXPECT_EQ(KeysAndNames(StorageRooms()), QStringList({"3=一号库", "7=二号库"}));
  db.Exec("DELETE FROM DeptInfo");
  db.Exec("INSERT INTO DeptInfo (DeptID, DeptName) VALUES (5, '销售部'), (2, '采购部')");
  EXPECT_EQ(KeysAndNames(Departments()), QStringList({"2=采购部", "5=销售部"}));

  db.Exec("INSERT INTO UserInfo (UserID, UserName) VALUES (40, '张三')");
  EXPECT_EQ(UserNameOf(40), "张三");
  // A key with no user row and a null key both give the empty text rather than an error.
  EXPECT_EQ(UserNameOf(41), "");
  EXPECT_EQ(UserNameOf(QVariant()), "");

  db.Exec("INSERT INTO GoodsInfo (GoodsID, GoodsName, GoodCode, Spec, Model) VALUES (9, '电缆', 'DL', '2.5', 'BV')");
  const GoodsTexts cable = GoodsTextsOf(9);
  EXPECT_TRUE(cable.found);
  EXPECT_EQ(QStringList({cable.name, cable.code, cable.spec, cable.model}), QStringList({"电缆", "DL", "2.5", "BV"}));
  // A goods key with no row reports found as false and leaves its texts empty, and key 0 behaves
  // the same way.
  EXPECT_FALSE(GoodsTextsOf(10).found);
  EXPECT_TRUE(GoodsTextsOf(10).name.isEmpty());
  EXPECT_FALSE(GoodsTextsOf(0).found);
}

TEST(Lookups, PartnersOfAKindAndKindNamesOfASideByKey) {
  TestDatabase db;
  db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind) VALUES "
          "(8, '乙客户', 2), (3, '甲客户', 2), (5, '供应商', 1), (6, NULL, 2)");
  // A partner with a NULL name is still listed under its kind, and a kind with no partners gives
  // an empty list.
  EXPECT_EQ(KeysAndNames(PartnersOfKind(2)), QStringList({"3=甲客户", "6=", "8=乙客户"}));
  EXPECT_EQ(KeysAndNames(PartnersOfKind(1)), QStringList({"5=供应商"}));
  EXPECT_TRUE(PartnersOfKind(3).isEmpty());

  // Renaming row 1 before reading shows that the kind names come from the StockType table.
  db.Exec("UPDATE StockType SET StockTypeName = '进货' WHERE StockTypeID = 1");
  const QList<KeyName> in = BillKindRows(TBillSide::StockIn);
  ASSERT_EQ(in.size(), 6);
  EXPECT_EQ(KeysAndNames(in.mid(0, 2)), QStringList({"1=进货", "2=销售退货入库"}));
  EXPECT_EQ(KeysAndNames(BillKindRows(TBillSide::StockOut)).last(), "5=借入还出");

  // With its table gone, reading the stock-out kinds raises DbError instead of returning an empty
  // list.
  db.Exec("DROP TABLE ShipmentType");
  EXPECT_THROW(BillKindRows(TBillSide::StockOut), DbError);
}
