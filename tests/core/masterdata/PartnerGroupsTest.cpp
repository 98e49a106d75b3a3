/*
 * Tests the tree of partner groups for each customer kind, and the commands that add, rename,
 * delete, drop, move and file groups and partners. Each test works on its own scratch database.
 * AddGroup writes CustomerGroup rows directly, with GroupType 1 and a kind that defaults to
 * customer. Regions is the shared fixture, and GroupTable renders the table as a string for checks
 * that nothing was written.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <QSqlQuery>

#include "core/base/Common.h"
#include "core/masterdata/PartnerGroups.h"
#include "support/core/SignalCounter.h"
#include "support/core/TestDatabase.h"

namespace {

// The bound values follow the column list; GroupType is always 1 here.
void AddGroup(const TestDatabase& db, int id, int parent, const QString& name, int kind = ckCustomer) {
  db.Exec("INSERT INTO CustomerGroup (GroupID, ParentGroupID, GroupName, CustomerKind, GroupType) VALUES (?, ?, ?, ?, 1)",
          {id, parent, name, kind});
}

// A missing group reads as 0, the same as a top-level one.
int ParentOf(const TestDatabase& db, int id) {
  return db.Scalar("SELECT ParentGroupID FROM CustomerGroup WHERE GroupID = ?", {id}).toInt();
}

// Every (key/parent/name) of the table, for "nothing was written" checks.
QString GroupTable(const TestDatabase& db) {
  // One "id/parent/name;" entry per row, in key order.
  QSqlQuery q = db.Exec("SELECT GroupID, ParentGroupID, GroupName FROM CustomerGroup ORDER BY GroupID");
  QString all;
  while (q.next()) all += QString("%1/%2/%3;").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toString());
  return all;
}

// Customers: 1 华东 > 2 上海 > 4 浦东; 1 > 3 南京; 5 华北. Provider group 9.
void Regions(const TestDatabase& db) {
  AddGroup(db, 1, 0, "华东");
  AddGroup(db, 2, 1, "上海");
  AddGroup(db, 3, 1, "南京");
  AddGroup(db, 4, 2, "浦东");
  AddGroup(db, 5, 0, "华北");
  AddGroup(db, 9, 0, "供应商组", ckProvider);
}

}  // namespace

TEST(PartnerGroupTree, LoadsOneKindAndSurvivesCyclesAndMissingParents) {
  TestDatabase db;
  Regions(db);
  // 6 and 7 are each other's parent, 8 is its own, 10 hangs under a provider group.
  AddGroup(db, 6, 7, "c1");
  AddGroup(db, 7, 6, "c2");
  AddGroup(db, 8, 8, "self");
  AddGroup(db, 10, 9, "wrong tree");

  const PartnerGroupTree tree = PartnerGroupTree::Load(ckCustomer);
  // Nine customer groups: 1 to 8 and 10. Provider group 9 belongs to another tree.
  EXPECT_EQ(tree.Count(), 9);
  EXPECT_EQ(tree.FirstGroup(), 1);
  // 1 and 5 are the real tops. Self-parented 8, group 10 (whose parent belongs to the provider
  // tree) and cycle member 6 follow them at the top level.
  EXPECT_EQ(tree.Children(0), (QVector<int>{1, 5, 8, 10, 6}));
  EXPECT_EQ(tree.Descendants(1), (QVector<int>{2, 4, 3}));
  EXPECT_EQ(tree.Descendants(6), (QVector<int>{7}));
  EXPECT_TRUE(tree.IsBelow(4, 1));
  EXPECT_FALSE(tree.IsBelow(1, 4));
  // The cycle is broken at 6, which is shown at the top level, so 6 is not below 7.
  EXPECT_FALSE(tree.IsBelow(6, 7));
  QVector<int> all = tree.Children(0);
  for (int top : tree.Children(0)) all += tree.Descendants(top);
  EXPECT_EQ(QSet<int>(all.begin(), all.end()).size(), tree.Count());

  EXPECT_EQ(PartnerGroupTree::Load(ckProvider).Children(0), (QVector<int>{9}));
  EXPECT_TRUE(PartnerGroupTree::Load(ckRelatedCompany).IsEmpty());
  // A kind with no groups gives an empty tree whose first group is 0.
  EXPECT_EQ(PartnerGroupTree::Load(ckRelatedCompany).FirstGroup(), 0);
}

TEST(PartnerGroupAdd, BothCommandsGiveTheFirstGroupParentZeroAndLaterOnesTheirPlace) {
  TestDatabase db;
  // Signs in user 7, which is the UserNum expected on 717.
  TestDatabase::SignIn(7, 1);
  const QDateTime now(QDate(2024, 3, 5), QTime(9, 30, 15));
  FixedClock clock(now);
  struct Case {
    const char* command;
    int current;   // the current group when the command runs (0: none)
    int expected;  // the new group's parent
  };
  // An empty tree: either command makes a top-level group.
  for (const Case& c : {Case{"sibling", 0, 0}, Case{"child", 0, 0}}) {
    const int parent = QString(c.command) == "sibling" ? SiblingGroupParent(c.current) : ChildGroupParent(c.current);
    EXPECT_EQ(parent, c.expected) << c.command;
  }
  const int first = AddPartnerGroup(ckProvider, SiblingGroupParent(0), "");
  QSqlQuery row = db.Exec("SELECT ParentGroupID, GroupName, CustomerKind, GroupType, UserNum, Createdate "
                          "FROM CustomerGroup WHERE GroupID = ?", {first});
  ASSERT_TRUE(row.next());
  EXPECT_EQ(row.value(0).toInt(), 0);
  EXPECT_EQ(row.value(1).toString(), "");  // an empty name is allowed
  EXPECT_EQ(row.value(2).toInt(), ckProvider);
  EXPECT_EQ(row.value(3).toInt(), 1);
  EXPECT_EQ(row.value(4).toInt(), 7);
  // Createdate is the fixed clock's time, in "yyyy-MM-dd hh:mm:ss" form.
  EXPECT_EQ(row.value(5).toString(), "2024-03-05 09:30:15");

  db.Exec("DELETE FROM CustomerGroup");
  Regions(db);
  // A sibling takes the current group's parent (4 gives 2, 1 gives 0), and a child takes the
  // current group itself. An unknown current group gives 0.
  for (const Case& c : {Case{"sibling", 4, 2}, Case{"sibling", 1, 0}, Case{"child", 4, 4}, Case{"child", 5, 5},
                        Case{"sibling", 99, 0}}) {
    const int parent = QString(c.command) == "sibling" ? SiblingGroupParent(c.current) : ChildGroupParent(c.current);
    EXPECT_EQ(parent, c.expected) << c.command << " of " << c.current;
  }
  // Signs out so that no later test inherits user 7.
  TestDatabase::SignOut();
}

TEST(PartnerGroupChanges, RenameStoresTheTextAsTypedAndAnnounces) {
  TestDatabase db;
  Regions(db);
  SignalCounter changed(DM_Main->Changes(), &TChangeNotifier::PartnersChanged);
  // Unlike goods types, the name is stored without trimming, and an empty name is accepted.
  EXPECT_TRUE(RenamePartnerGroup(2, " O'Neil 上海 "));
  EXPECT_TRUE(RenamePartnerGroup(3, ""));
  EXPECT_FALSE(RenamePartnerGroup(77, "x"));
  EXPECT_EQ(PartnerGroupTree::Load(ckCustomer).Find(2)->name, " O'Neil 上海 ");
  EXPECT_EQ(PartnerGroupTree::Load(ckCustomer).Find(3)->name, "");
  // Two successful renames send two PartnersChanged. The rename of the unknown 77 sends none.
  EXPECT_EQ(changed.count(), 2);
}

TEST(PartnerGroupChanges, DeleteIsRefusedForPartnersAndChildren) {
  TestDatabase db;
  Regions(db);
  // A partner with IsValid 0 filed under group 4.
  db.Exec("INSERT INTO CustomerInfo (CustomerName, GroupID, CustomerKind, IsValid) VALUES ('已注销', 4, 2, 0)");
  struct Case {
    int group;
    const char* refusal;
  } cases[] = {
      {4, "该分组下有数据，该分组不能被删除！"},  // a voided partner counts too
      {1, "该分组下还有子分组，该分组不能被删除！"},
      {99, ""},  // gone: nothing to refuse
  };
  const QString before = GroupTable(db);
  // Each refusal, and the call on the unknown 99, leaves the table exactly as it was.
  for (const Case& c : cases) EXPECT_EQ(RefusalText([&] { DeletePartnerGroup(c.group); }), c.refusal) << c.group;
  EXPECT_EQ(GroupTable(db), before);

  EXPECT_EQ(RefusalText([] { DeletePartnerGroup(3); }), "");
  EXPECT_FALSE(db.Scalar("SELECT 1 FROM CustomerGroup WHERE GroupID = 3").isValid());
  // A group that is its own parent has no children for this test.
  AddGroup(db, 8, 8, "self");
  EXPECT_EQ(RefusalText([] { DeletePartnerGroup(8); }), "");
  EXPECT_FALSE(db.Scalar("SELECT 1 FROM CustomerGroup WHERE GroupID = 8").isValid());
}

TEST(PartnerGroupChanges, DropsAndTheMoveToTheRoot) {
  TestDatabase db;
  Regions(db);
  AddGroup(db, 6, 7, "c1");
  AddGroup(db, 7, 6, "c2");
  struct Case {
    int group;
    int target;
    GroupDropResult result;
    int parentAfter;
  } cases[] = {
      {4, 5, GroupDropResult::Moved, 5},      // onto another group
      {4, 4, GroupDropResult::ToRoot, 0},     // onto itself
      {4, 1, GroupDropResult::Moved, 1},
      {2, 0, GroupDropResult::ToRoot, 0},     // onto no group
      {1, 3, GroupDropResult::Rejected, 0},   // onto its own child
      {2, 1, GroupDropResult::Moved, 1},
      {1, 2, GroupDropResult::Rejected, 0},   // onto its child again
      {5, 9, GroupDropResult::Rejected, 0},   // onto the other kind's tree
      {77, 1, GroupDropResult::Rejected, 0},  // a group that is gone
      {6, 7, GroupDropResult::Rejected, 7},   // the cycle: 7 is shown below 6
      {7, 5, GroupDropResult::Moved, 5},      // which breaks the cycle
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DropPartnerGroup(c.group, c.target), c.result) << c.group << " on " << c.target;
    // Group 77 has no row, so its parent is not checked.
    if (c.group != 77) {
      EXPECT_EQ(ParentOf(db, c.group), c.parentAfter) << c.group << " on " << c.target;
    }
  }
  EXPECT_TRUE(MovePartnerGroupToRoot(4));
  EXPECT_EQ(ParentOf(db, 4), 0);
  EXPECT_FALSE(MovePartnerGroupToRoot(77));
}

TEST(PartnerGroupChanges, PartnersAreFiledUnderAnExistingGroup) {
  TestDatabase db;
  Regions(db);
  db.Exec("INSERT INTO CustomerInfo (CustomerID, CustomerName, GroupID, CustomerKind) VALUES (1, 'a', 1, 2), (2, 'b', 1, 2), (3, 'c', 1, 2)");
  SignalCounter changed(DM_Main->Changes(), &TChangeNotifier::PartnersChanged);
  // Partners 1 and 3 move to group 5 and partner 2 stays in group 1. The move to the unknown 77 is
  // refused.
  EXPECT_TRUE(MovePartnerToGroup({1, 3}, 5));
  EXPECT_FALSE(MovePartnerToGroup({2}, 77));
  EXPECT_EQ(db.Scalar("SELECT group_concat(GroupID, ',') FROM (SELECT GroupID FROM CustomerInfo ORDER BY CustomerID)").toString(),
            "5,1,5");
  // Only the successful move sends PartnersChanged.
  EXPECT_EQ(changed.count(), 1);
}
