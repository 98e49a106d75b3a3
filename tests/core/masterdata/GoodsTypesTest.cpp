/*
 * Tests the goods-type tree and the goods-type maintenance functions, each test against its own
 * scratch database. The helpers write GoodsType rows directly with chosen keys, parents and
 * SortNums, and read single columns back. TypeTable renders the whole table as one string, so a
 * test can compare it before and after a refused call to show that nothing was written.
 * ThreeLevels is the shared fixture for most tests. The first test builds a GoodsTypeTree from
 * literal rows with no database, to cover orphans, self-parents and cycles.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <QSqlQuery>

#include "core/masterdata/GoodsTypes.h"
#include "core/base/Storage.h"
#include "support/core/SignalCounter.h"
#include "support/core/TestDatabase.h"

namespace {

// Inserts a type with a chosen key, parent and SortNum.
void AddType(const TestDatabase& db, int id, int parent, const QString& name, int sortNum) {
  // The bound values follow the column list (id, name, parent, sortNum), not the order of the
  // function's parameters.
  db.Exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES (?, ?, ?, ?)",
          {id, name, parent, sortNum});
}

int SortNumOf(const TestDatabase& db, int id) {
  return db.Scalar("SELECT SortNum FROM GoodsType WHERE GoodsTypeID = ?", {id}).toInt();
}

int ParentOf(const TestDatabase& db, int id) {
  // A missing row gives an invalid QVariant, which toInt turns into 0, so a missing type reads the
  // same as a top-level one.
  return db.Scalar("SELECT ParentGoodsTypeID FROM GoodsType WHERE GoodsTypeID = ?", {id}).toInt();
}

// Every (key, parent, SortNum) of the table, for "nothing was written" checks.
QString TypeTable(const TestDatabase& db) {
  // Ordered by key so the string is stable, one "id/parent/sort/name;" entry per row, for example
  // "1/0/1/新类别;".
  QSqlQuery q = db.Exec("SELECT GoodsTypeID, ParentGoodsTypeID, SortNum, GoodsTypeName FROM GoodsType ORDER BY GoodsTypeID");
  QString all;
  while (q.next())
    all += QString("%1/%2/%3/%4;").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt()).arg(q.value(3).toString());
  return all;
}

// 1 食品 (10) > 2 水果 (20) > 4 苹果 (40); 1 > 3 饮料 (30); 5 日用 (50); 6 文具 (60) at top level.
void ThreeLevels(const TestDatabase& db) {
  // Each SortNum is ten times its key, so the SortNum order of siblings matches their key order.
  AddType(db, 1, 0, "食品", 10);
  AddType(db, 2, 1, "水果", 20);
  AddType(db, 3, 1, "饮料", 30);
  AddType(db, 4, 2, "苹果", 40);
  AddType(db, 5, 0, "日用", 50);
  AddType(db, 6, 0, "文具", 60);
}

}  // namespace

TEST(GoodsTypeTree, NestsSiblingsBySortNumAndGivesEveryTypeOnePlace) {
  // 7 hangs under a missing parent; 8 and 9 are each other's parent; 10 is its own parent; 11
  // hangs under the cycle.
  const GoodsTypeTree tree({{1, 0, "a", 30},
                            {2, 0, "b", 10},
                            {3, 1, "a1", 5},
                            {4, 1, "a2", 5},
                            {5, 3, "a1x", 1},
                            {7, 99, "orphan", 2},
                            {8, 9, "c1", 40},
                            {9, 8, "c2", 41},
                            {10, 10, "self", 42},
                            {11, 9, "under cycle", 43}});
  // Orphan 7 (SortNum 2), 2 (10) and 1 (30) come in SortNum order. Self-parented 10 and cycle
  // member 8 are listed after them, even though 8's SortNum 40 is below 10's 42.
  EXPECT_EQ(tree.Children(0), (QVector<int>{7, 2, 1, 10, 8}));
  EXPECT_EQ(tree.Children(1), (QVector<int>{3, 4}));  // equal SortNum: by key
  // Pre-order: each child is followed by its own descendants before the next sibling, so 5 comes
  // between 3 and 4.
  EXPECT_EQ(tree.Descendants(1), (QVector<int>{3, 5, 4}));
  // 9 is shown under 8 and 11 under 9, which breaks the 8/9 cycle at 8.
  EXPECT_EQ(tree.Descendants(8), (QVector<int>{9, 11}));
  EXPECT_TRUE(tree.Descendants(10).isEmpty());
  EXPECT_EQ(tree.ShownParent(5), 3);
  // ShownParent is the parent in the displayed tree, so 8 reports 0 although its stored parent is
  // 9.
  EXPECT_EQ(tree.ShownParent(8), 0);

  // Every type is reachable from the top level exactly once.
  QVector<int> all = tree.Children(0);
  for (int top : tree.Children(0)) all += tree.Descendants(top);
  EXPECT_EQ(all.size(), tree.Count());
  // The size check finds types that are missing, and the set check finds types that appear twice.
  EXPECT_EQ(QSet<int>(all.begin(), all.end()).size(), tree.Count());
}

TEST(GoodsTypeTree, CollectSubTypeIDsEndsOnACycleInTheDatabase) {
  TestDatabase db;
  ThreeLevels(db);
  // Read from the database in pre-order: 2, its child 4, then 3. The starting type itself is not
  // included.
  EXPECT_EQ(CollectSubTypeIDs(1), (QVector<int>{2, 4, 3}));
  EXPECT_TRUE(CollectSubTypeIDs(4).isEmpty());
  // 1 and 4 become each other's ancestors.
  db.Exec("UPDATE GoodsType SET ParentGoodsTypeID = 4 WHERE GoodsTypeID = 1");
  const QVector<int> below = CollectSubTypeIDs(1);
  EXPECT_EQ(below, (QVector<int>{2, 4, 3}));
}

TEST(GoodsTypeDefaults, FirstTypeUnitsAndFlagsAreMadeOnce) {
  TestDatabase db;
  ASSERT_EQ(db.Count("GoodsType"), 0);
  ASSERT_EQ(db.Count("GoodsUnit"), 0);

  // The first call on an empty table creates the type and returns true. The repeat calls on 96 and
  // 97 return false and add nothing.
  EXPECT_TRUE(EnsureDefaultGoodsType());
  EXPECT_TRUE(InitGoodsUnits());
  EXPECT_FALSE(EnsureDefaultGoodsType());
  EXPECT_FALSE(InitGoodsUnits());
  EXPECT_EQ(TypeTable(db), "1/0/1/新类别;");
  QSqlQuery units = db.Exec("SELECT GoodsUnitName FROM GoodsUnit ORDER BY GoodsUnitID");
  QStringList names;
  while (units.next()) names << units.value(0).toString();
  // Five default units, in key order.
  EXPECT_EQ(names, (QStringList{"支", "包", "个", "件", "套"}));

  // Rows 'a', 'b' and 'c' hold IsWarn/IsScoreGood of NULL/NULL, 0/0 and NULL/0.
  db.Exec("INSERT INTO GoodsInfo (GoodsName, IsWarn, IsScoreGood, IsValid) VALUES ('a', NULL, NULL, 1), "
          "('b', 0, 0, 1), ('c', NULL, 0, 1)");
  RepairGoodsFlags();
  // Only the NULL flags become 1: 'a' goes to 1/1, 'b' keeps 0/0, and 'c' goes to 1/0.
  EXPECT_EQ(db.Scalar("SELECT group_concat(IsWarn || '/' || IsScoreGood, ',') FROM "
                      "(SELECT IsWarn, IsScoreGood FROM GoodsInfo ORDER BY GoodsName)").toString(),
            "1/1,0/0,1/0");
}

TEST(GoodsTypeMaintenance, AddedTypesComeLastAmongTheirSiblings) {
  TestDatabase db;
  ThreeLevels(db);
  // After this every SortNum equals its key, which is the rule the new types are checked against
  // on 117 and 118.
  db.Exec("UPDATE GoodsType SET SortNum = GoodsTypeID");  // as types get it when added
  const int top = AddGoodsType(0);
  const int child = AddGoodsType(1);
  EXPECT_EQ(SortNumOf(db, top), top);
  EXPECT_EQ(SortNumOf(db, child), child);
  EXPECT_EQ(ParentOf(db, child), 1);
  EXPECT_EQ(db.Scalar("SELECT GoodsTypeName FROM GoodsType WHERE GoodsTypeID = ?", {top}).toString(), "新类别");
  const GoodsTypeTree tree = GoodsTypeTree::Load();
  // A new type sorts after all of its siblings, at the top level and under a parent alike.
  EXPECT_EQ(tree.Children(0).last(), top);
  EXPECT_EQ(tree.Children(1).last(), child);
}

TEST(GoodsTypeMaintenance, RenameStoresTheTextAndRefusesABlankName) {
  TestDatabase db;
  ThreeLevels(db);
  SignalCounter changed(DM_Main->Changes(), &TChangeNotifier::GoodsChanged);
  // Surrounding spaces are trimmed, and the apostrophe is stored as typed.
  EXPECT_TRUE(RenameGoodsType(2, " O'Neil's 水果 "));
  EXPECT_EQ(GoodsTypeTree::Load().Name(2), "O'Neil's 水果");
  // One successful rename sends exactly one GoodsChanged.
  EXPECT_EQ(changed.count(), 1);
  const QString before = TypeTable(db);
  EXPECT_FALSE(RenameGoodsType(2, "  "));
  EXPECT_FALSE(RenameGoodsType(77, "x"));
  // A blank name and an unknown key are both refused without writing anything.
  EXPECT_EQ(TypeTable(db), before);
}

TEST(GoodsTypeMaintenance, DeleteIsRefusedForValidGoodsAndForChildren) {
  TestDatabase db;
  ThreeLevels(db);
  // Type 4 holds a valid goods item, and type 3 holds only one with IsValid 0.
  db.Exec("INSERT INTO GoodsInfo (GoodsName, GoodsTypeID, IsValid) VALUES ('苹果1', 4, 1), ('旧饮料', 3, 0)");

  // RefusalText returns the message of a refused call, or "" when the call went through.
  EXPECT_EQ(RefusalText([] { DeleteGoodsType(4); }), "该类别不为空，不能删除！");
  EXPECT_EQ(RefusalText([] { DeleteGoodsType(1); }), "该类别下有下级分类，不能删除！");
  EXPECT_EQ(RefusalText([] { DeleteGoodsType(99); }), "");  // gone: nothing to refuse
  // None of the three calls on 144 to 146 removed a row.
  EXPECT_EQ(db.Count("GoodsType"), 6);

  // Only deleted goods and no child types: the type goes.
  EXPECT_EQ(RefusalText([] { DeleteGoodsType(3); }), "");
  EXPECT_FALSE(db.Scalar("SELECT 1 FROM GoodsType WHERE GoodsTypeID = 3").isValid());
  // A type that is its own parent has no children for this test.
  db.Exec("UPDATE GoodsType SET ParentGoodsTypeID = 6 WHERE GoodsTypeID = 6");
  EXPECT_EQ(RefusalText([] { DeleteGoodsType(6); }), "");
  EXPECT_FALSE(db.Scalar("SELECT 1 FROM GoodsType WHERE GoodsTypeID = 6").isValid());
}

TEST(GoodsTypeMaintenance, MovingAmongSiblingsSwapsTwoSortNums) {
  TestDatabase db;
  ThreeLevels(db);
  const QString before = TypeTable(db);
  // First up and last down write nothing; neither does an unknown type.
  EXPECT_FALSE(MoveTypeNode(1, TypeMoveDirection::Up));
  EXPECT_FALSE(MoveTypeNode(6, TypeMoveDirection::Down));
  EXPECT_FALSE(MoveTypeNode(4, TypeMoveDirection::Up));  // only child
  EXPECT_FALSE(MoveTypeNode(99, TypeMoveDirection::Up));
  EXPECT_EQ(TypeTable(db), before);

  // 5's neighbour above is 1 (10 < 50). The two exchange SortNums, and 6 keeps 60.
  EXPECT_TRUE(MoveTypeNode(5, TypeMoveDirection::Up));
  EXPECT_EQ(SortNumOf(db, 5), 10);
  EXPECT_EQ(SortNumOf(db, 1), 50);
  EXPECT_EQ(SortNumOf(db, 6), 60);
  EXPECT_EQ(GoodsTypeTree::Load().Children(0), (QVector<int>{5, 1, 6}));

  // 2 (20) and 3 (30) under 1 exchange SortNums.
  EXPECT_TRUE(MoveTypeNode(2, TypeMoveDirection::Down));
  EXPECT_EQ(GoodsTypeTree::Load().Children(1), (QVector<int>{3, 2}));
}

TEST(GoodsTypeMaintenance, UpOneLevelMakesTheTypeASiblingOfItsParent) {
  TestDatabase db;
  ThreeLevels(db);
  // 4 takes its parent 2's parent, 1, and keeps SortNum 40.
  EXPECT_TRUE(MoveTypeUpLevel(4));
  EXPECT_EQ(ParentOf(db, 4), 1);
  EXPECT_EQ(SortNumOf(db, 4), 40);
  EXPECT_TRUE(MoveTypeUpLevel(4));
  EXPECT_EQ(ParentOf(db, 4), 0);

  // A top-level type stays.
  const QString before = TypeTable(db);
  EXPECT_FALSE(MoveTypeUpLevel(4));
  EXPECT_FALSE(MoveTypeUpLevel(99));
  EXPECT_EQ(TypeTable(db), before);

  // A missing parent, and a cycle that would make the type its own parent, end at the top level.
  AddType(db, 7, 77, "orphan", 70);
  EXPECT_TRUE(MoveTypeUpLevel(7));
  EXPECT_EQ(ParentOf(db, 7), 0);
  AddType(db, 8, 9, "c1", 80);
  AddType(db, 9, 8, "c2", 90);
  // 8's parent is 9 and 9's parent is 8, so taking the grandparent would make 8 its own parent. It
  // goes to the top level instead.
  EXPECT_TRUE(MoveTypeUpLevel(8));
  EXPECT_EQ(ParentOf(db, 8), 0);
}
