/*
 * These tests check the import lookups, which turn an imported row's texts into keys: a unit, a
 * room, a type or a goods is found ignoring case, or made once. Every test runs on its own
 * TestDatabase owned by the fixture. AddGoods inserts goods rows with bound values. Several cases
 * use texts with quotes to show that the text is bound as a value, never spliced into SQL. When a
 * name matches several rows, the highest key is returned. Goods matching compares the name plus
 * the ticked columns, skips invalid goods, and creates a new goods with its unit and type when
 * nothing matches.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/base/Storage.h"
#include "core/bills/ImportLookups.h"
#include "support/core/TestDatabase.h"

namespace {

class ImportLookupsTest : public ::testing::Test {
 protected:
  // The quote-safe insert of one goods row. A null code stays NULL, which the matching cases rely
  // on. The call returns the new key.
  int AddGoods(const QVariant& name, const QVariant& code, const QVariant& spec = QVariant(), const QVariant& model = QVariant(),
               int isValid = 1) {
    return db_.Exec(QStringLiteral("INSERT INTO GoodsInfo (GoodsName, GoodCode, Spec, Model, IsValid) VALUES (?, ?, ?, ?, ?)"),
                    {name, code, spec, model, isValid})
        .lastInsertId()
        .toInt();
  }
  // Runs a scalar SQL query and returns its result as a count.
  qint64 CountWhere(const QString& sql, const QVariantList& values = {}) const { return db_.Scalar(sql, values).toLongLong(); }

  // This database is fresh for each test, so counts taken before a call are exact baselines.
  TestDatabase db_;
};

}  // namespace

TEST_F(ImportLookupsTest, UnitsAndRoomsAreFoundIgnoringCaseOrMadeOnceWithTheTextBound) {
  const int unitsBefore = static_cast<int>(db_.Count(QStringLiteral("GoodsUnit")));
  // "Box" and "BOX" resolve to one unit, and likewise "O'Brien" and "o'brien".
  const int box = GetGoodsUnitID(QStringLiteral("Box"));
  EXPECT_EQ(GetGoodsUnitID(QStringLiteral("BOX")), box);
  const int quoted = GetGoodsUnitID(QStringLiteral("O'Brien"));
  EXPECT_EQ(GetGoodsUnitID(QStringLiteral("o'brien")), quoted);
  // An empty text and an unmapped one name the same unit of empty name.
  const int empty = GetGoodsUnitID(QStringLiteral(""));
  EXPECT_EQ(GetGoodsUnitID(QString()), empty);
  EXPECT_EQ(db_.Count(QStringLiteral("GoodsUnit")), unitsBefore + 3);
  EXPECT_EQ(db_.Scalar(QStringLiteral("SELECT GoodsUnitName FROM GoodsUnit WHERE GoodsUnitID = ?"), {empty}).toString(), QString());
  // Of two equal names the later key counts.
  const int later = db_.Exec(QStringLiteral("INSERT INTO GoodsUnit (GoodsUnitName) VALUES ('box')")).lastInsertId().toInt();
  EXPECT_EQ(GetGoodsUnitID(QStringLiteral("Box")), later);

  // A made room takes the text as both its StorageName and its StorageCode. A null text makes a
  // separate room with empty name and code.
  const int room = GetStorageID(QStringLiteral("A'库"));
  EXPECT_EQ(GetStorageID(QStringLiteral("a'库")), room);
  const int blankRoom = GetStorageID(QString());
  EXPECT_NE(blankRoom, room);
  QSqlQuery q = db_.Exec(QStringLiteral("SELECT StorageName, StorageCode FROM StorageInfo WHERE StorageID IN (?, ?) ORDER BY StorageID"),
                         {room, blankRoom});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), QStringLiteral("A'库"));
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("A'库"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), QString());
  EXPECT_EQ(q.value(1).toString(), QString());
}

TEST_F(ImportLookupsTest, TypesAreFoundAnywhereInTheTreeOrMadeOnceAsValidRootTypes) {
  const int parent = db_.Exec(QStringLiteral("INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID) VALUES ('上级', 0)")).lastInsertId().toInt();
  const int child = db_.Exec(QStringLiteral("INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID) VALUES ('Sub', ?)"), {parent})
                        .lastInsertId()
                        .toInt();
  // "sub" finds the child type "Sub" under its parent, so the lookup is not limited to root types.
  EXPECT_EQ(GetGoodsTypeID(QStringLiteral("sub")), child);
  // The second call returns the same key. The made type is a root (parent 0), valid, and its
  // SortNum equals its own key.
  const int made = GetGoodsTypeID(QStringLiteral("导入产品分类"));
  EXPECT_EQ(GetGoodsTypeID(QStringLiteral("导入产品分类")), made);
  QSqlQuery q = db_.Exec(QStringLiteral("SELECT ParentGoodsTypeID, IsValid, SortNum FROM GoodsType WHERE GoodsTypeID = ?"), {made});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 0);
  EXPECT_EQ(q.value(1).toInt(), 1);
  EXPECT_EQ(q.value(2).toInt(), made);
}

TEST_F(ImportLookupsTest, GoodsMatchOnTheNameAndTheTickedColumns) {
  const int cup = AddGoods(QStringLiteral("Cup"), QStringLiteral("C-1"), QStringLiteral("大"), QStringLiteral("M1"));
  const int noCode = AddGoods(QStringLiteral("Bowl"), QVariant());            // saved without a code
  const int emptySpec = AddGoods(QStringLiteral("Plate"), QStringLiteral(""), QStringLiteral(""));
  AddGoods(QStringLiteral("Gone"), QStringLiteral("G"), QVariant(), QVariant(), 0);  // not valid
  const int older = AddGoods(QStringLiteral("Pan"), QStringLiteral("P"));
  const int newer = AddGoods(QStringLiteral("PAN"), QStringLiteral("p"));
  (void)older;

  // By default, matching uses the name and the code. nameOnly unticks the three extra columns, and
  // all ticks every one of them.
  const TGoodsMatchCriteria byCode;  // the defaults: name and code
  const TGoodsMatchCriteria nameOnly{false, false, false};
  const TGoodsMatchCriteria all{true, true, true};
  struct Case {
    const char* what;
    TImportGoodsText row;
    TGoodsMatchCriteria criteria;
    int expected;  // 0: a new goods
  };
  // Notable cases: " Cup" with a leading blank is not trimmed and so makes a new goods. An empty
  // or null code matches a goods saved with a NULL code. Model is compared ignoring case. Invalid
  // goods are skipped. Of Pan and PAN, the later key wins.
  const Case cases[] = {
      {"name and code, case ignored", {"cup", "c-1", "", "", ""}, byCode, cup},
      {"another code", {"Cup", "C-2", "", "", ""}, byCode, 0},
      {"code unticked", {"Cup", "C-2", "", "", ""}, nameOnly, cup},
      {"name with a blank", {" Cup", "C-1", "", "", ""}, byCode, 0},
      {"no code in row or goods", {"Bowl", "", "", "", ""}, byCode, noCode},
      {"unmapped code", {"Bowl", QString(), "", "", ""}, byCode, noCode},
      {"empty spec equals empty spec", {"Plate", "", "", "", ""}, all, emptySpec},
      {"all agree", {"Cup", "C-1", "大", "m1", ""}, all, cup},
      {"model differs", {"Cup", "C-1", "大", "M2", ""}, all, 0},
      {"invalid goods never match", {"Gone", "G", "", "", ""}, byCode, 0},
      {"the highest key wins", {"pan", "P", "", "", ""}, byCode, newer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The guard is rolled back after each case, so goods created in one case cannot be matched by
    // a later one.
    TransactionGuard guard;  // each case leaves the table as it was
    bool created = false;
    const int id = GetGoodsID(c.row, c.criteria, {}, &created);
    if (c.expected) {
      EXPECT_EQ(id, c.expected);
      EXPECT_FALSE(created);
    } else {
      EXPECT_TRUE(created);
      // A created goods gets a key above every inserted row; newer is the last one inserted.
      EXPECT_GT(id, newer);
    }
    guard.Rollback();
  }
}

TEST_F(ImportLookupsTest, ANewGoodsTakesTheRowsTextsItsUnitAndThePlacement) {
  // An existing O'Brien with code K1. The row's code K2 under the default criteria therefore makes
  // a new goods.
  AddGoods(QStringLiteral("O'Brien"), QStringLiteral("K1"));
  TransactionGuard chunk;  // an importer's lookups run inside the chunk of its rows
  TImportLookups lookups;
  const TImportGoodsText row{QStringLiteral("O'Brien"), QStringLiteral("K2"), QStringLiteral("规'格"), QString(), QStringLiteral("箱")};
  bool created = false;
  const int first = lookups.GetGoodsID(row, {}, {}, &created);
  EXPECT_TRUE(created);
  // The second call matches the goods just made, so only one goods and one import type exist.
  const int second = lookups.GetGoodsID(row, {}, {}, &created);  // the type is made once, the goods reused
  EXPECT_FALSE(created);
  EXPECT_EQ(second, first);
  // The third argument gives the type name and the remark for a goods the call has to make.
  // Without it, the import type is used and the remark stays NULL.
  const int other = lookups.GetGoodsID({QStringLiteral("Kettle"), QString(), QString(), QString(), QStringLiteral("箱")}, {},
                                       {QStringLiteral("配方原料"), QStringLiteral("由配方导入")});
  EXPECT_EQ(CountWhere(QStringLiteral("SELECT COUNT(*) FROM GoodsType WHERE GoodsTypeName = '导入产品分类'")), 1);

  QSqlQuery q = db_.Exec(QStringLiteral(
      "SELECT G.GoodsName, G.GoodCode, G.Spec, G.Model, U.GoodsUnitName, T.GoodsTypeName, T.ParentGoodsTypeID, G.IsValid, "
      "G.Remark FROM GoodsInfo G JOIN GoodsUnit U ON U.GoodsUnitID = G.GoodsUnitID JOIN GoodsType T ON T.GoodsTypeID = G.GoodsTypeID "
      "WHERE G.GoodsID IN (?, ?) ORDER BY G.GoodsID"),
                         {first, other});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), QStringLiteral("O'Brien"));
  EXPECT_EQ(q.value(1).toString(), QStringLiteral("K2"));
  EXPECT_EQ(q.value(2).toString(), QStringLiteral("规'格"));
  EXPECT_EQ(q.value(3).toString(), QString());
  EXPECT_EQ(q.value(4).toString(), QStringLiteral("箱"));
  EXPECT_EQ(q.value(5).toString(), QStringLiteral("导入产品分类"));
  EXPECT_EQ(q.value(6).toInt(), 0);
  EXPECT_EQ(q.value(7).toInt(), 1);
  EXPECT_TRUE(q.value(8).isNull());
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(5).toString(), QStringLiteral("配方原料"));
  EXPECT_EQ(q.value(8).toString(), QStringLiteral("由配方导入"));
}

TEST_F(ImportLookupsTest, TheRowsUnitIsMadeAlsoWhenTheGoodsExists) {
  const int cup = AddGoods(QStringLiteral("Cup"), QStringLiteral("C"));
  // The row's unit 新单位 is created even though Cup is matched by its existing row.
  EXPECT_EQ(GetGoodsID({QStringLiteral("Cup"), QStringLiteral("C"), QString(), QString(), QStringLiteral("新单位")}), cup);
  EXPECT_EQ(CountWhere(QStringLiteral("SELECT COUNT(*) FROM GoodsUnit WHERE GoodsUnitName = ?"), {QStringLiteral("新单位")}), 1);
}
