/*
 * Finds or creates units, rooms, goods types and goods from the texts of an import row, using
 * cached prepared statements. A TImportLookups object remembers the id found for each name of
 * units, rooms and types for as long as it lives. FindOrInsert does the select-then-insert for the
 * simple tables. The free functions each wrap a fresh TImportLookups in their own transaction.
 */
#include "core/bills/ImportLookups.h"

#include <array>

#include "core/base/DirectQuery.h"
#include "core/base/Storage.h"

namespace {

// A NULL text (an unmapped cell) binds as the empty text, so the lookup and the row it creates
// agree with an empty cell.
QString Text(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

}  // namespace

int TImportLookups::FindOrInsert(const QString& findSql, const QString& insertSql, int placeholders, const QString& name,
                                 bool* inserted) {
  // NULL and empty names bind as the same empty key.
  const QString key = Text(name);
  DirectQuery& find = DirectQuery::Cached(findSql);
  find.Bind(0, key);
  const bool found = find.Next();
  const int id = found ? static_cast<int>(find.Int(0)) : 0;
  // The cached find is reset before any insert or return, so the next lookup can bind it again.
  find.Reset();
  // Reports whether this call created the row; FindOrMakeType uses it to number a new type.
  if (inserted) *inserted = !found;
  if (found) return id;
  // Every placeholder of the insert takes the name (a room's code is its name).
  DirectQuery& insert = DirectQuery::Cached(insertSql);
  // Example: a room name fills both StorageName and StorageCode.
  for (int i = 0; i < placeholders; ++i) insert.Bind(i, key);
  insert.Exec();
  return static_cast<int>(insert.LastInsertId());
}

// Memoises per name for this object's lifetime; ids of rows this object inserted are remembered as
// well. If find raises, nothing is stored.
int TImportLookups::Remembered(QHash<QString, int>& known, const QString& name, const std::function<int()>& find) {
  const QString key = Text(name);
  const auto found = known.constFind(key);
  if (found != known.constEnd()) return *found;
  const int id = find();
  known.insert(key, id);
  return id;
}

int TImportLookups::GetGoodsUnitID(const QString& name) {
  return Remembered(units_, name, [&] {
    // When names repeat, DESC LIMIT 1 takes the newest row.
    return FindOrInsert(QStringLiteral("SELECT GoodsUnitID FROM GoodsUnit WHERE GoodsUnitName = ? ORDER BY GoodsUnitID DESC LIMIT 1"),
                        QStringLiteral("INSERT INTO GoodsUnit (GoodsUnitName) VALUES (?)"), 1, name, nullptr);
  });
}

int TImportLookups::GetStorageID(const QString& name) {
  return Remembered(rooms_, name, [&] {
    return FindOrInsert(QStringLiteral("SELECT StorageID FROM StorageInfo WHERE StorageName = ? ORDER BY StorageID DESC LIMIT 1"),
                        QStringLiteral("INSERT INTO StorageInfo (StorageName, StorageCode) VALUES (?, ?)"), 2, name, nullptr);
  });
}

int TImportLookups::GetGoodsTypeID(const QString& name) {
  return Remembered(types_, name, [&] { return FindOrMakeType(name); });
}

int TImportLookups::FindOrMakeType(const QString& name) {
  bool inserted = false;
  const int id = FindOrInsert(
      QStringLiteral("SELECT GoodsTypeID FROM GoodsType WHERE GoodsTypeName = ? ORDER BY GoodsTypeID DESC LIMIT 1"),
      QStringLiteral("INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID, IsValid) VALUES (?, 0, 1)"), 1, name, &inserted);
  // Only a row made just now gets its SortNum; an existing type keeps its own.
  if (inserted) {
    // As the type tree's own add: a new type sorts by its key.
    DirectQuery::Cached(QStringLiteral("UPDATE GoodsType SET SortNum = GoodsTypeID WHERE GoodsTypeID = ?")).Bind(0, id).Exec();
  }
  return id;
}

const QString& TImportLookups::GoodsFinder(const TGoodsMatchCriteria& criteria) {
  // Eight variants are built once: bit 1 adds GoodCode, bit 2 adds Spec and bit 4 adds Model, each
  // compared without case with NULL read as empty.
  static const std::array<QString, 8> finders = [] {
    std::array<QString, 8> statements;
    for (int index = 0; index < 8; ++index) {
      // The name's index finds the candidates; COALESCE drops the column's collation, so it is
      // named again.
      QString sql = QStringLiteral("SELECT GoodsID FROM GoodsInfo WHERE GoodsName = ? AND IsValid = 1");
      const auto compare = [&sql](const char* column) {
        sql += QStringLiteral(" AND COALESCE(%1, '') = ? COLLATE NOCASE").arg(QLatin1String(column));
      };
      if (index & 1) compare("GoodCode");
      if (index & 2) compare("Spec");
      if (index & 4) compare("Model");
      sql += QStringLiteral(" ORDER BY GoodsID DESC LIMIT 1");
      statements[index] = sql;
    }
    return statements;
  }();
  // Example: matching on code and model selects index 1 | 4 = 5.
  return finders[(criteria.goodCode ? 1 : 0) | (criteria.spec ? 2 : 0) | (criteria.model ? 4 : 0)];
}

int TImportLookups::GetGoodsID(const TImportGoodsText& goods, const TGoodsMatchCriteria& criteria,
                               const TNewGoodsPlacement& placement, bool* created) {
  // The unit is looked up, or made, before the goods search, so its name is registered even when
  // the goods already exists.
  const int unitId = GetGoodsUnitID(goods.unitName);
  DirectQuery& find = DirectQuery::Cached(GoodsFinder(criteria));
  int at = 0;
  // Values are bound in the finder's placeholder order: the name first, then the code, spec and
  // model that were chosen.
  find.Bind(at++, Text(goods.goodsName));
  if (criteria.goodCode) find.Bind(at++, Text(goods.goodCode));
  if (criteria.spec) find.Bind(at++, Text(goods.spec));
  if (criteria.model) find.Bind(at++, Text(goods.model));
  const bool found = find.Next();
  const int id = found ? static_cast<int>(find.Int(0)) : 0;
  find.Reset();
  if (created) *created = !found;
  if (found) return id;

  // A goods type is looked up, or made, only when a new goods is about to be inserted.
  const int typeId = GetGoodsTypeID(placement.goodsTypeName);
  DirectQuery& add = DirectQuery::Cached(QStringLiteral(
      "INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsUnitID, Spec, Model, IsValid, GoodsTypeID, Remark) "
      "VALUES (?, ?, ?, ?, ?, 1, ?, ?)"));
  add.Bind(0, Text(goods.goodsName));
  add.Bind(1, Text(goods.goodCode));
  add.Bind(2, unitId);
  add.Bind(3, Text(goods.spec));
  add.Bind(4, Text(goods.model));
  add.Bind(5, typeId);
  // An empty remark is stored as NULL rather than as the empty text.
  if (placement.remark.isEmpty()) add.BindNull(6);
  else add.Bind(6, placement.remark);
  add.Exec();
  return static_cast<int>(add.LastInsertId());
}

namespace {

// A lookup of its own finds or makes its row in one transaction (inside an import, the row's).
int InTransaction(const std::function<int()>& lookup) {
  TransactionGuard guard;
  const int id = lookup();
  guard.CommitOrThrow();
  return id;
}

}  // namespace

int GetGoodsUnitID(const QString& name) {
  // A fresh TImportLookups per call means nothing is remembered between separate calls.
  return InTransaction([&] { return TImportLookups().GetGoodsUnitID(name); });
}

int GetStorageID(const QString& name) {
  return InTransaction([&] { return TImportLookups().GetStorageID(name); });
}

int GetGoodsTypeID(const QString& name) {
  return InTransaction([&] { return TImportLookups().GetGoodsTypeID(name); });
}

int GetGoodsID(const TImportGoodsText& goods, const TGoodsMatchCriteria& criteria, const TNewGoodsPlacement& placement,
               bool* created) {
  return InTransaction([&] { return TImportLookups().GetGoodsID(goods, criteria, placement, created); });
}
