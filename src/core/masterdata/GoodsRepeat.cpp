/*
 * Builds the duplicate finder's SQL condition, and reads and writes the goods settings key by key
 * through IniReadBool and IniWriteBool. The condition is a correlated EXISTS against the list's
 * alias G, with one added comparison for each chosen column.
 */
#include "core/masterdata/GoodsRepeat.h"

#include "core/base/IniKeys.h"

SqlCondition RepeatGoodsCondition(const RepeatColumns& columns) {
  // One probe of the name's index per listed goods; no grouping of the whole table.
  QString sql = QStringLiteral(
      "EXISTS (SELECT 1 FROM GoodsInfo D WHERE D.GoodsName = G.GoodsName AND D.IsValid = 1 AND D.GoodsID <> G.GoodsID");
  // COALESCE drops the column's collation, so it is named again.
  const auto compare = [&sql](const char* column) {
    // With goodCode and spec set, two clauses are appended. A NULL and an empty GoodCode both
    // become '' and count as equal; "ab" and "AB" match under NOCASE.
    sql += QStringLiteral(" AND COALESCE(D.%1, '') = COALESCE(G.%1, '') COLLATE NOCASE").arg(QLatin1String(column));
  };
  if (columns.goodCode) compare("GoodCode");
  if (columns.spec) compare("Spec");
  if (columns.model) compare("Model");
  sql += QLatin1Char(')');
  return {sql, {}};
}

GoodsSettings ReadGoodsSettings() {
  GoodsSettings settings;
  settings.notAllowRepeat = IniReadBool(IniKeys::NotAllowRepeat);
  settings.goodsCodeRepeat = IniReadBool(IniKeys::GoodsCodeRepeat);
  settings.specRepeat = IniReadBool(IniKeys::SpecRepeatInEditor);
  settings.modelRepeat = IniReadBool(IniKeys::ModelRepeatInEditor);
  settings.displaySubType = IniReadBool(IniKeys::DisplaySubType);
  return settings;
}

void WriteGoodsSettings(const GoodsSettings& settings) {
  IniWriteBool(IniKeys::NotAllowRepeat, settings.notAllowRepeat);
  // GoodsNameRepeat is always written as true, because the name is always compared and has no
  // field in GoodsSettings.
  IniWriteBool(IniKeys::GoodsNameRepeat, true);
  IniWriteBool(IniKeys::GoodsCodeRepeat, settings.goodsCodeRepeat);
  IniWriteBool(IniKeys::SpecRepeatInEditor, settings.specRepeat);
  IniWriteBool(IniKeys::ModelRepeatInEditor, settings.modelRepeat);
  IniWriteBool(IniKeys::DisplaySubType, settings.displaySubType);
}
