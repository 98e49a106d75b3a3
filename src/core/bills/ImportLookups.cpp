#include "core/bills/ImportLookups.h"

#include "core/base/Storage.h"

namespace {

// A NULL text (an unmapped cell) binds as the empty text, so the lookup and the row it creates
// agree with an empty cell.
QString Text(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

}  // namespace

QSqlQuery& TImportLookups::Prepared(Statement& statement, const char* sql) {
  if (!statement) statement = PrepareQuery(QString::fromLatin1(sql));
  return *statement;
}

int TImportLookups::FindOrInsert(QSqlQuery& find, QSqlQuery& insert, int placeholders, const QString& name, bool* inserted) {
  const QString key = Text(name);
  find.bindValue(0, key);
  ExecQuery(find);
  const bool found = find.next();
  const int id = found ? find.value(0).toInt() : 0;
  find.finish();
  if (inserted) *inserted = !found;
  if (found) return id;
  // Every placeholder of the insert takes the name (a room's code is its name).
  for (int i = 0; i < placeholders; ++i) insert.bindValue(i, key);
  ExecQuery(insert);
  return insert.lastInsertId().toInt();
}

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
    return FindOrInsert(
        Prepared(findUnit_, "SELECT GoodsUnitID FROM GoodsUnit WHERE GoodsUnitName = ? ORDER BY GoodsUnitID DESC LIMIT 1"),
        Prepared(addUnit_, "INSERT INTO GoodsUnit (GoodsUnitName) VALUES (?)"), 1, name, nullptr);
  });
}

int TImportLookups::GetStorageID(const QString& name) {
  return Remembered(rooms_, name, [&] {
    return FindOrInsert(
        Prepared(findRoom_, "SELECT StorageID FROM StorageInfo WHERE StorageName = ? ORDER BY StorageID DESC LIMIT 1"),
        Prepared(addRoom_, "INSERT INTO StorageInfo (StorageName, StorageCode) VALUES (?, ?)"), 2, name, nullptr);
  });
}

int TImportLookups::GetGoodsTypeID(const QString& name) {
  return Remembered(types_, name, [&] { return FindOrMakeType(name); });
}

int TImportLookups::FindOrMakeType(const QString& name) {
  bool inserted = false;
  const int id = FindOrInsert(
      Prepared(findType_, "SELECT GoodsTypeID FROM GoodsType WHERE GoodsTypeName = ? ORDER BY GoodsTypeID DESC LIMIT 1"),
      Prepared(addType_, "INSERT INTO GoodsType (GoodsTypeName, ParentGoodsTypeID, IsValid) VALUES (?, 0, 1)"), 1, name,
      &inserted);
  if (inserted) {
    // As the type tree's own add: a new type sorts by its key.
    QSqlQuery& sort = Prepared(sortType_, "UPDATE GoodsType SET SortNum = GoodsTypeID WHERE GoodsTypeID = ?");
    sort.bindValue(0, id);
    ExecQuery(sort);
  }
  return id;
}

QSqlQuery& TImportLookups::GoodsFinder(const TGoodsMatchCriteria& criteria) {
  const int index = (criteria.goodCode ? 1 : 0) | (criteria.spec ? 2 : 0) | (criteria.model ? 4 : 0);
  std::optional<QSqlQuery>& finder = findGoods_[index];
  if (!finder) {
    // The name's index finds the candidates; COALESCE drops the column's collation, so it is
    // named again.
    QString sql = QStringLiteral("SELECT GoodsID FROM GoodsInfo WHERE GoodsName = ? AND IsValid = 1");
    const auto compare = [&sql](const char* column) {
      sql += QStringLiteral(" AND COALESCE(%1, '') = ? COLLATE NOCASE").arg(QLatin1String(column));
    };
    if (criteria.goodCode) compare("GoodCode");
    if (criteria.spec) compare("Spec");
    if (criteria.model) compare("Model");
    sql += QStringLiteral(" ORDER BY GoodsID DESC LIMIT 1");
    finder = PrepareQuery(sql);
  }
  return *finder;
}

int TImportLookups::GetGoodsID(const TImportGoodsText& goods, const TGoodsMatchCriteria& criteria,
                               const TNewGoodsPlacement& placement, bool* created) {
  const int unitId = GetGoodsUnitID(goods.unitName);
  QSqlQuery& find = GoodsFinder(criteria);
  int at = 0;
  find.bindValue(at++, Text(goods.goodsName));
  if (criteria.goodCode) find.bindValue(at++, Text(goods.goodCode));
  if (criteria.spec) find.bindValue(at++, Text(goods.spec));
  if (criteria.model) find.bindValue(at++, Text(goods.model));
  ExecQuery(find);
  const bool found = find.next();
  const int id = found ? find.value(0).toInt() : 0;
  find.finish();
  if (created) *created = !found;
  if (found) return id;

  const int typeId = GetGoodsTypeID(placement.goodsTypeName);
  QSqlQuery& add = Prepared(addGoods_,
                            "INSERT INTO GoodsInfo (GoodsName, GoodCode, GoodsUnitID, Spec, Model, IsValid, GoodsTypeID, Remark) "
                            "VALUES (?, ?, ?, ?, ?, 1, ?, ?)");
  add.bindValue(0, Text(goods.goodsName));
  add.bindValue(1, Text(goods.goodCode));
  add.bindValue(2, unitId);
  add.bindValue(3, Text(goods.spec));
  add.bindValue(4, Text(goods.model));
  add.bindValue(5, typeId);
  add.bindValue(6, placement.remark.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(placement.remark));
  ExecQuery(add);
  return add.lastInsertId().toInt();
}

int GetGoodsUnitID(const QString& name) { return TImportLookups().GetGoodsUnitID(name); }

int GetStorageID(const QString& name) { return TImportLookups().GetStorageID(name); }

int GetGoodsTypeID(const QString& name) { return TImportLookups().GetGoodsTypeID(name); }

int GetGoodsID(const TImportGoodsText& goods, const TGoodsMatchCriteria& criteria, const TNewGoodsPlacement& placement,
               bool* created) {
  return TImportLookups().GetGoodsID(goods, criteria, placement, created);
}
