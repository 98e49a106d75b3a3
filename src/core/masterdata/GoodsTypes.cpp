/*
 * Keeps the goods-type tree. It builds an in-memory tree from the GoodsType rows, creates the
 * defaults the goods list needs, and carries out each maintenance step against the stored table.
 * GoodsTypeTree sorts its rows, indexes them by key and hands the id/parent pairs to ParentTree,
 * which gives the shape that is shown. The maintenance functions read current parents with
 * StoredParent, write inside a TransactionGuard finished by CommitOrThrow, and rename and delete
 * announce a goods change only after the commit.
 */
#include "core/masterdata/GoodsTypes.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>

#include "core/base/ChangeNotifier.h"
#include "core/base/Storage.h"

// ---- The tree ----

GoodsTypeTree::GoodsTypeTree(QVector<GoodsTypeRow> rows) : rows_(std::move(rows)) {
  // Load already orders rows this way, but rows passed straight to the constructor may not be.
  // Example: SortNum 3 with key 9 comes before SortNum 3 with key 12, and both come after any
  // SortNum 2.
  std::stable_sort(rows_.begin(), rows_.end(), [](const GoodsTypeRow& a, const GoodsTypeRow& b) {
    return a.sortNum != b.sortNum ? a.sortNum < b.sortNum : a.id < b.id;
  });
  QVector<QPair<int, int>> shape;
  for (int i = 0; i < rows_.size(); ++i) {
    // index_ records positions after the sort. For a duplicated key, QHash::insert replaces the
    // entry, so the later position wins.
    index_.insert(rows_[i].id, i);
    shape.append({rows_[i].id, rows_[i].parentId});
  }
  // The pairs are passed in sorted order.
  shape_ = ParentTree(shape);
}

GoodsTypeTree GoodsTypeTree::Load() {
  QSqlQuery query = ExecSql(QStringLiteral(
      "SELECT GoodsTypeID, ParentGoodsTypeID, GoodsTypeName, SortNum FROM GoodsType ORDER BY SortNum, GoodsTypeID"));
  QVector<GoodsTypeRow> rows;
  while (query.next())
    rows.append({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toString(), query.value(3).toInt()});
  return GoodsTypeTree(std::move(rows));
}

const GoodsTypeRow* GoodsTypeTree::Find(int id) const {
  const auto it = index_.constFind(id);
  // The pointer points into rows_ and stays valid only while this tree lives unchanged.
  return it == index_.constEnd() ? nullptr : &rows_[*it];
}

QString GoodsTypeTree::Name(int id) const {
  const GoodsTypeRow* row = Find(id);
  return row ? row->name : QString();
}

// Each call reads the whole GoodsType table again.
QVector<int> CollectSubTypeIDs(int typeId) { return GoodsTypeTree::Load().Descendants(typeId); }

// ---- Defaults ----

namespace {

// The table counts as empty when the probe yields no valid value, that is, when it returns no row.
bool TableIsEmpty(const char* sql) { return !ScalarSql(QString::fromLatin1(sql)).isValid(); }

int InsertType(int parentId, const QString& name) {
  QSqlQuery insert = ExecSql(
      QStringLiteral("INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID) VALUES (?, ?)"), {name, parentId});
  // The new key comes from lastInsertId; SortNum is left for the caller to set.
  return insert.lastInsertId().toInt();
}

// The stored parent of a type; -1 when there is no such type.
int StoredParent(int typeId) {
  const QVariant parent = ScalarSql(QStringLiteral("SELECT ParentGoodsTypeID FROM GoodsType WHERE GoodsTypeID = ?"), {typeId});
  // -1 is kept apart from 0, which is a stored top-level parent.
  return parent.isValid() ? parent.toInt() : -1;
}

}  // namespace

void RepairGoodsFlags() {
  const QString missing = QStringLiteral("(") + QLatin1String(GoodsSwitchesMissing) + QLatin1Char(')');
  // The probe runs outside any transaction. When no goods lacks a switch, nothing is opened or
  // written. Each UPDATE also requires its own column to be NULL, so a stored 0 is kept.
  if (!ScalarSql(QStringLiteral("SELECT 1 FROM GoodsInfo WHERE ") + missing + QStringLiteral(" LIMIT 1")).isValid()) return;
  TransactionGuard guard;
  ExecSql(QStringLiteral("UPDATE GoodsInfo SET IsWarn = 1 WHERE ") + missing + QStringLiteral(" AND IsWarn IS NULL"));
  ExecSql(QStringLiteral("UPDATE GoodsInfo SET IsScoreGood = 1 WHERE ") + missing + QStringLiteral(" AND IsScoreGood IS NULL"));
  guard.CommitOrThrow();
}

bool EnsureDefaultGoodsType() {
  if (!TableIsEmpty("SELECT 1 FROM GoodsType LIMIT 1")) return false;
  TransactionGuard guard;
  // SortNum 1 is given explicitly, unlike InsertType, which leaves SortNum unset.
  ExecSql(QStringLiteral("INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID, SortNum) VALUES (?, 0, 1)"),
          {QString::fromUtf8(NewGoodsTypeName)});
  guard.CommitOrThrow();
  return true;
}

bool InitGoodsUnits() {
  if (!TableIsEmpty("SELECT 1 FROM GoodsUnit LIMIT 1")) return false;
  TransactionGuard guard;
  QSqlQuery insert = PrepareQuery(QStringLiteral("INSERT INTO GoodsUnit (GoodsUnitName) VALUES (?)"));
  // A single prepared statement is rebound for each of the five names, and all of them are
  // inserted inside one transaction.
  for (const char* name : {"支", "包", "个", "件", "套"}) {
    insert.bindValue(0, QString::fromUtf8(name));
    ExecQuery(insert);
  }
  guard.CommitOrThrow();
  return true;
}

// ---- Maintenance ----

int AddGoodsType(int parentId) {
  TransactionGuard guard;
  const int id = InsertType(parentId, QString::fromUtf8(NewGoodsTypeName));
  // The key is known only after the insert, so SortNum needs this second write. Example: a new key
  // 17 gets SortNum 17. Both writes share the transaction.
  ExecSql(QStringLiteral("UPDATE GoodsType SET SortNum = ? WHERE GoodsTypeID = ?"), {id, id});
  guard.CommitOrThrow();
  return id;
}

bool RenameGoodsType(int typeId, const QString& name) {
  const QString trimmed = name.trimmed();
  // A name that is blank after trimming is refused before any transaction opens.
  if (trimmed.isEmpty()) return false;
  TransactionGuard guard;
  QSqlQuery update = ExecSql(QStringLiteral("UPDATE GoodsType SET GoodsTypeName = ? WHERE GoodsTypeID = ?"), {trimmed, typeId});
  // 0 affected rows means no type has that key. Nothing changed, so the commit is empty and no
  // notice is sent.
  const bool renamed = update.numRowsAffected() > 0;
  guard.CommitOrThrow();
  if (!renamed) return false;
  AnnounceChange(ChangeKind::Goods);
  return true;
}

void DeleteGoodsType(int typeId) {
  TransactionGuard guard;
  // A type that is already gone is a silent no-op: the empty transaction is committed and nothing
  // is announced.
  if (StoredParent(typeId) < 0) {
    guard.CommitOrThrow();
    return;
  }
  // Only goods with IsValid = 1 block the delete; other goods keep pointing at the deleted key.
  if (ScalarSql(QStringLiteral("SELECT 1 FROM GoodsInfo WHERE GoodsTypeID = ? AND IsValid = 1 LIMIT 1"), {typeId}).isValid())
    throw guard.Refuse(Refusal(QStringLiteral("该类别不为空，不能删除！")));
  // GoodsTypeID <> ? ignores a row that names itself as its parent, so such a type does not block
  // its own deletion.
  if (ScalarSql(QStringLiteral("SELECT 1 FROM GoodsType WHERE ParentGoodsTypeID = ? AND GoodsTypeID <> ? LIMIT 1"),
                {typeId, typeId})
          .isValid())
    throw guard.Refuse(Refusal(QStringLiteral("该类别下有下级分类，不能删除！")));
  ExecSql(QStringLiteral("DELETE FROM GoodsType WHERE GoodsTypeID = ?"), {typeId});
  guard.CommitOrThrow();
  AnnounceChange(ChangeKind::Goods);
}

bool MoveTypeNode(int typeId, TypeMoveDirection direction) {
  const int parent = StoredParent(typeId);
  if (parent < 0) return false;
  // Siblings are read by the stored parent, in the same order the tree uses, so positions match
  // what is shown.
  QSqlQuery siblings = ExecSql(QStringLiteral(
      "SELECT GoodsTypeID, SortNum FROM GoodsType WHERE ParentGoodsTypeID = ? ORDER BY SortNum, GoodsTypeID"), {parent});
  QVector<QPair<int, int>> rows;  // key, SortNum
  int at = -1;
  while (siblings.next()) {
    if (siblings.value(0).toInt() == typeId) at = rows.size();
    rows.append({siblings.value(0).toInt(), siblings.value(1).toInt()});
  }
  // Example: siblings with SortNum 1, 4, 7, the type at index 1 moving Up. The neighbour is index
  // 0; the type takes SortNum 1 and the neighbour takes 4.
  const int neighbour = direction == TypeMoveDirection::Up ? at - 1 : at + 1;
  // The edge checks run before any transaction, so a refused move writes nothing.
  if (at < 0 || neighbour < 0 || neighbour >= rows.size()) return false;
  // The read query is released before the transaction's writes begin.
  siblings.finish();
  TransactionGuard guard;
  QSqlQuery update = PrepareQuery(QStringLiteral("UPDATE GoodsType SET SortNum = ? WHERE GoodsTypeID = ?"));
  const auto write = [&](int id, int sortNum) {
    update.bindValue(0, sortNum);
    update.bindValue(1, id);
    ExecQuery(update);
  };
  write(typeId, rows[neighbour].second);
  write(rows[neighbour].first, rows[at].second);
  guard.CommitOrThrow();
  return true;
}

bool MoveTypeUpLevel(int typeId) {
  const int parent = StoredParent(typeId);
  // 0 means the type is already top-level; -1 means the type does not exist.
  if (parent <= 0) return false;
  int newParent = StoredParent(parent);
  // A missing parent leaves the type at the top level; so does a cycle of parents that would lead
  // back to the type itself.
  QSet<int> seen{typeId};
  // Example: type 5 whose parent 8 has parent 5. newParent starts as 5, which is already in seen,
  // so the type moves to the top level. A missing ancestor (-1) or 0 ends the walk and leaves
  // newParent as it is.
  for (int up = newParent; up > 0; up = StoredParent(up)) {
    if (seen.contains(up)) {
      newParent = 0;
      break;
    }
    seen.insert(up);
  }
  // The parent's own row is missing, so the type moves to the top level.
  if (newParent < 0) newParent = 0;
  TransactionGuard guard;
  ExecSql(QStringLiteral("UPDATE GoodsType SET ParentGoodsTypeID = ? WHERE GoodsTypeID = ?"), {newParent, typeId});
  guard.CommitOrThrow();
  return true;
}
