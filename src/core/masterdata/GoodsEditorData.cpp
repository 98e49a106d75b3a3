/*
 * Reads what the goods editor needs besides the goods row. GoodsExistsStatement builds the
 * duplicate query from the [Goods] settings. GoodsExists runs it and reads an empty statement as
 * "no duplicate". Each of the other functions runs one read-only query and returns its rows in the
 * order that query sorts them.
 */
#include "core/masterdata/GoodsEditorData.h"

#include "core/base/IniKeys.h"
#include "core/base/Storage.h"

SqlStatement GoodsExistsStatement(const QString& name, const QString& code, int goodsId, const QString& model,
                                  const QString& spec) {
  // An empty statement is the "test off" signal that GoodsExists checks with sql.isEmpty().
  if (!IniReadBool(IniKeys::NotAllowRepeat)) return {};
  // The name is compared with a plain "=" and no COALESCE, which keeps it usable by the name's
  // index.
  QString sql = QStringLiteral("SELECT EXISTS (SELECT 1 FROM GoodsInfo WHERE IsValid = 1 AND GoodsName = ?");
  QVariantList values{name};
  // The column's own collation is named again because COALESCE drops it.
  auto compare = [&](const char* column, const QString& value) {
    sql += QStringLiteral(" AND COALESCE(%1, '') = ? COLLATE NOCASE").arg(QLatin1String(column));
    // A null text is bound as "" so that it meets COALESCE(column, ''). A missing code therefore
    // matches a stored NULL or ''.
    values.append(value.isNull() ? QStringLiteral("") : value);
  };
  if (IniReadBool(IniKeys::GoodsCodeRepeat)) compare("GoodCode", code);
  if (IniReadBool(IniKeys::SpecRepeatInEditor)) compare("Spec", spec);
  if (IniReadBool(IniKeys::ModelRepeatInEditor)) compare("Model", model);
  // With only GoodsCodeRepeat on, the text ends "... GoodsName = ? AND COALESCE(GoodCode, '') = ?
  // COLLATE NOCASE AND GoodsID <> ?)", bound to name, code and goodsId.
  sql += QStringLiteral(" AND GoodsID <> ?)");
  values.append(goodsId);
  return {sql, values};
}

bool GoodsExists(const QString& name, const QString& code, int goodsId, const QString& model, const QString& spec) {
  const SqlStatement statement = GoodsExistsStatement(name, code, goodsId, model, spec);
  // EXISTS yields 0 or 1, so any nonzero value means a duplicate.
  return !statement.sql.isEmpty() && ScalarSql(statement.sql, statement.values).toInt() != 0;
}

QVector<BrandData> LoadBrands() {
  QVector<BrandData> brands;
  QSqlQuery query = ExecSql(QStringLiteral("SELECT BrandName, ProducingArea, Manufacturer FROM Brand ORDER BY BrandID"));
  while (query.next()) brands.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
  return brands;
}

QStringList GoodsManufacturers() {
  QStringList names;
  QSqlQuery query = ExecSql(QStringLiteral(
      "SELECT DISTINCT Manufacturer FROM GoodsInfo WHERE Manufacturer IS NOT NULL AND Manufacturer <> '' ORDER BY Manufacturer"));
  while (query.next()) names.append(query.value(0).toString());
  return names;
}

QVector<GoodsUnitRow> LoadGoodsUnits() {
  QVector<GoodsUnitRow> units;
  QSqlQuery query = ExecSql(QStringLiteral("SELECT GoodsUnitID, GoodsUnitName FROM GoodsUnit ORDER BY GoodsUnitID"));
  while (query.next()) units.append({query.value(0).toInt(), query.value(1).toString()});
  return units;
}

const QStringList& GoodsColors() {
  static const QStringList colors{QStringLiteral("白色"), QStringLiteral("黑色"), QStringLiteral("银色"), QStringLiteral("红色"),
                                  QStringLiteral("蓝色")};
  return colors;
}
