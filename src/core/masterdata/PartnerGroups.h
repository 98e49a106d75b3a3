#pragma once
// The partners' group trees (table CustomerGroup, one tree per partner kind) and the moves of
// groups and partners: adding at the same level and below, renaming, deleting with its two
// refusals, moving to the top level, dropping a group on another and filing partners under a
// group. No widget: the list window's tree calls these and shows what they answer.

#include <QHash>
#include <QString>
#include <QVector>

#include "core/masterdata/ParentTree.h"

// Values of CustomerInfo.CustomerKind and CustomerGroup.CustomerKind.
enum TCustomerKind : int {
  ckProvider = 1,        // 供应商
  ckCustomer = 2,        // 客户; only customers can be members
  ckRelatedCompany = 3,  // 往来单位
};
bool IsCustomerKind(int kind);

struct PartnerGroupRow {
  int id = 0;
  int parentId = 0;  // ParentGroupID; 0 for a top-level group
  QString name;
};

// The groups of one kind nested by ParentGroupID, siblings in the order they were made. A group
// whose parent is missing (or of another kind), or that sits in a cycle of parents, is shown at
// the top level, so the tree always loads and every walk ends.
class PartnerGroupTree {
 public:
  PartnerGroupTree() = default;
  explicit PartnerGroupTree(QVector<PartnerGroupRow> rows);
  // The groups of the kind, read with one query; raises DbError.
  static PartnerGroupTree Load(int kind);

  bool IsEmpty() const { return rows_.isEmpty(); }
  int Count() const { return rows_.size(); }
  const PartnerGroupRow* Find(int id) const;
  // The first group in display order (the top level's first); 0 when there is none.
  int FirstGroup() const;
  QVector<int> Children(int id) const { return shape_.Children(id); }
  QVector<int> Descendants(int id) const { return shape_.Descendants(id); }
  int ShownParent(int id) const { return shape_.ShownParent(id); }
  bool IsBelow(int id, int ancestor) const { return shape_.IsBelow(id, ancestor); }
  const ParentTree& Shape() const { return shape_; }

 private:
  QVector<PartnerGroupRow> rows_;
  QHash<int, int> index_;  // key -> position in rows_
  ParentTree shape_;
};

// ---- Adding ----
// The parent of a group added beside the current one: its ParentGroupID (0 when there is no
// current group, or it is gone).
int SiblingGroupParent(int currentGroupId);
// The parent of a group added below the current one: the current group (0 when there is none).
int ChildGroupParent(int currentGroupId);
// Appends a group of the kind under the parent (0: top level) with the name as typed (an empty
// name is allowed), GroupType 1, UserNum the signed-in user, Createdate now. Returns its key.
int AddPartnerGroup(int kind, int parentId, const QString& name);

// ---- Changing ----
// Stores the name as typed (empty allowed); false when there is no such group.
bool RenamePartnerGroup(int groupId, const QString& name);

// Deletes the group when no partner is filed under it and no group is under it; refused
// (information, "该分组下有数据，该分组不能被删除！", "该分组下还有子分组，该分组不能被删除！")
// otherwise. A group that is gone is left.
void DeletePartnerGroup(int groupId);

// The group becomes a top-level group; false when there is no such group.
bool MovePartnerGroupToRoot(int groupId);

enum class GroupDropResult {
  Moved,     // filed under the target
  ToRoot,    // dropped on no group or on itself: a top-level group now
  Rejected,  // the target lies below the dragged group, or a group is gone: nothing written
};
// A group dragged in the tree of its kind and dropped on the target (0: on no group).
GroupDropResult DropPartnerGroup(int groupId, int targetGroupId);

// ---- Partners ----
// Files every partner under the group, in one transaction. False, and nothing written, when the
// group does not exist.
bool MovePartnerToGroup(const QVector<int>& partnerIds, int groupId);
