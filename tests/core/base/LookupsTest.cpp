// The shared small reads: rooms by key, a user's name and a goods' texts, also when the row is gone.

#include <gtest/gtest.h>

#include "core/base/Lookups.h"
#include "support/core/TestDatabase.h"

TEST(Lookups, RoomsByKeyAndNamesOfRowsThatMayBeGone) {
  TestDatabase db;
  db.Exec("DELETE FROM StorageInfo");
  db.Exec("INSERT INTO StorageInfo (StorageID, StorageName) VALUES (7, '二号库'), (3, '一号库')");
  const QList<KeyName> rooms = StorageRooms();
  ASSERT_EQ(rooms.size(), 2);
  EXPECT_EQ(rooms[0].key, 3);
  EXPECT_EQ(rooms[0].name, "一号库");
  EXPECT_EQ(rooms[1].key, 7);

  db.Exec("INSERT INTO UserInfo (UserID, UserName) VALUES (40, '张三')");
  EXPECT_EQ(UserNameOf(40), "张三");
  EXPECT_EQ(UserNameOf(41), "");
  EXPECT_EQ(UserNameOf(QVariant()), "");

  db.Exec("INSERT INTO GoodsInfo (GoodsID, GoodsName, GoodCode, Spec, Model) VALUES (9, '电缆', 'DL', '2.5', 'BV')");
  const GoodsTexts cable = GoodsTextsOf(9);
  EXPECT_TRUE(cable.found);
  EXPECT_EQ(QStringList({cable.name, cable.code, cable.spec, cable.model}), QStringList({"电缆", "DL", "2.5", "BV"}));
  EXPECT_FALSE(GoodsTextsOf(10).found);
  EXPECT_TRUE(GoodsTextsOf(10).name.isEmpty());
  EXPECT_FALSE(GoodsTextsOf(0).found);
}
