/*
 * Tests FillComboFromTable, which always puts a blank item with key -99 first, then adds one item
 * per row with its key stored as text. Both a table source and a query function are used as the
 * row source.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "core/base/BillKinds.h"
#include "gui/shell/DataCombos.h"
#include "support/core/TestDatabase.h"

namespace {

// Lists each item as "text=key" so a whole combo can be compared in one expectation.
QStringList Items(const QComboBox& combo) {
  QStringList items;
  for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i) + "=" + combo.itemData(i).toString();
  return items;
}

}  // namespace

TEST(FillComboFromTable, AllItemFirstThenTheRowsReadWithTheirKeysAsText) {
  TestDatabase db;
  QComboBox rooms;
  FillComboFromTable(&rooms, StorageRooms);
  EXPECT_EQ(Items(rooms), QStringList{"   =-99"});  // an empty table
  EXPECT_EQ(rooms.currentIndex(), 0);

  // The doubled quote checks that a name containing an apostrophe comes through intact.
  db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, CustomerKind) VALUES "
          "(7, 'O''Brien', 2), (5, '甲供应商', 1), (6, '乙客户', 2)");
  struct Case { int kind; QStringList items; };
  const Case cases[] = {
      {2, {"   =-99", "乙客户=6", "O'Brien=7"}},
      {1, {"   =-99", "甲供应商=5"}},
      {3, {"   =-99"}},
  };
  for (const auto& c : cases) {
    QComboBox combo;
    FillComboFromTable(&combo, [&] { return PartnersOfKind(c.kind); });
    EXPECT_EQ(Items(combo), c.items) << c.kind;
  }
  // A window finds an item by its key as text.
  QComboBox customers;
  FillComboFromTable(&customers, [] { return PartnersOfKind(2); });
  // Because keys are stored as text, a lookup by the string "7" finds the item, at index 2.
  EXPECT_EQ(customers.findData(QStringLiteral("7")), 2);
}

TEST(FillComboFromTable, RepeatsAndFailuresKeepTheAllItem) {
  TestDatabase db;
  QComboBox kinds;
  FillComboFromTable(&kinds, [] { return BillKindRows(TBillSide::StockOut); });
  FillComboFromTable(&kinds, [] { return BillKindRows(TBillSide::StockOut); });
  ASSERT_EQ(kinds.count(), 12);  // filling twice without clearing repeats everything
  EXPECT_EQ(kinds.itemText(6), "   ");
  EXPECT_EQ(kinds.itemData(2).toString(), "2");
  ClearComboObjects(&kinds);
  EXPECT_EQ(kinds.count(), 12);  // clearing frees nothing and keeps the items

  QComboBox other;
  db.Exec("DROP TABLE StorageInfo");
  // With the table dropped, reading fails and the combo still gets its blank item.
  FillComboFromTable(&other, StorageRooms);  // table missing
  EXPECT_EQ(Items(other), QStringList{"   =-99"});
}
