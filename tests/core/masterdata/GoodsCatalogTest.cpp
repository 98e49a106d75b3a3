/*
 * Tests goods catalog searches and writes. FillGoods seeds three types (one nested under another),
 * one unit and seven goods, including a deleted one and texts with quotes, percent signs and
 * underscores. Listed runs the SQL from GoodsListStatement with its bound values inside an outer
 * query ordered by GoodsID, and returns the names. The search cases show that quick-search words
 * are split on blanks, including full-width spaces and control characters; that all words must
 * occur; that "%" and "_" match only themselves; and that case is ignored. The write tests cover
 * soft deletes refused for goods with stock, rollback, moving goods to a type, and the export
 * columns.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/masterdata/GoodsCatalog.h"
#include "core/masterdata/GoodsRecord.h"
#include "core/base/Storage.h"
#include "support/core/SignalCounter.h"
#include "support/core/TestDatabase.h"

namespace {

// A valid value of 0 marks a deleted goods.
struct GoodsRow {
  const char* name;
  const char* code;
  const char* spec;
  const char* brand;
  const char* color;
  int type;
  int valid;
};

// Goods whose texts hold quotes, percent signs, underscores and Chinese words.
void FillGoods(const TestDatabase& db) {
  db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES "
          "(1, '水果', 0, 1), (2, '饮料', 0, 2), (3, '果汁', 2, 3)");
  db.Exec("INSERT INTO GoodsUnit (GoodsUnitID, GoodsUnitName) VALUES (1, '个')");
  const GoodsRow rows[] = {
      {"红富士苹果", "A001", "大", "果园", "红色", 1, 1},
      {"青苹果", "A002", "中", "果园", "绿色", 1, 1},
      {"红苹果汁", "J001", "1L", "O'Neil", "", 3, 1},
      {"100%果汁", "J002", "50%_off", "", "", 3, 1},
      {"果汁50x", "J003", "", "", "", 3, 1},
      {"红苹果旧", "X001", "", "", "红色", 1, 0},
      {"Apple Juice", "j004", "", "", "", 2, 1},
  };
  // The texts are bound as values, so quotes and percent signs are stored literally. Every goods
  // gets unit 1.
  for (const GoodsRow& r : rows)
    db.Exec("INSERT INTO GoodsInfo (GoodsName, GoodCode, Spec, Brand, Color, GoodsTypeID, GoodsUnitID, IsValid) "
            "VALUES (?, ?, ?, ?, ?, ?, 1, ?)",
            {QString::fromUtf8(r.name), r.code, QString::fromUtf8(r.spec), QString::fromUtf8(r.brand),
             QString::fromUtf8(r.color), r.type, r.valid});
}

int IdOf(const TestDatabase& db, const QString& name) {
  return db.Scalar("SELECT GoodsID FROM GoodsInfo WHERE GoodsName = ?", {name}).toInt();
}

// Names of the goods the list statement finds, in key order.
QStringList Listed(const SqlCondition& condition) {
  const SqlStatement statement = GoodsListStatement(condition);
  // The outer ORDER BY makes the comparison independent of the statement's own order.
  QSqlQuery q = ExecSql("SELECT GoodsName FROM (" + statement.sql + ") ORDER BY GoodsID", statement.values);
  QStringList names;
  while (q.next()) names << q.value(0).toString();
  return names;
}

}  // namespace

TEST(GoodsSearch, QuickSearchWordsAreBoundAndAllMustOccur) {
  TestDatabase db;
  FillGoods(db);
  struct Case {
    const char* text;
    QStringList found;
  };
  const Case cases[] = {
      {"红 苹果", {"红富士苹果", "红苹果汁"}},
      {"红\u3000苹果", {"红富士苹果", "红苹果汁"}},   // a full-width space separates words
      {"  苹果  果园 ", {"红富士苹果", "青苹果"}},      // words in different columns
      {"红色", {"红富士苹果"}},                         // colour; the deleted goods is not listed
      {"O'Neil", {"红苹果汁"}},
      {"'", {"红苹果汁"}},
      {"100%", {"100%果汁"}},
      {"%", {"100%果汁"}},                              // "%" is a plain character
      {"_", {"100%果汁"}},                              // and so is "_"
      {"0%_o", {"100%果汁"}},
      {"apple", {"Apple Juice"}},                       // case does not matter
      {"J00", {"红苹果汁", "100%果汁", "果汁50x", "Apple Juice"}},
      {"\"; DROP TABLE GoodsInfo; --", {}},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(Listed(QuickSearchCondition(QuickSearchWords(text))), c.found) << c.text;
  }
  EXPECT_EQ(db.Count("GoodsInfo"), 7);
  EXPECT_EQ(QuickSearchWords(QString::fromUtf8(" \u3000 ")), QStringList());
  EXPECT_TRUE(QuickSearchCondition({}).IsEmpty());
  // An empty condition lists all six valid goods and leaves out the deleted one.
  EXPECT_EQ(Listed(QuickSearchCondition({})).size(), 6);  // every valid goods
}

// Hostile search text: many words, a very long text, control characters. The statement is always
// one SQLite takes; control characters are blanks, never the end of a pattern.
TEST(GoodsSearch, HostileTextGivesAMessageOrTheRightGoods) {
  TestDatabase db;
  FillGoods(db);
  QStringList many;
  for (int i = 0; i < 200; ++i) many << "汁";
  // Two hundred identical words still make one statement that runs and finds the three "汁" goods.
  EXPECT_EQ(Listed(QuickSearchCondition(many)), (QStringList{"红苹果汁", "100%果汁", "果汁50x"}));  // no driver error
  EXPECT_EQ(Listed(QuickSearchCondition(many + QStringList{"x"})), QStringList{"果汁50x"});

  struct Case {
    QString text;
    QString message;     // of the search box
    QStringList found;   // when it may run
  };
  const QString nul(QChar(0));
  // 200 words exceed the 20-word limit, and 60000 characters exceed the 200-character limit.
  // Exactly 20 words pass and search normally.
  const Case cases[] = {
      {many.join(' '), "查询关键字太多,不能超过20个!", {}},
      {QString(60000, QChar(u'汁')), "查询内容太长,不能超过200个字!", {}},
      {QStringList(many.mid(0, 20)).join(' '), "", {"红苹果汁", "100%果汁", "果汁50x"}},
      {"J00" + nul, "", {"红苹果汁", "100%果汁", "果汁50x", "Apple Juice"}},
      {"红" + nul + "苹果", "", {"红富士苹果", "红苹果汁"}},  // a control character separates words
      {"青\t苹果\r\n", "", {"青苹果"}},
  };
  for (const Case& c : cases) {
    // The limits are checked on the text after SearchText and on the number of words it splits
    // into.
    const QString text = SearchText(c.text);
    const QStringList words = QuickSearchWords(text);
    EXPECT_EQ(SearchLimitMessage(text, words.size()), c.message) << c.text.left(20).toStdString();
    if (c.message.isEmpty()) {
      EXPECT_EQ(Listed(QuickSearchCondition(words)), c.found) << c.text.left(20).toStdString();
    }
  }
  EXPECT_EQ(QuickSearchWords(nul), QStringList());  // only a NUL: no words, as an empty box

  // A box of the search dialog: a NUL is dropped from the pattern, it never finds everything.
  GoodsSearchFields fields;
  // The NUL is dropped, so "A", NUL, "002" matches A002. "Z" followed by NUL finds nothing rather
  // than everything.
  fields.goodCode = "A" + nul + "002";
  EXPECT_EQ(Listed(GoodsSearchCondition(fields)), QStringList{"青苹果"});
  fields.goodCode = "Z" + nul;
  EXPECT_TRUE(Listed(GoodsSearchCondition(fields)).isEmpty());
}

TEST(GoodsSearch, SearchDialogFieldsMustAllMatch) {
  TestDatabase db;
  FillGoods(db);
  struct Case {
    GoodsSearchFields fields;
    QStringList found;
  };
  // Each non-empty field must match. "50%_" matches the spec "50%_off" literally, and "x" in the
  // last field matches no goods.
  const Case cases[] = {
      {{"苹果", "", "", "", ""}, {"红富士苹果", "青苹果", "红苹果汁"}},
      {{"苹果", "A", "", "", ""}, {"红富士苹果", "青苹果"}},
      {{"", "", "50%_", "", ""}, {"100%果汁"}},
      {{"", "", "", "", "x"}, {}},
      {{"红 苹果", "", "", "", ""}, {}},  // blanks are part of the text
  };
  for (const Case& c : cases) EXPECT_EQ(Listed(GoodsSearchCondition(c.fields)), c.found) << c.fields.goodsName.toStdString();
  EXPECT_TRUE(GoodsSearchCondition({}).IsEmpty());
}

TEST(GoodsList, ListsValidGoodsOfTheTypesWithTheirNames) {
  TestDatabase db;
  FillGoods(db);
  // Only valid goods of the listed types appear, so the deleted apple is missing. An empty type
  // list finds nothing, unlike an empty search condition.
  EXPECT_EQ(Listed(GoodsOfTypesCondition({1})), (QStringList{"红富士苹果", "青苹果"}));
  EXPECT_EQ(Listed(GoodsOfTypesCondition({2, 3})), (QStringList{"红苹果汁", "100%果汁", "果汁50x", "Apple Juice"}));
  EXPECT_TRUE(Listed(GoodsOfTypesCondition({})).isEmpty());
  // The list statement carries the type and unit names with each goods.
  const SqlStatement statement = GoodsListStatement(GoodsOfTypesCondition({1}));
  QSqlQuery q = ExecSql(statement.sql, statement.values);
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value("GoodsTypeName").toString(), "水果");
  EXPECT_EQ(q.value("GoodsUnitName").toString(), "个");
}

TEST(GoodsWrites, DeleteIsSoftAndLeavesGoodsWithStockAlone) {
  TestDatabase db;
  FillGoods(db);
  const int a = IdOf(db, "红富士苹果"), b = IdOf(db, "青苹果"), c = IdOf(db, "红苹果汁");
  // A stock row makes goods b count as in use.
  db.Exec("INSERT INTO GoodsStockDetail (GoodsID, StorageID, Amount, RetainAmount) VALUES (?, 1, 5, 0)", {b});
  SignalCounter changed(DM_Main->Changes(), &TChangeNotifier::GoodsChanged);

  // DeleteGoods returns the goods it refused. The others are marked invalid but kept, and one
  // GoodsChanged signal covers the batch.
  const QVector<GoodsRef> inUse = DeleteGoods({{a, "红富士苹果"}, {b, "青苹果"}, {c, "红苹果汁"}});
  ASSERT_EQ(inUse.size(), 1);
  EXPECT_EQ(inUse[0].goodsId, b);
  EXPECT_EQ(GoodsInUseMessage(inUse), "商品青苹果正在使用中，不能被删除;\r\n");
  // In GoodsID order a, b, c, the IsValid values read "010".
  EXPECT_EQ(db.Scalar("SELECT group_concat(IsValid, '') FROM (SELECT IsValid FROM GoodsInfo WHERE GoodsID IN (?, ?, ?) "
                      "ORDER BY GoodsID)", {a, b, c}).toString(),
            "010");
  EXPECT_EQ(db.Count("GoodsInfo"), 7);  // nothing is removed
  EXPECT_EQ(changed.count(), 1);

  // Nothing deletable: nothing changes and nothing is announced.
  EXPECT_EQ(DeleteGoods({{b, "青苹果"}}).size(), 1);
  EXPECT_EQ(changed.count(), 1);
  // Each refused entry adds its own line ending in ";\r\n", even when the same goods is listed
  // twice.
  EXPECT_EQ(GoodsInUseMessage(DeleteGoods({{b, "青苹果"}, {b, "青苹果"}})),
            "商品青苹果正在使用中，不能被删除;\r\n商品青苹果正在使用中，不能被删除;\r\n");
}

TEST(GoodsWrites, DeleteRollsBackWhenAWriteFails) {
  TestDatabase db;
  FillGoods(db);
  const int a = IdOf(db, "红富士苹果"), b = IdOf(db, "青苹果");
  // The second update fails: the first is undone with it.
  db.Exec(QString("CREATE TRIGGER NoDelete BEFORE UPDATE OF IsValid ON GoodsInfo WHEN NEW.GoodsID = %1 "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(b));
  EXPECT_THROW(DeleteGoods({{a, "a"}, {b, "b"}}), DbError);
  EXPECT_EQ(db.Scalar("SELECT IsValid FROM GoodsInfo WHERE GoodsID = ?", {a}).toInt(), 1);
}

TEST(GoodsWrites, MoveToTypeFilesEverySelectedGoods) {
  TestDatabase db;
  FillGoods(db);
  const int a = IdOf(db, "红富士苹果"), b = IdOf(db, "青苹果");
  // Both goods are moved to type 3 and the call returns true.
  EXPECT_TRUE(MoveGoodsToType({a, b}, 3));
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM GoodsInfo WHERE GoodsTypeID = 3 AND GoodsID IN (?, ?)", {a, b}).toInt(), 2);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM GoodsInfo WHERE GoodsTypeID = 1").toInt(), 1);  // the deleted one stays
  // A type that is gone: nothing is written.
  EXPECT_FALSE(MoveGoodsToType({a}, 42));
  EXPECT_EQ(db.Scalar("SELECT GoodsTypeID FROM GoodsInfo WHERE GoodsID = ?", {a}).toInt(), 3);
  // The confirmation text puts the target type's name at its end.
  EXPECT_EQ(GoodsMovedMessage("果汁"), "选中商品已移动到类别果汁下");
}

TEST(GoodsExport, SeventeenColumnsInOrder) {
  // Each column pairs a field name with its Chinese header.
  const auto& columns = GoodsExportColumns();
  ASSERT_EQ(columns.size(), 17);
  EXPECT_EQ(columns.first(), qMakePair(QString("RecId"), QString("序号")));
  EXPECT_EQ(columns[5], qMakePair(QString("GoodsUnitName"), QString("单位")));
  EXPECT_EQ(columns[13], qMakePair(QString("Brand"), QString("品牌")));
  EXPECT_EQ(columns.last(), qMakePair(QString("Remark"), QString("备注")));
}
