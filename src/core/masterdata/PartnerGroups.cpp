/*
 * Reads the group tree of one partner kind from CustomerGroup and writes the changes to groups and
 * to the partners filed under them. Each write runs in a TransactionGuard and announces a Partners
 * change. The checks before a move or a deletion read the stored row through StoredGroup, so a
 * group that is gone since the tree was shown is refused or left alone. DropPartnerGroup reloads
 * the tree to judge where the target lies.
 */
#include "core/masterdata/PartnerGroups.h"

#include <QSqlQuery>

#include "core/base/ChangeNotifier.h"
#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/base/Storage.h"

bool IsCustomerKind(int kind) { return kind >= ckProvider && kind <= ckRelatedCompany; }

// ---- The tree ----

PartnerGroupTree::PartnerGroupTree(QVector<PartnerGroupRow> rows) : rows_(std::move(rows)) {
  // index_ maps each key to its position in rows_, and for a repeated key the later row wins. The
  // shape gets the same rows in the same order, so siblings keep the query's order.
  QVector<QPair<int, int>> shape;
  for (int i = 0; i < rows_.size(); ++i) {
    index_.insert(rows_[i].id, i);
    shape.append({rows_[i].id, rows_[i].parentId});
  }
  shape_ = ParentTree(shape);
}

// Ordered by GroupID, so the shape shows siblings in key order. A parent of another kind is not
// among the loaded keys, and that puts its child at the top level.
PartnerGroupTree PartnerGroupTree::Load(int kind) {
  QSqlQuery query = ExecSql(QStringLiteral(
      "SELECT GroupID, ParentGroupID, GroupName FROM CustomerGroup WHERE CustomerKind = ? ORDER BY GroupID"), {kind});
  QVector<PartnerGroupRow> rows;
  while (query.next()) rows.append({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toString()});
  return PartnerGroupTree(std::move(rows));
}

const PartnerGroupRow* PartnerGroupTree::Find(int id) const {
  const auto it = index_.constFind(id);
  return it == index_.constEnd() ? nullptr : &rows_[*it];
}

int PartnerGroupTree::FirstGroup() const {
  const QVector<int> top = Children(0);
  return top.isEmpty() ? 0 : top.first();
}

// ---- Changes ----

namespace {

// The stored parent and kind of a group; false when there is no such group.
bool StoredGroup(int groupId, int* parentId, int* kind) {
  QSqlQuery query =
      ExecSql(QStringLiteral("SELECT ParentGroupID, CustomerKind FROM CustomerGroup WHERE GroupID = ?"), {groupId});
  if (!query.next()) return false;
  if (parentId) *parentId = query.value(0).toInt();
  if (kind) *kind = query.value(1).toInt();
  return true;
}

bool SetGroupParent(int groupId, int parentId) {
  TransactionGuard guard;
  QSqlQuery update =
      ExecSql(QStringLiteral("UPDATE CustomerGroup SET ParentGroupID = ? WHERE GroupID = ?"), {parentId, groupId});
  // No row affected means the group is gone. Then nothing is announced, the transaction commits
  // with nothing written and the caller gets false.
  const bool moved = update.numRowsAffected() > 0;
  if (moved) AnnounceChange(ChangeKind::Partners);
  guard.CommitOrThrow();
  return moved;
}

}  // namespace

int SiblingGroupParent(int currentGroupId) {
  int parentId = 0;
  // Example: current group 7 stored with parent 3 gives 3, so the new group sits beside 7. A
  // top-level group, like a missing or gone one, gives 0.
  if (currentGroupId <= 0 || !StoredGroup(currentGroupId, &parentId, nullptr)) return 0;
  return parentId;
}

int ChildGroupParent(int currentGroupId) { return currentGroupId > 0 ? currentGroupId : 0; }

int AddPartnerGroup(int kind, int parentId, const QString& name) {
  TransactionGuard guard;
  QSqlQuery insert = ExecSql(QStringLiteral("INSERT INTO CustomerGroup (ParentGroupID, GroupName, CustomerKind, GroupType, "
                                            "UserNum, Createdate) VALUES (?, ?, ?, 1, ?, ?)"),
                             {parentId, name, kind, UserID, DateTimeToDb(Clock::Now())});
  const int groupId = insert.lastInsertId().toInt();
  AnnounceChange(ChangeKind::Partners);
  guard.CommitOrThrow();
  return groupId;
}

bool RenamePartnerGroup(int groupId, const QString& name) {
  TransactionGuard guard;
  QSqlQuery update = ExecSql(QStringLiteral("UPDATE CustomerGroup SET GroupName = ? WHERE GroupID = ?"), {name, groupId});
  const bool renamed = update.numRowsAffected() > 0;
  if (renamed) AnnounceChange(ChangeKind::Partners);
  guard.CommitOrThrow();
  return renamed;
}

void DeletePartnerGroup(int groupId) {
  TransactionGuard guard;
  if (!StoredGroup(groupId, nullptr, nullptr)) {
    guard.CommitOrThrow();
    return;
  }
  if (ScalarSql(QStringLiteral("SELECT EXISTS (SELECT 1 FROM CustomerInfo WHERE GroupID = ?)"), {groupId}).toInt())
    throw guard.Refuse(Refusal(QStringLiteral("该分组下有数据，该分组不能被删除！")));
  // A row that names itself as parent is not counted as its own child, so a self-parented group
  // can still be deleted.
  if (ScalarSql(QStringLiteral("SELECT EXISTS (SELECT 1 FROM CustomerGroup WHERE ParentGroupID = ? AND GroupID <> ?)"),
                {groupId, groupId})
          .toInt())
    throw guard.Refuse(Refusal(QStringLiteral("该分组下还有子分组，该分组不能被删除！")));
  ExecSql(QStringLiteral("DELETE FROM CustomerGroup WHERE GroupID = ?"), {groupId});
  guard.CommitOrThrow();
  AnnounceChange(ChangeKind::Partners);
}

bool MovePartnerGroupToRoot(int groupId) { return SetGroupParent(groupId, 0); }

GroupDropResult DropPartnerGroup(int groupId, int targetGroupId) {
  int kind = 0;
  if (!StoredGroup(groupId, nullptr, &kind)) return GroupDropResult::Rejected;
  // A drop on no group or on the group itself makes a top-level group, wherever it sat before.
  if (targetGroupId <= 0 || targetGroupId == groupId)
    return SetGroupParent(groupId, 0) ? GroupDropResult::ToRoot : GroupDropResult::Rejected;
  int targetKind = 0;
  // Groups of different kinds live in different trees. A drop across kinds, or on a target that is
  // gone, writes nothing.
  if (!StoredGroup(targetGroupId, nullptr, &targetKind) || targetKind != kind) return GroupDropResult::Rejected;
  // Below the dragged group as the tree shows it, which a cycle of parents in the table cannot
  // confuse.
  if (PartnerGroupTree::Load(kind).IsBelow(targetGroupId, groupId)) return GroupDropResult::Rejected;
  return SetGroupParent(groupId, targetGroupId) ? GroupDropResult::Moved : GroupDropResult::Rejected;
}

bool MovePartnerToGroup(const QVector<int>& partnerIds, int groupId) {
  // The group is checked before the transaction opens. An empty list then succeeds without writing
  // or announcing anything.
  if (!StoredGroup(groupId, nullptr, nullptr)) return false;
  if (partnerIds.isEmpty()) return true;
  TransactionGuard guard;
  QSqlQuery update = PrepareQuery(QStringLiteral("UPDATE CustomerInfo SET GroupID = ? WHERE CustomerID = ?"));
  for (int id : partnerIds) {
    update.bindValue(0, groupId);
    update.bindValue(1, id);
    ExecQuery(update);
  }
  guard.CommitOrThrow();
  AnnounceChange(ChangeKind::Partners);
  return true;
}
