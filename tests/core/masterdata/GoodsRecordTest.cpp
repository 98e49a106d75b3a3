/*
 * Tests TGoodsRecord against the GoodsInfo table. Its column list matches the table in order. A
 * record made for adding gets preset columns and a type, refuses the key and unknown columns, and
 * saves one row with rounded prices and formatted dates. Load and Save then update that row in
 * place, and CopyOf copies every column but the key into a new row.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/masterdata/GoodsRecord.h"
#include "core/base/Storage.h"
#include "support/core/SignalCounter.h"
#include "support/core/TestDatabase.h"
#include "support/core/TestSupport.h"

TEST(GoodsRecord, ColumnsAreThoseOfTheUpgradedTable) {
  TestDatabase db;
  const QSqlRecord table = db.Db().record("GoodsInfo");
  QStringList names;
  for (int i = 0; i < table.count(); ++i) names << table.fieldName(i);
  // Compared as lists, so order counts as well as names.
  EXPECT_EQ(names, TGoodsRecord::Columns());
}

TEST(GoodsRecord, AddPresetsAndSave) {
  TestDatabase db;
  // A fixed clock makes the stored AddDate exact to the second.
  FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(8, 30, 5)));
  SignalCounter changed(DM_Main->Changes(), &TChangeNotifier::GoodsChanged);
  TGoodsRecord record = TGoodsRecord::ForAdd(7);
  EXPECT_TRUE(record.IsNew());
  // SetValue returns false for the key and for names that are no column; the lower-case goodsname
  // below is accepted.
  EXPECT_FALSE(record.SetValue("GoodsID", 5));
  EXPECT_FALSE(record.SetValue("NoSuchColumn", 5));
  record.SetValue("goodsname", "O'Neil 苹果");
  record.SetValue("SalePrice", 1.234567);
  record.SetValue("ProduceDate", QDate(2024, 1, 2));
  record.Save();
  ASSERT_GT(record.GoodsID(), 0);
  EXPECT_EQ(changed.count(), 1);

  QSqlQuery q = db.Exec("SELECT * FROM GoodsInfo WHERE GoodsID = ?", {record.GoodsID()});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value("GoodsName").toString(), "O'Neil 苹果");
  EXPECT_EQ(q.value("GoodsTypeID").toInt(), 7);
  EXPECT_EQ(q.value("IsValid").toInt(), 1);
  EXPECT_EQ(q.value("AddDate").toString(), "2024-03-05 08:30:05");
  EXPECT_EQ(q.value("HasSubUnit").toInt(), 0);
  EXPECT_EQ(q.value("IsScoreGood").toInt(), 1);
  EXPECT_EQ(q.value("IsWarn").toInt(), 1);
  // 1.234567 comes back as 1.2346, rounded to four places.
  EXPECT_DOUBLE_EQ(q.value("SalePrice").toDouble(), 1.2346);
  EXPECT_EQ(q.value("ProduceDate").toString(), "2024-01-02");
  // Columns never set stay NULL rather than empty.
  EXPECT_TRUE(q.value("GoodCode").isNull());

  // Changing the stored goods updates that row only.
  TGoodsRecord stored = TGoodsRecord::Load(record.GoodsID());
  stored.SetValue("GoodCode", "C-1");
  stored.SetValue("Spec", QVariant());
  stored.Save();
  // Still one row: Save on a loaded record updates, it does not insert.
  EXPECT_EQ(db.Count("GoodsInfo"), 1);
  EXPECT_EQ(db.Scalar("SELECT GoodCode FROM GoodsInfo").toString(), "C-1");
  EXPECT_THROW(TGoodsRecord::Load(999), VarloError);
}

TEST(GoodsRecord, CopyCarriesEveryColumnButTheKey) {
  TestDatabase db;
  QStringList sets;
  QVariantList values;
  // A value in every column.
  for (const QString& column : TGoodsRecord::Columns()) {
    if (column == "GoodsID") continue;
    sets << column;
    // Prices, storage and rates get 2.5; ids, flags, HasSubUnit and KeepQualityTerm get 3; every
    // other column gets its name plus a suffix, so each value fits its column.
    values << (column.contains("Price") || column.contains("Storage") || column.contains("Rate") ? QVariant(2.5)
               : column.endsWith("ID") || column.startsWith("Is") || column == "HasSubUnit" || column == "KeepQualityTerm"
                   ? QVariant(3)
                   : QVariant(column + "值"));
  }
  QStringList marks;
  for (int i = 0; i < sets.size(); ++i) marks << "?";
  db.Exec("INSERT INTO GoodsInfo (" + sets.join(',') + ") VALUES (" + marks.join(',') + ")", values);
  const int source = db.Scalar("SELECT GoodsID FROM GoodsInfo").toInt();

  TGoodsRecord copy = TGoodsRecord::CopyOf(source);
  EXPECT_TRUE(copy.IsNew());
  copy.Save();
  EXPECT_NE(copy.GoodsID(), source);
  QSqlQuery a = db.Exec("SELECT * FROM GoodsInfo WHERE GoodsID = ?", {source});
  QSqlQuery b = db.Exec("SELECT * FROM GoodsInfo WHERE GoodsID = ?", {copy.GoodsID()});
  ASSERT_TRUE(a.next() && b.next());
  // Every column after the first is compared; the keys already differ.
  for (int i = 1; i < a.record().count(); ++i) EXPECT_EQ(a.value(i), b.value(i)) << a.record().fieldName(i).toStdString();
}
