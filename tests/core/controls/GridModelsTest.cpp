/*
 * Tests the grid data models. SqlGridModel loads a query's result from a test database in chunks
 * as views ask for them, sorts in SQL, and counts and sums over all records. MemoryGridModel sorts
 * and sums in memory, CompareGridValues orders mixed values, and GridGroupModel builds a group
 * tree over either kind of source. The two helpers turn a model column and a query's first column
 * into string lists, so the model can be compared with what the database returns directly.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include "core/controls/GridGroupModel.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "support/core/GridTestData.h"
#include "support/core/OtherProgram.h"

namespace {

// Reads only the rows the model has loaded (rowCount), so for a SqlGridModel the result depends on
// how far fetching has gone.
QStringList Column(const GridDataModel& model, const QString& field) {
  QStringList values;
  for (int r = 0; r < model.rowCount(); ++r) values.append(model.Value(r, field).toString());
  return values;
}

// Collects the first column of each result row. A statement that fails to run yields an empty
// list, because next() then returns false.
QStringList FromQuery(const GridTestDatabase& db, const QString& sql) {
  QStringList values;
  QSqlQuery q(db.Db());
  q.exec(sql);
  while (q.next()) values.append(q.value(0).toString());
  return values;
}

}  // namespace

// The "?" is bound to 0, so every record matches, and SetQuery loads just the first chunk.
// FieldIndex ignores case: "goodsname" finds column 1.
TEST(SqlGridModel, LoadsInChunksAsViewsAskAndEndsWithEveryRecord) {
  GridTestDatabase db(1000);
  SqlGridModel model;
  ASSERT_TRUE(model.SetQuery("SELECT * FROM Goods WHERE GoodsID > ?", {0}, db.ConnectionName()));
  EXPECT_EQ(model.rowCount(), SqlGridModel::ChunkSize);
  EXPECT_TRUE(model.canFetchMore({}));
  EXPECT_EQ(model.FieldIndex("goodsname"), 1);

  model.fetchMore({});
  EXPECT_EQ(model.rowCount(), 2 * SqlGridModel::ChunkSize);
  // Count and sums cover every record, loaded or not.
  EXPECT_EQ(model.RecordCount(), 1000);
  const double total = db.Scalar("SELECT TOTAL(TotalMoney) FROM Goods").toDouble();
  EXPECT_DOUBLE_EQ(model.Sums({model.FieldIndex("TotalMoney")}).value(0), total);
  EXPECT_EQ(model.rowCount(), 2 * SqlGridModel::ChunkSize);

  // FetchAll loads the rest, and the unsorted order must match a plain SELECT row for row.
  model.FetchAll();
  EXPECT_EQ(model.rowCount(), 1000);
  EXPECT_FALSE(model.canFetchMore({}));
  EXPECT_DOUBLE_EQ(model.Sums({model.FieldIndex("TotalMoney")}).value(0), total);
  EXPECT_EQ(Column(model, "GoodsID"), FromQuery(db, "SELECT GoodsID FROM Goods"));
}

// The expected query ends with rowid, so records with equal Brand and SalePrice must stay in
// record order. Texts compare without case, which puts "beta" between "Alpha" and "Gamma".
TEST(SqlGridModel, SortsInTheDatabaseIgnoringCaseAndByManyKeys) {
  GridTestDatabase db(300);
  SqlGridModel model;
  ASSERT_TRUE(model.SetQuery("SELECT GoodsID, GoodsName, Brand, SalePrice FROM Goods", {}, db.ConnectionName()));
  model.SetSortKeys({{model.FieldIndex("GoodsName"), Qt::DescendingOrder}});
  model.FetchAll();
  EXPECT_EQ(Column(model, "GoodsName"), FromQuery(db, "SELECT GoodsName FROM Goods ORDER BY GoodsName DESC"));

  model.SetSortKeys({{model.FieldIndex("Brand"), Qt::AscendingOrder}, {model.FieldIndex("SalePrice"), Qt::DescendingOrder}});
  model.FetchAll();
  EXPECT_EQ(Column(model, "GoodsID"),
            FromQuery(db, "SELECT GoodsID FROM Goods ORDER BY Brand, SalePrice DESC, rowid"));
  // "beta" sorts between "Alpha" and "Gamma": the text columns ignore case.
  EXPECT_EQ(model.Value(0, "Brand").toString(), "Alpha");
  EXPECT_EQ(model.Value(75, "Brand").toString(), "beta");
}

// Both columns are named GoodsID. Adding a sort must not rename them, or fields looked up by name
// before sorting would point elsewhere.
TEST(SqlGridModel, RepeatedColumnNamesKeepOneNamingWithAndWithoutOrder) {
  GridTestDatabase db(20);
  SqlGridModel model;
  ASSERT_TRUE(model.SetQuery("SELECT a.GoodsID, b.GoodsID, a.GoodsName FROM Goods a JOIN Goods b ON a.GoodsID = b.GoodsID",
                             {}, db.ConnectionName()));
  const QStringList fields = model.FieldNames();
  model.SetSortKeys({{2, Qt::AscendingOrder}});
  EXPECT_EQ(model.FieldNames(), fields);
  EXPECT_EQ(model.rowCount(), 20);
}

// After a failed SetQuery, the model reports the reason and has no rows or columns, and it offers
// nothing more to fetch. A later SetQuery on the same model works again.
TEST(SqlGridModel, AFailingStatementLeavesAnEmptyModelAndAReason) {
  GridTestDatabase db(5);
  SqlGridModel model;
  EXPECT_FALSE(model.SetQuery("SELECT * FROM NoSuchTable", {}, db.ConnectionName()));
  EXPECT_FALSE(model.LastError().isEmpty());
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
  EXPECT_FALSE(model.canFetchMore({}));
  // A trailing semicolon is no failure.
  EXPECT_TRUE(model.SetQuery("SELECT * FROM Goods;", {}, db.ConnectionName()));
  EXPECT_EQ(model.rowCount(), 5);
}

// An open list holds no read lock between chunks: another program's posting commits at once,
// and the connection of the list may VACUUM. Loading carries on where it stopped.
TEST(SqlGridModel, AnOpenListBlocksNeitherAnotherProgramNorACompaction) {
  GridTestDatabase db(1000);
  BusyTimeoutScope shortWait(100);
  OtherProgram other(db.FileName());
  // Both a plain list and a sorted one are checked. The sorted case uses GoodsID as a second key
  // so that its expected order is fully fixed.
  for (const bool sorted : {false, true}) {
    SqlGridModel model;
    ASSERT_TRUE(model.SetQuery("SELECT GoodsID, SalePrice FROM Goods", {}, db.ConnectionName()));
    if (sorted) model.SetSortKeys({{1, Qt::DescendingOrder}, {0, Qt::AscendingOrder}});
    // One chunk plus one fetchMore leaves records still to load, so the writes below happen while
    // the list is part-way through loading.
    ASSERT_EQ(model.rowCount(), SqlGridModel::ChunkSize);
    model.fetchMore({});
    ASSERT_TRUE(model.canFetchMore({}));

    // Exec returns empty text on success, so each "" means the statement went through.
    EXPECT_EQ(other.Exec("BEGIN IMMEDIATE"), "");
    EXPECT_EQ(other.Exec("UPDATE Goods SET GoodsName = 'changed' WHERE GoodsID = 1"), "");
    EXPECT_EQ(other.Exec("COMMIT"), "");  // needs the file to itself
    QSqlQuery vacuum(db.Db());
    EXPECT_TRUE(vacuum.exec("VACUUM")) << vacuum.lastError().text().toStdString();

    // Loading resumes after the update and the VACUUM. Only GoodsID is compared, so the changed
    // name of record 1 does not affect the check.
    model.FetchAll();
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(Column(model, "GoodsID"),
              FromQuery(db, sorted ? "SELECT GoodsID FROM Goods ORDER BY SalePrice DESC, GoodsID"
                                   : "SELECT GoodsID FROM Goods"));
  }
}

// Chunks end exactly at the last record, or one short of it: nothing is lost or read twice.
TEST(SqlGridModel, ChunksResumeByPositionWithoutGapsOrRepeats) {
  // The row counts sit around chunk edges: none, one, exactly one chunk, one past it, and exactly
  // two chunks.
  for (const int rows : {0, 1, SqlGridModel::ChunkSize, SqlGridModel::ChunkSize + 1, 2 * SqlGridModel::ChunkSize}) {
    GridTestDatabase db(rows);
    SqlGridModel model;
    ASSERT_TRUE(model.SetQuery("SELECT GoodsID FROM Goods WHERE GoodsID > ?", {0}, db.ConnectionName()));
    EXPECT_EQ(model.FieldNames(), QStringList{"GoodsID"}) << rows;
    int steps = 0;
    while (model.canFetchMore({}) && ++steps < 10) model.fetchMore({});
    EXPECT_EQ(model.rowCount(), rows);
    EXPECT_EQ(Column(model, "GoodsID"), FromQuery(db, "SELECT GoodsID FROM Goods")) << rows;
    EXPECT_EQ(model.RecordCount(), rows);
  }
}

// RecID is added after the query's single column, which gives it index 1, and it is calculated
// rather than read from the database.
TEST(SqlGridModel, RowNumberFieldCountsRecordsInTheirPresentOrder) {
  GridTestDatabase db(10);
  SqlGridModel model;
  model.SetRowNumberField("RecID");
  ASSERT_TRUE(model.SetQuery("SELECT GoodsID FROM Goods", {}, db.ConnectionName()));
  const int recId = model.FieldIndex("RecID");
  ASSERT_EQ(recId, 1);
  EXPECT_TRUE(model.IsCalculated(recId));
  model.SetSortKeys({{0, Qt::DescendingOrder}, {recId, Qt::AscendingOrder}});
  // The sort key on the calculated RecID is dropped, leaving only the GoodsID key.
  EXPECT_EQ(model.SortKeys().size(), 1);
  EXPECT_EQ(model.Value(0, "GoodsID").toInt(), 10);
  // After sorting GoodsID descending, the record with GoodsID 10 is row 0 and gets RecID 1. Row
  // numbers follow the displayed order, not the record.
  EXPECT_EQ(model.Value(0, recId).toInt(), 1);
  EXPECT_EQ(model.Value(9, recId).toInt(), 10);
}

// Sorting Name ascending gives null first, then "A" and "a": they are equal ignoring case and keep
// their input order. So Qty reads 4, 1, 3, 2, 2.5.
TEST(MemoryGridModel, SortsStablyAndSums) {
  MemoryGridModel model({"Name", "Qty"});
  model.SetRecords({{"b", 2}, {"A", 1}, {"a", 3}, {QVariant(), 4}, {"c", 2.5}});
  model.SetSortKeys({{0, Qt::AscendingOrder}});
  EXPECT_EQ(Column(model, "Qty"), QStringList({"4", "1", "3", "2", "2.5"}));
  // Qty descending gives 4 (null name), 3 (a), 2.5 (c), 2 (b), 1 (A). The sum is 2+1+3+4+2.5 =
  // 12.5.
  model.SetSortKeys({{1, Qt::DescendingOrder}});
  EXPECT_EQ(Column(model, "Name"), QStringList({"", "a", "c", "b", "A"}));
  EXPECT_DOUBLE_EQ(model.Sums({1}).value(0), 12.5);
  // With the sort cleared, the appended record appears last, at row 5.
  model.SetSortKeys({});
  model.AppendRecord({"d", 1});
  EXPECT_EQ(model.RecordCount(), 6);
  EXPECT_EQ(model.Value(5, "Name").toString(), "d");
}

// The order is null before anything, then numbers compared by value whether int or double, and
// numbers before text. Texts compare without case, so "abc" equals "ABC".
TEST(CompareGridValues, NullsFirstNumbersByValueTextsIgnoringCase) {
  EXPECT_LT(CompareGridValues(QVariant(), 0), 0);
  EXPECT_LT(CompareGridValues(9, 10.5), 0);
  EXPECT_EQ(CompareGridValues("abc", "ABC"), 0);
  EXPECT_LT(CompareGridValues(5, "a"), 0);
  EXPECT_GT(CompareGridValues("b", "A"), 0);
}

// Without grouping, the tree is flat with one row per record. SetGrouping takes field indexes and
// a callback that sorts the source by the same fields, because groups are built over the source's
// present order.
TEST(GridGroupModel, BuildsNestedGroupsOverTheSourceOrder) {
  MemoryGridModel source({"Brand", "Type", "Qty"});
  source.SetRecords({{"x", 1, 1}, {"Y", 2, 2}, {"X", 1, 3}, {"y", 1, 4}, {"x", 2, 5}});
  GridGroupModel groups;
  groups.SetSourceModel(&source);
  ASSERT_EQ(groups.rowCount(), 5);

  groups.SetGrouping({0, 1}, [&]() { source.SetSortKeys({{0, Qt::AscendingOrder}, {1, Qt::AscendingOrder}}); });
  // Brand ignores case: x, X and x make the x group with 3 records, and Y and y make the y group.
  ASSERT_EQ(groups.rowCount(), 2);  // x (any case), y
  const QModelIndex x = groups.index(0, 0);
  EXPECT_TRUE(groups.IsGroup(x));
  EXPECT_EQ(groups.data(x, GridGroupModel::GroupRecordCountRole).toInt(), 3);
  EXPECT_EQ(groups.rowCount(x), 2);  // types 1 and 2
  const QModelIndex x1 = groups.index(0, 0, x);
  EXPECT_EQ(groups.data(x1, GridGroupModel::GroupLevelRole).toInt(), 1);
  EXPECT_EQ(groups.rowCount(x1), 2);
  // Inside x/1 the records are Qty 1 and 3, so row 1, column 2 holds 3. Its parent is the group
  // row, always at column 0.
  const QModelIndex record = groups.index(1, 2, x1);
  EXPECT_FALSE(groups.IsGroup(record));
  EXPECT_EQ(groups.parent(record), x1.siblingAtColumn(0));
  EXPECT_EQ(groups.data(record).toInt(), 3);

  // Every source record maps to a row and back.
  for (int r = 0; r < source.rowCount(); ++r) {
    const QModelIndex index = groups.IndexOfSourceRow(r, 2);
    ASSERT_TRUE(index.isValid()) << r;
    EXPECT_EQ(groups.SourceRow(index), r);
    EXPECT_EQ(groups.data(index), source.Value(r, 2));
  }
  // A changed group value moves the record to its new group.
  source.SetValue(source.rowCount() - 1, 0, "x");
  EXPECT_EQ(groups.data(groups.index(0, 0), GridGroupModel::GroupRecordCountRole).toInt(), 4);

  // An empty grouping returns to the flat view without a callback.
  groups.SetGrouping({});
  EXPECT_EQ(groups.rowCount(), 5);
  EXPECT_FALSE(groups.IsGroup(groups.index(0, 0)));
}

TEST(GridGroupModel, LoadsLazilyFlatOrGrouped) {
  GridTestDatabase db(600);
  QSqlQuery(db.Db()).exec("UPDATE Goods SET Brand = NULL WHERE GoodsID % 10 = 0");
  SqlGridModel source;
  ASSERT_TRUE(source.SetQuery("SELECT * FROM Goods", {}, db.ConnectionName()));
  GridGroupModel groups;
  groups.SetSourceModel(&source);
  // Ungrouped, the group model follows the source's chunks and offers fetchMore just like the
  // source does.
  EXPECT_EQ(groups.rowCount(), SqlGridModel::ChunkSize);
  EXPECT_TRUE(groups.canFetchMore({}));
  groups.fetchMore({});
  EXPECT_EQ(groups.rowCount(), 2 * SqlGridModel::ChunkSize);

  // Grouped: the tree comes whole from the database, the records as they are shown.
  const int brand = source.FieldIndex("Brand");
  const int type = source.FieldIndex("TypeName");
  groups.SetGrouping({brand, type}, [&]() {
    source.SetSortKeys({{brand, Qt::DescendingOrder}, {type, Qt::AscendingOrder}});
  });
  // Right after grouping, not all 600 records are loaded. The group tree is complete without them.
  EXPECT_LT(source.rowCount(), 600);
  ASSERT_EQ(groups.rowCount(), 5);  // 华为, Gamma, beta, Alpha, then the empty brand last
  EXPECT_EQ(groups.data(groups.index(0, 0), GridGroupModel::GroupValueRole).toString(), "华为");
  // Sorting Brand descending puts the null group last, because nulls compare lowest.
  EXPECT_TRUE(groups.data(groups.index(4, 0), GridGroupModel::GroupValueRole).isNull());
  // Walking every group loads its records on demand. After the walk all 600 have been counted and
  // the source holds all of them.
  int records = 0;
  for (int g = 0; g < groups.rowCount(); ++g) {
    const QModelIndex group = groups.index(g, 0);
    const QVariant value = groups.data(group, GridGroupModel::GroupValueRole);
    for (int t = 0; t < groups.rowCount(group); ++t) {
      const QModelIndex inner = groups.index(t, 0, group);
      const QVariant typeName = groups.data(inner, GridGroupModel::GroupValueRole);
      for (int r = 0; r < groups.rowCount(inner); ++r) {
        ++records;
        ASSERT_EQ(CompareGridValues(groups.data(groups.index(r, brand, inner)), value), 0) << g << " " << t << " " << r;
        ASSERT_EQ(CompareGridValues(groups.data(groups.index(r, type, inner)), typeName), 0);
      }
    }
  }
  EXPECT_EQ(records, 600);
  EXPECT_EQ(source.rowCount(), 600);
  EXPECT_FALSE(groups.canFetchMore({}));
  // The same tree when every record is loaded already (counted in memory).
  const int groupsBefore = groups.rowCount();
  // Without a callback the source keeps its current sort. With every record already loaded, the
  // tree is built in memory and must match the one the database gave.
  groups.SetGrouping({brand, type});
  EXPECT_EQ(groups.rowCount(), groupsBefore);
  EXPECT_EQ(groups.rowCount(groups.index(0, 0)), 3);
}
