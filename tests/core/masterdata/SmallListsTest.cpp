// The small lists without their dialogs: saving, renaming and deleting rows, the brand's data
// flowing into goods, and the refused delete of a storage room or department in use.

#include <gtest/gtest.h>

#include "core/masterdata/SmallLists.h"
#include "core/base/Storage.h"
#include "support/core/SignalCounter.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"

TEST(SmallLists, AddRenameAndDeleteEveryKind) {
  TestDatabase db;
  // One loop covers the four kinds through their SmallListSpec, which supplies the table and the
  // name column.
  for (const SmallListKind kind : {SmallListKind::Dept, SmallListKind::Storage, SmallListKind::GoodsUnit, SmallListKind::Brand}) {
    const SmallListSpec& spec = SmallListSpecOf(kind);
    SCOPED_TRACE(spec.table.toStdString());
    const qint64 before = db.Count(spec.table);
    SmallListRow row;
    row.insert(spec.nameField, "O'Brien 一号");
    row.insert("Remark", "说明");
    // Key 0 inserts a new row; the returned key is used for the update and delete below.
    const int id = SaveSmallListRow(kind, 0, row);
    ASSERT_GT(id, 0);
    EXPECT_EQ(db.Count(spec.table), before + 1);
    EXPECT_EQ(LoadSmallListRow(kind, id).value(spec.nameField).toString(), "O'Brien 一号");

    row.insert(spec.nameField, "二号");
    // Saving under an existing key updates in place: same key, same row count, and a Remark not
    // re-entered is still there.
    EXPECT_EQ(SaveSmallListRow(kind, id, row), id);
    EXPECT_EQ(db.Count(spec.table), before + 1);
    const SmallListRow stored = LoadSmallListRow(kind, id);
    EXPECT_EQ(stored.value(spec.nameField).toString(), "二号");
    EXPECT_EQ(stored.value("Remark").toString(), "说明");

    EXPECT_EQ(RefusalText([&] { DeleteSmallListRow(kind, id); }), "");
    EXPECT_EQ(db.Count(spec.table), before);
    EXPECT_EQ(RefusalText([&] { DeleteSmallListRow(kind, id); }), "");  // gone: nothing to refuse
    // Loading a row that is gone throws VarloError rather than returning an empty row.
    EXPECT_THROW(LoadSmallListRow(kind, id), VarloError);
  }
}

TEST(SmallLists, BlankNameIsRefusedWithTheKindsMessage) {
  TestDatabase db;
  const struct {
    SmallListKind kind;
    const char* message;
  } cases[] = {{SmallListKind::Dept, "请输入部门名称!"},
               {SmallListKind::Storage, "请输入库房名称!"},
               {SmallListKind::GoodsUnit, "商品单位名称不能为空,请输入!"},
               {SmallListKind::Brand, "请输入品牌名称!"}};
  for (const auto& c : cases) {
    const SmallListSpec& spec = SmallListSpecOf(c.kind);
    const qint64 before = db.Count(spec.table);
    SmallListRow row;
    // A name of blanks counts as blank, and the refused save leaves the row count unchanged.
    row.insert(spec.nameField, "  ");
    try {
      SaveSmallListRow(c.kind, 0, row);
      ADD_FAILURE() << spec.table.toStdString();
    } catch (const VarloError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(db.Count(spec.table), before);
  }
}

TEST(SmallLists, SavingABrandGivesItsDataToEveryGoodsOfThatExactName) {
  TestDatabase db;
  db.Exec("INSERT INTO GoodsInfo (GoodsName, Brand, ProducingArea, Manufacturer, IsValid) VALUES "
          "('a', '海河', '旧产地', '旧厂', 1), ('b', '海河', NULL, NULL, 0), ('c', '海河牌', '别处', '别厂', 1), "
          "('d', NULL, '无', '无', 1)");
  SignalCounter goodsChanged(DM_Main->Changes(), &TChangeNotifier::GoodsChanged);
  SmallListRow brand{{"BrandName", "海河"}, {"ProducingArea", "天津"}, {"Manufacturer", "海河食品厂"}};
  // Goods a and b take the brand's producing area and manufacturer whether valid or not. Goods c,
  // whose brand only starts with the name, and goods d, with no brand, keep theirs. One
  // GoodsChanged covers the save.
  const int id = SaveSmallListRow(SmallListKind::Brand, 0, brand);
  EXPECT_EQ(goodsChanged.count(), 1);
  const auto goods = [&] {
    return db.Scalar("SELECT group_concat(GoodsName || ':' || IFNULL(ProducingArea, '-') || '/' || IFNULL(Manufacturer, '-'), ',') "
                     "FROM (SELECT * FROM GoodsInfo ORDER BY GoodsID)")
        .toString();
  };
  EXPECT_EQ(goods(), "a:天津/海河食品厂,b:天津/海河食品厂,c:别处/别厂,d:无/无");

  // Empty values are given as well; the brand row and the goods change together.
  brand.insert("ProducingArea", "");
  brand.remove("Manufacturer");
  SaveSmallListRow(SmallListKind::Brand, id, brand);
  // The empty ProducingArea is written as empty text, while the removed Manufacturer becomes NULL,
  // shown here as "-".
  EXPECT_EQ(goods(), "a:/-,b:/-,c:别处/别厂,d:无/无");

  // A failure of the goods update leaves the brand as it was.
  db.Exec("CREATE TRIGGER NoGoods BEFORE UPDATE ON GoodsInfo BEGIN SELECT RAISE(ABORT, 'refused'); END");
  brand.insert("BrandName", "海河");
  brand.insert("ProducingArea", "北京");
  // The trigger aborts the goods update, so the save throws DbError. The brand's ProducingArea is
  // still the empty text of the previous save, so the brand and goods writes go back together.
  EXPECT_THROW(SaveSmallListRow(SmallListKind::Brand, id, brand), DbError);
  EXPECT_EQ(db.Scalar("SELECT ProducingArea FROM Brand WHERE BrandID = ?", {id}).toString(), "");
}

TEST(SmallLists, AUnitInUseIsKeptAndBrandsAreDeletedWhoeverUsesThem) {
  TestDatabase db;
  struct Case {
    const char* name;
    const char* goods;  // how a goods uses the unit; "" for none
    bool inUse;
  };
  const Case cases[] = {
      {"unit of a goods", "INSERT INTO GoodsInfo (GoodsName, GoodsUnitID, IsValid) VALUES ('a', ?, 1)", true},
      {"unit of a deleted goods", "INSERT INTO GoodsInfo (GoodsName, GoodsUnitID, IsValid) VALUES ('b', ?, 0)",
       true},
      {"sub unit of a goods", "INSERT INTO GoodsInfo (GoodsName, HasSubUnit, SubUnitID, IsValid) VALUES ('c', 1, ?, 1)",
       true},
      {"unused", "", false},
  };
  for (const Case& c : cases) {
    const int unit = SaveSmallListRow(SmallListKind::GoodsUnit, 0, {{"GoodsUnitName", QString::fromUtf8(c.name)}});
    // An empty statement means no goods uses the unit.
    if (*c.goods) db.Exec(c.goods, {unit});
    const int goodsBefore = db.Count("GoodsInfo");
    // A goods using the unit as main or sub unit keeps it, even when that goods has IsValid 0; the
    // refusal carries RecordInUseMessage and no goods is removed.
    EXPECT_EQ(GoodsUnitInUse(unit), c.inUse) << c.name;
    EXPECT_EQ(RefusalText([&] { DeleteSmallListRow(SmallListKind::GoodsUnit, unit); }), c.inUse ? RecordInUseMessage : "")
        << c.name;
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM GoodsUnit WHERE GoodsUnitID = ?", {unit}).toInt(),
              c.inUse ? 1 : 0)
        << c.name;
    EXPECT_EQ(db.Count("GoodsInfo"), goodsBefore) << c.name;
  }

  const int brand = SaveSmallListRow(SmallListKind::Brand, 0, {{"BrandName", "海河"}});
  db.Exec("INSERT INTO GoodsInfo (GoodsName, Brand, IsValid) VALUES ('d', '海河', 1)");
  // A brand is deleted even while goods name it, and those goods keep the brand text.
  EXPECT_EQ(RefusalText([&] { DeleteSmallListRow(SmallListKind::Brand, brand); }), "");
  EXPECT_EQ(db.Scalar("SELECT Brand FROM GoodsInfo WHERE GoodsName = 'd'").toString(), "海河");
}

TEST(SmallLists, AStorageRoomInUseIsNotDeleted) {
  TestDatabase db;
  // Each reference alone keeps the room; the row naming another room does not.
  const struct {
    const char* what;
    const char* insert;  // ? is the room
  } cases[] = {
      {"lot", "INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount) VALUES (1, ?, 1, 1)"},
      {"stock row", "INSERT INTO GoodsStock (GoodsID, StorageID) VALUES (1, ?)"},
      {"stock-in line", "INSERT INTO StockDetail (StockBillID, GoodsID, StorageID) VALUES (1, 1, ?)"},
      {"stock-out line", "INSERT INTO ShipmentDetail (ShipmentBillID, GoodsID, StorageID) VALUES (1, 1, ?)"},
      {"stock-in header", "INSERT INTO StockBill (StockBillCode, StockTypeID, StorageID) VALUES ('RK', 1, ?)"},
      {"stock-out header", "INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentTypeID, StorageID) VALUES ('CK', 2, ?)"},
      {"initial stock", "INSERT INTO StockInit (GoodsID, StorageID, Amount) VALUES (1, ?, 1)"},
      {"count", "INSERT INTO StockCheck (CheckCode, StorageID) VALUES ('PD', ?)"},
      {"count line", "INSERT INTO StockCheckDetail (CheckID, GoodsID, StorageID) VALUES (1, 1, ?)"},
      {"transfer source", "INSERT INTO GoodsMove (MoveCode, SourceStorageID, DestStorageID) VALUES ('DB', ?, 0)"},
      {"transfer target", "INSERT INTO GoodsMove (MoveCode, SourceStorageID, DestStorageID) VALUES ('DB', 0, ?)"},
      {"transfer line", "INSERT INTO GoodsMoveDetail (MoveID, GoodsID, StorageID) VALUES (1, 1, ?)"},
  };
  const int other = SaveSmallListRow(SmallListKind::Storage, 0, {{"StorageName", "其他"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int room = SaveSmallListRow(SmallListKind::Storage, 0, {{"StorageName", "一号库"}});
    // A row naming the other room comes first, showing that the check is by this room's key and
    // not by any row in the table.
    db.Exec(c.insert, {other});
    EXPECT_FALSE(StorageInUse(room));
    db.Exec(c.insert, {room});
    EXPECT_TRUE(StorageInUse(room));
    EXPECT_EQ(RefusalText([&] { DeleteSmallListRow(SmallListKind::Storage, room); }), RecordInUseMessage);
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM StorageInfo WHERE StorageID = ?", {room}).toInt(), 1);
    // Clearing every table the cases write to leaves the room unreferenced, so the second delete
    // goes through and the next case starts with empty tables.
    for (const char* table : {"GoodsStockDetail", "GoodsStock", "StockDetail", "ShipmentDetail", "StockBill", "ShipmentBill",
                              "StockInit", "StockCheck", "StockCheckDetail", "GoodsMove", "GoodsMoveDetail"})
      db.Exec(QStringLiteral("DELETE FROM %1").arg(table));
    EXPECT_EQ(RefusalText([&] { DeleteSmallListRow(SmallListKind::Storage, room); }), "");
  }
}

TEST(SmallLists, ADepartmentInUseIsNotDeleted) {
  TestDatabase db;
  // Bills name a department only in the kinds whose counterpart is one; the same number in the
  // partner column of another kind is a partner.
  const struct {
    const char* what;
    const char* insert;  // ? is the department
    bool inUse;
  } cases[] = {
      {"user", "INSERT INTO UserInfo (UserName, DeptID, IsValid) VALUES ('张三', ?, 1)", true},
      {"production stock-in", "INSERT INTO StockBill (StockBillCode, StockTypeID, ProviderID) VALUES ('RK', 3, ?)", true},
      {"requisition return", "INSERT INTO StockBill (StockBillCode, StockTypeID, ProviderID) VALUES ('RK', 4, ?)", true},
      {"requisition", "INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentTypeID, CustomerID) VALUES ('CK', 3, ?)", true},
      {"purchase from a partner", "INSERT INTO StockBill (StockBillCode, StockTypeID, ProviderID) VALUES ('RK', 1, ?)", false},
      {"sale to a partner", "INSERT INTO ShipmentBill (ShipmentBillCode, ShipmentTypeID, CustomerID) VALUES ('CK', 2, ?)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round gets a new department, so a kept one from an earlier round cannot match.
    const int dept = SaveSmallListRow(SmallListKind::Dept, 0, {{"DeptName", "生产部"}});
    db.Exec(c.insert, {dept});
    // A user's DeptID always counts; in bills only the department kinds count, so a purchase or
    // sale naming the same number leaves the department deletable.
    EXPECT_EQ(DeptInUse(dept), c.inUse);
    EXPECT_EQ(RefusalText([&] { DeleteSmallListRow(SmallListKind::Dept, dept); }), c.inUse ? RecordInUseMessage : "");
    // Only the bills and the test user are cleared; a department that was kept stays in the table,
    // which the fresh key of the next round makes harmless.
    db.Exec("DELETE FROM StockBill");
    db.Exec("DELETE FROM ShipmentBill");
    db.Exec("DELETE FROM UserInfo WHERE UserName = '张三'");
  }
}
