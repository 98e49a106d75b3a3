/*
 * Tests the duplicate listing and the goods settings. FillTwins inserts thirteen goods.
 * RepeatGoodsCondition, run through GoodsListStatement, must list the valid goods that share a
 * name, compared without letter case, and the chosen code, spec and model columns, with NULL and
 * empty equal. Its query plan must probe the name index. ReadGoodsSettings and WriteGoodsSettings
 * round-trip the ini keys that GoodsExists follows.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/masterdata/GoodsCatalog.h"
#include "core/masterdata/GoodsEditorData.h"
#include "core/masterdata/GoodsRepeat.h"
#include "support/core/TestDatabase.h"

namespace {

// Goods 1 .. 12 (by their names' numbers): NULL and empty codes, letter case, a voided twin, specs
// and models.
void FillTwins(const TestDatabase& db) {
  // QVariant fields let a row hold NULL, as a null QVariant, apart from an empty string.
  struct Row {
    const char* name;
    QVariant code;
    QVariant spec;
    QVariant model;
    int valid;
  };
  const Row rows[] = {
      {"苹果", QVariant(), QVariant(), QVariant(), 1},   // 1
      {"苹果", "", "", "", 1},                          // 2: empty where 1 has nothing
      {"苹果", "A1", QVariant(), QVariant(), 1},         // 3
      {"苹果", "A1", QVariant(), QVariant(), 1},         // 4
      {"苹果", "B1", QVariant(), QVariant(), 1},         // 5
      {"香蕉", "X", QVariant(), QVariant(), 1},          // 6
      {"香蕉", "X", QVariant(), QVariant(), 0},          // 7: voided twin of 6
      {"Pear", "p1", QVariant(), QVariant(), 1},         // 8
      {"PEAR", "P1", QVariant(), QVariant(), 1},         // 9: letter case differs
      {"桔子", QVariant(), "大", "M1", 1},               // 10
      {"桔子", QVariant(), "大", "M2", 1},               // 11
      {"桔子", QVariant(), "小", "M1", 1},               // 12
      {"O'Neil 50%", "Q", QVariant(), QVariant(), 1},    // 13: alone
  };
  for (const Row& r : rows) {
    db.Exec("INSERT INTO GoodsInfo (GoodsName, GoodCode, Spec, Model, IsValid) VALUES (?, ?, ?, ?, ?)",
            {QString::fromUtf8(r.name), r.code, r.spec, r.model, r.valid});
  }
}

// Wraps the statement and sorts by GoodsID, so the list compares the same whatever order the
// statement itself gives.
QList<int> Listed(const SqlCondition& condition) {
  const SqlStatement statement = GoodsListStatement(condition);
  QSqlQuery q = ExecSql("SELECT GoodsID FROM (" + statement.sql + ") ORDER BY GoodsID", statement.values);
  QList<int> ids;
  while (q.next()) ids << q.value(0).toInt();
  return ids;
}

}  // namespace

TEST(CheckRepeat, ListsTheValidGoodsThatShareTheChosenColumns) {
  TestDatabase db;
  FillTwins(db);
  struct Case {
    const char* what;
    RepeatColumns columns;
    QList<int> listed;
  };
  // Name only drops 6, whose twin 7 is voided, and 13. Adding the code drops 5, alone with B1,
  // while 1 and 2 still pair as NULL and empty. Adding the spec drops 12 (小), adding the model
  // drops 11 (M2). With spec and model but no code, 5 returns and all three 桔子 differ.
  const Case cases[] = {
      {"name only", {false, false, false}, {1, 2, 3, 4, 5, 8, 9, 10, 11, 12}},
      {"name and code", {true, false, false}, {1, 2, 3, 4, 8, 9, 10, 11, 12}},
      {"name, code and spec", {true, true, false}, {1, 2, 3, 4, 8, 9, 10, 11}},
      {"name, code and model", {true, false, true}, {1, 2, 3, 4, 8, 9, 10, 12}},
      {"name, spec and model", {false, true, true}, {1, 2, 3, 4, 5, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SqlCondition condition = RepeatGoodsCondition(c.columns);
    // The condition binds no values; it is SQL text alone.
    EXPECT_TRUE(condition.values.isEmpty());
    EXPECT_EQ(Listed(condition), c.listed);
  }
}

TEST(CheckRepeat, ProbesTheNameIndexInsteadOfGroupingTheTable) {
  TestDatabase db;
  const SqlStatement statement = GoodsListStatement(RepeatGoodsCondition({true, true, true}));
  QSqlQuery plan = db.Exec("EXPLAIN QUERY PLAN " + statement.sql, statement.values);
  QString details;
  while (plan.next()) details += plan.value(3).toString() + "\n";
  EXPECT_TRUE(details.contains("USING INDEX IX_GoodsInfo_GoodsName")) << details.toStdString();
  // No temporary B-tree means no grouping or sorting over the whole table.
  EXPECT_FALSE(details.contains("TEMP B-TREE")) << details.toStdString();
}

TEST(GoodsSettings, AFreshFileShowsWhatTheEditorApplies) {
  IniFileScope ini;
  // Everything is on but displaySubType when the file holds none of the keys.
  const GoodsSettings settings = ReadGoodsSettings();
  EXPECT_TRUE(settings.notAllowRepeat);
  EXPECT_TRUE(settings.goodsCodeRepeat);
  EXPECT_TRUE(settings.specRepeat);
  EXPECT_TRUE(settings.modelRepeat);
  EXPECT_FALSE(settings.displaySubType);
}

TEST(GoodsSettings, WritesAllSixKeysAndTheEditorFollows) {
  TestDatabase db;
  IniFileScope ini;
  db.Exec("INSERT INTO GoodsInfo (GoodsName, GoodCode, Spec, Model, IsValid) VALUES ('苹果', 'A1', '大', 'X', 1)");
  // Another 规格: no duplicate while 规格 is compared.
  EXPECT_FALSE(GoodsExists("苹果", "A1", 0, "X", "小"));

  GoodsSettings settings = ReadGoodsSettings();
  settings.specRepeat = false;
  settings.displaySubType = true;
  WriteGoodsSettings(settings);
  // GoodsNameRepeat is written as 1 alongside the five flags read back above.
  const QPair<IniKey, const char*> written[] = {
      {IniKeys::NotAllowRepeat, "1"}, {IniKeys::GoodsNameRepeat, "1"},     {IniKeys::GoodsCodeRepeat, "1"},
      {IniKeys::SpecRepeatInEditor, "0"}, {IniKeys::ModelRepeatInEditor, "1"}, {IniKeys::DisplaySubType, "1"},
  };
  for (const auto& [key, value] : written) {
    SCOPED_TRACE(key.key);
    // Read with a default no key has, so that only what was written counts.
    EXPECT_EQ(IniRead(QString::fromUtf8(key.section), QString::fromUtf8(key.key), "absent"), value);
  }
  // With spec off, the same call that found no duplicate now finds one.
  EXPECT_TRUE(GoodsExists("苹果", "A1", 0, "X", "小"));

  settings.notAllowRepeat = false;
  WriteGoodsSettings(settings);
  EXPECT_EQ(IniRead("Goods", "NotAllowRepeat", "absent"), "0");
  // With the test off, even an identical goods is no duplicate.
  EXPECT_FALSE(GoodsExists("苹果", "A1", 0, "X", "大"));
}
