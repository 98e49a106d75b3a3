/*
 * Reads and writes the BalanceType categories behind the category editor. Each write runs inside a
 * TransactionGuard and is committed with CommitOrThrow; adds, deletes and saves then announce a
 * money change. SortNum orders the categories: missing numbers are filled from the key, new
 * categories get their key, and the editor reorders by swapping two numbers. Deleting runs
 * CheckBalanceTypeDeletable inside the same transaction, so the checks and the delete see the same
 * rows.
 */
#include "core/money/BalanceTypes.h"

#include <QSqlQuery>

#include "core/base/ChangeNotifier.h"
#include "core/base/CommandGuard.h"
#include "core/base/Storage.h"

void NumberBalanceTypes() {
  // Returns early when no category lacks a SortNum, so in the usual case no transaction is opened.
  if (!ScalarSql(QStringLiteral("SELECT 1 FROM BalanceType WHERE SortNum IS NULL LIMIT 1")).isValid()) return;
  TransactionGuard guard;
  ExecSql(QStringLiteral("UPDATE BalanceType SET SortNum = BalanceTypeID WHERE SortNum IS NULL"));
  guard.CommitOrThrow();
}

QList<BalanceTypeNode> TopBalanceTypes(int type) {
  QList<BalanceTypeNode> nodes;
  // A parent of NULL or 0 both count as top level.
  QSqlQuery q = ExecSql(QStringLiteral("SELECT BalanceTypeID, BalanceTypeName, IsSystem FROM BalanceType "
                                       "WHERE Type = ? AND IFNULL(ParentBalanceTypeID, 0) = 0 ORDER BY SortNum, BalanceTypeID"),
                        {type});
  while (q.next()) nodes.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt() == 1});
  return nodes;
}

SqlStatement BalanceTypesOfKindStatement(int type) {
  // TypeName is computed: Type 1 shows as income, any other value as expense.
  return {QStringLiteral("SELECT BalanceTypeID, BalanceTypeName, Type, iif(Type = 1, '收入', '支出') AS TypeName, "
                         "IsStat, IsSystem, Remark, SortNum FROM BalanceType WHERE Type = ? ORDER BY SortNum, BalanceTypeID"),
          {type}};
}

qint64 AddBalanceType(int type, qint64 parentId) {
  TransactionGuard guard;
  ExecSql(QStringLiteral("INSERT INTO BalanceType (BalanceTypeName, Type, IsStat, IsSystem, ParentBalanceTypeID) "
                         "VALUES (?, ?, 1, 0, ?)"),
          {QString::fromUtf8(BalanceTypeNewName), type, parentId});
  // Read inside the same transaction right after the insert, so it gives the key of the new row.
  const qint64 id = ScalarSql(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
  // SortNum equal to the key gives the new category an order value, so it joins the list ordered
  // by SortNum.
  ExecSql(QStringLiteral("UPDATE BalanceType SET SortNum = ? WHERE BalanceTypeID = ?"), {id, id});
  guard.CommitOrThrow();
  AnnounceChange(ChangeKind::Money);
  return id;
}

void SwapBalanceTypeOrder(qint64 first, qint64 second) {
  const QString read = QStringLiteral("SELECT SortNum FROM BalanceType WHERE BalanceTypeID = ?");
  TransactionGuard guard;
  // Both values are read before either is written, so the second write still uses the first
  // category's old number: SortNum 3 and 7 become 7 and 3.
  const QVariant a = ScalarSql(read, {first});
  const QVariant b = ScalarSql(read, {second});
  // When either key has no row, nothing is written, but the transaction is still committed.
  if (a.isValid() && b.isValid()) {
    const QString write = QStringLiteral("UPDATE BalanceType SET SortNum = ? WHERE BalanceTypeID = ?");
    ExecSql(write, {b, first});
    ExecSql(write, {a, second});
  }
  guard.CommitOrThrow();
}

void CheckBalanceTypeDeletable(qint64 id) {
  // The checks run in this order and the first one that matches decides which message is shown:
  // journal use, then children, then system.
  if (ScalarSql(QStringLiteral("SELECT 1 FROM Balance WHERE BalanceTypeID = ? LIMIT 1"), {id}).isValid())
    throw VarloError(QString::fromUtf8(BalanceTypeUsedMessage), MsgKind::Warning);
  // BalanceTypeID <> ? leaves out a row that names itself as its own parent, so such a row does
  // not block its own delete.
  if (ScalarSql(QStringLiteral("SELECT 1 FROM BalanceType WHERE ParentBalanceTypeID = ? AND BalanceTypeID <> ? LIMIT 1"),
                {id, id})
          .isValid())
    throw VarloError(QString::fromUtf8(BalanceTypeHasChildrenMessage), MsgKind::Warning);
  // A missing category reads as not system, so only the first two checks can refuse it.
  if (ScalarSql(QStringLiteral("SELECT IsSystem FROM BalanceType WHERE BalanceTypeID = ?"), {id}).toInt() == 1)
    throw VarloError(QString::fromUtf8(BalanceTypeSystemMessage), MsgKind::Warning);
}

void DeleteBalanceType(qint64 id) {
  TransactionGuard guard;
  // A refusal throws before the delete, so with this check inside the guard nothing is written.
  CheckBalanceTypeDeletable(id);
  ExecSql(QStringLiteral("DELETE FROM BalanceType WHERE BalanceTypeID = ?"), {id});
  guard.CommitOrThrow();
  AnnounceChange(ChangeKind::Money);
}

BalanceTypeRecord LoadBalanceType(qint64 id) {
  QSqlQuery q = ReadRowOrFail(QStringLiteral("SELECT BalanceTypeName, Type, IFNULL(ParentBalanceTypeID, 0), IsStat, "
                                             "IsSystem, Remark FROM BalanceType WHERE BalanceTypeID = ?"),
                              {id}, QStringLiteral("该收支分类已被删除!"));
  // The fields follow the order of BalanceTypeRecord; a NULL parent reads as 0, like a top-level
  // category.
  return {id, q.value(0).toString(), q.value(1).toInt(), q.value(2).toLongLong(), q.value(3).toInt() == 1,
          q.value(4).toInt() == 1, q.value(5).toString()};
}

void SaveBalanceType(const BalanceTypeRecord& r) {
  // An empty remark is stored as NULL, not as an empty text.
  const QVariant remark = r.remark.isEmpty() ? QVariant() : QVariant(r.remark);
  // The name of a system category is fixed: postings find it by name.
  TransactionGuard guard;
  ExecSql(QStringLiteral("UPDATE BalanceType SET BalanceTypeName = iif(IsSystem = 1, BalanceTypeName, ?), IsStat = ?, "
                         "Remark = ? WHERE BalanceTypeID = ?"),
          {r.name, r.isStat ? 1 : 0, remark, r.id});
  AnnounceChange(ChangeKind::Money);
  guard.CommitOrThrow();
}

// Returns both kinds, each with its parent key, so the caller can build the tree for either kind.
QList<BalanceTypeLink> AllBalanceTypes() {
  QList<BalanceTypeLink> types;
  QSqlQuery q = ExecSql(QStringLiteral(
      "SELECT BalanceTypeID, BalanceTypeName, IFNULL(ParentBalanceTypeID, 0), Type FROM BalanceType ORDER BY BalanceTypeID"));
  while (q.next())
    types.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong(), q.value(3).toInt()});
  return types;
}
