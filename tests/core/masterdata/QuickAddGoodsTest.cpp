// Quick add and quick copy of a goods from a picker.

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/base/Storage.h"
#include "core/masterdata/QuickAddGoods.h"
#include "support/core/TestDatabase.h"

namespace {

// The same instant drives the clock and the expected AddDate text.
const QDateTime Now(QDate(2024, 5, 6), QTime(7, 8, 9));

// Every column of the goods row as text ("NULL" for empty), by name.
QMap<QString, QString> RowOf(const TestDatabase& db, int goodsId) {
  QSqlQuery q = db.Exec("SELECT * FROM GoodsInfo WHERE GoodsID = ?", {goodsId});
  QMap<QString, QString> row;
  // A missing goods gives an empty map, which the test asserts against before reading columns.
  if (!q.next()) return row;
  const QSqlRecord r = q.record();
  for (int i = 0; i < r.count(); ++i) row.insert(r.fieldName(i), q.isNull(i) ? "NULL" : q.value(i).toString());
  return row;
}

// A goods with a value in every column, filed under type 3.
int FullSource(const TestDatabase& db) {
  // IsValid 0 and an old AddDate let the test see that a copy sets both afresh. The sub-unit,
  // custom, score and warn columns are filled so the test can see they never reach the new goods.
  db.Exec("INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsTypeID, ProviderID, GoodsUnitID, Spec, Model, Color, "
          "ProducingArea, ProduceDate, KeepQualityTerm, StockPrice, Brand, SalePrice, Manufacturer, Remark, IsValid, "
          "SalePrice1, SalePrice2, SalePrice3, SalePrice4, SalePrice5, AddDate, BarCode, UnitPrice, LowerStorage, "
          "TopStorage, PY, HasSubUnit, SubUnitID, SubUnitRate, CustomField1, CustomField10, IsScoreGood, IsWarn) "
          "VALUES ('原件', 'C1', 3, 4, 5, '规格', '型号', '红色', '产地', '2024-01-02', 30, 7.5, '品牌', 10, '厂商', "
          "'备注', 0, 11, 12, 13, 14, 15, '2020-01-01 00:00:00', '690', 9, 1, 100, 'YJ', 1, 6, 12, 'X1', 'X10', 1, 1)");
  return db.Scalar("SELECT last_insert_rowid()").toInt();
}

}  // namespace

TEST(QuickAddGoods, AddAndCopyCarryOnlyTheQuickColumns) {
  TestDatabase db;
  FixedClock clock(Now);
  db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES (3, '五金', 0, 1)");
  const int source = FullSource(db);
  const QMap<QString, QString> from = RowOf(db, source);
  // These columns must stay NULL in every case. Because the source has values in them, none of
  // them can be among the copied quick columns.
  const QStringList never{"HasSubUnit", "SubUnitID", "SubUnitRate", "CustomField1", "CustomField10",
                          "IsScoreGood", "IsWarn"};
  struct Case {
    const char* name;
    std::function<TGoodsRecord()> make;
    QString type;       // GoodsTypeID of the new goods
    bool copiesSource;  // the quick columns hold the source's values
  };
  const Case cases[] = {
      {"add", [] { return NewQuickGoods(3); }, "3", false},
      {"copy", [&] { return QuickCopyOf(source); }, "3", true},
      {"copy whose type row is gone",
       [&] {
         db.Exec("DELETE FROM GoodsType WHERE GoodsTypeID = 3");
         return QuickCopyOf(source);
       },
       "3", true},
      {"copy of a goods that is gone", [] { return QuickCopyOf(999); }, "0", false},
  };
  for (const Case& c : cases) {
    TGoodsRecord record = c.make();
    record.SetValue("GoodsName", "新件");
    // RefusalText gives an empty string when CheckQuickGoods accepts, so once named every case
    // must pass the check.
    ASSERT_EQ(RefusalText([&] { CheckQuickGoods(record); }), "") << c.name;
    record.Save();
    const QMap<QString, QString> row = RowOf(db, record.GoodsID());
    ASSERT_FALSE(row.isEmpty()) << c.name;
    EXPECT_EQ(row["GoodsTypeID"], c.type) << c.name;
    EXPECT_EQ(row["IsValid"], "1") << c.name;
    EXPECT_EQ(row["AddDate"], "2024-05-06 07:08:09") << c.name;
    EXPECT_EQ(row["GoodsName"], "新件") << c.name;
    // These five columns are set by the quick path itself; every other quick column must hold
    // either the source's value or NULL.
    for (const QString& column : QuickGoodsColumns()) {
      if (column == "GoodsID" || column == "GoodsName" || column == "GoodsTypeID" || column == "IsValid" ||
          column == "AddDate")
        continue;
      EXPECT_EQ(row[column], c.copiesSource ? from[column] : QString("NULL")) << c.name << " " << column.toStdString();
    }
    for (const QString& column : never) EXPECT_EQ(row[column], "NULL") << c.name << " " << column.toStdString();
  }
  // The quick set is pinned at 29 columns, so adding or dropping one fails here.
  EXPECT_EQ(QuickGoodsColumns().size(), 29);
}

TEST(QuickAddGoods, AnEmptyNameIsRefused) {
  TestDatabase db;
  for (const QString& name : {QString(), QString("  ")}) {
    TGoodsRecord record = NewQuickGoods(1);
    record.SetValue("GoodsName", name);
    EXPECT_EQ(RefusalText([&] { CheckQuickGoods(record); }), "商品名称不能为空,请输入!");
  }
  TGoodsRecord named = NewQuickGoods(1);
  named.SetValue("GoodsName", "螺母");
  EXPECT_EQ(RefusalText([&] { CheckQuickGoods(named); }), "");
}
