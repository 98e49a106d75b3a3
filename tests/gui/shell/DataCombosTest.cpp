#include <gtest/gtest.h>

#include <QComboBox>

#include "gui/shell/DataCombos.h"
#include "support/core/TestDatabase.h"

namespace {

QStringList Items(const QComboBox& combo) {
  QStringList items;
  for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i) + "=" + combo.itemData(i).toString();
  return items;
}

}  // namespace

TEST(FillComboFromTable, AllItemFirstThenRowsOfTheCondition) {
  TestDatabase db;
  QComboBox rooms;
  FillComboFromTable(&rooms, "StorageInfo", "StorageID", "StorageName", " ");
  EXPECT_EQ(Items(rooms), QStringList{"   =-99"});  // an empty table
  EXPECT_EQ(rooms.currentIndex(), 0);

  db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind) VALUES "
          "(5, '甲供应商', 1), (6, '乙客户', 2), (7, 'O''Brien', 2)");
  struct Case { const char* condition; QStringList items; };
  const Case cases[] = {
      {" CustomerKind=2 ", {"   =-99", "乙客户=6", "O'Brien=7"}},
      {" CustomerKind=1 ", {"   =-99", "甲供应商=5"}},
      {"", {"   =-99", "甲供应商=5", "乙客户=6", "O'Brien=7"}},
      // Only "column = number" of a listed column is accepted; anything else lists nothing.
      {"CustomerKind=2 OR 1=1", {"   =-99"}},
      {"CustomerName='乙客户'", {"   =-99"}},
      {"Remark=1", {"   =-99"}},
  };
  for (const auto& c : cases) {
    QComboBox combo;
    FillComboFromTable(&combo, "CustomerInfo", "CustomerID", "CustomerName", c.condition);
    EXPECT_EQ(Items(combo), c.items) << c.condition;
  }
}

TEST(FillComboFromTable, RepeatsAndFailuresKeepTheAllItem) {
  TestDatabase db;
  QComboBox kinds;
  FillComboFromTable(&kinds, "ShipmentType", "ShipmentTypeID", "ShipmentTypeName");
  FillComboFromTable(&kinds, "ShipmentType", "ShipmentTypeID", "ShipmentTypeName");
  ASSERT_EQ(kinds.count(), 12);  // filling twice without clearing repeats everything
  EXPECT_EQ(kinds.itemText(6), "   ");
  EXPECT_EQ(kinds.itemData(2).toString(), "2");
  ClearComboObjects(&kinds);
  EXPECT_EQ(kinds.count(), 12);  // clearing frees nothing and keeps the items

  QComboBox other;
  FillComboFromTable(&other, "GoodsInfo; DROP TABLE GoodsInfo", "GoodsID", "GoodsName");  // not a listed table
  db.Exec("DROP TABLE StorageInfo");
  FillComboFromTable(&other, "StorageInfo", "StorageID", "StorageName");  // table missing
  EXPECT_EQ(Items(other), (QStringList{"   =-99", "   =-99"}));
  EXPECT_EQ(db.Count("GoodsInfo"), 0);
}
