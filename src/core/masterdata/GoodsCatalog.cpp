/*
 * Builds the goods list's SQL, the conditions that narrow it, and the list's two writes. Callers
 * build a condition with GoodsOfTypesCondition, GoodsWithIdsCondition, QuickSearchCondition or
 * GoodsSearchCondition and pass it to GoodsListStatement, which appends it after the fixed
 * "G.IsValid = 1" together with its bound values. DeleteGoods and MoveGoodsToType each write
 * inside one TransactionGuard and announce a goods change only after the commit succeeds.
 * GoodsExportColumns is worked out once from the same column table the grid uses.
 */
#include "core/masterdata/GoodsCatalog.h"

#include <QSqlQuery>

#include "core/base/ChangeNotifier.h"
#include "core/base/SqlCondition.h"
#include "core/base/Storage.h"
#include "core/controls/GoodsColumns.h"

namespace {

// The columns a quick search looks at, in the order of the design.
const QStringList& QuickSearchColumns() {
  // Every name carries the "G." alias that GoodsListStatement gives GoodsInfo. The list is a
  // function-local static, built once on first use.
  static const QStringList columns{"G.GoodsName",    "G.GoodCode",      "G.Spec",  "G.Model",
                                   "G.Manufacturer", "G.ProducingArea", "G.Color", "G.Brand"};
  return columns;
}

}  // namespace

SqlStatement GoodsListStatement(const SqlCondition& condition) {
  // The fixed text has no placeholders, so condition.values line up one for one with the
  // condition's own placeholders.
  return {QStringLiteral("SELECT G.*, T.GoodsTypeName, U.GoodsUnitName FROM GoodsInfo G "
                         "LEFT JOIN GoodsType T ON T.GoodsTypeID = G.GoodsTypeID "
                         "LEFT JOIN GoodsUnit U ON U.GoodsUnitID = G.GoodsUnitID "
                         "WHERE G.IsValid = 1") +
              condition.AndSql() + QStringLiteral(" ORDER BY G.GoodsID"),
          condition.values};
}

SqlCondition GoodsOfTypesCondition(const QVector<int>& typeIds) {
  // A false condition rather than an empty one, so that a selection with no types lists no goods
  // at all.
  if (typeIds.isEmpty()) return {QStringLiteral("0 = 1"), {}};
  // One key uses plain equality. For {3, 7} the next line gives "G.GoodsTypeID IN (" +
  // Placeholders(2) + ")" with the values 3 and 7 bound in that order.
  if (typeIds.size() == 1) return {QStringLiteral("G.GoodsTypeID = ?"), {typeIds.first()}};
  SqlCondition condition{QStringLiteral("G.GoodsTypeID IN (%1)").arg(Placeholders(typeIds.size())), {}};
  for (int id : typeIds) condition.values.append(id);
  return condition;
}

SqlCondition GoodsWithIdsCondition(const QVector<int>& goodsIds) {
  // As with types, an empty key list gives a condition that matches nothing.
  if (goodsIds.isEmpty()) return {QStringLiteral("0 = 1"), {}};
  SqlCondition condition{QStringLiteral("G.GoodsID IN (%1)").arg(Placeholders(goodsIds.size())), {}};
  for (int id : goodsIds) condition.values.append(id);
  return condition;
}

QStringList QuickSearchWords(const QString& text) {
  QString plain = SearchText(text);
  // U+3000 (the full-width space) becomes a plain space, so text typed with a CJK input method
  // still splits into separate words.
  plain.replace(QChar(0x3000), QLatin1Char(' '));
  QStringList words;
  for (const QString& word : plain.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    // Each part is trimmed again because the split breaks only at plain spaces. A part made only
    // of other white space trims to empty and is dropped.
    const QString trimmed = word.trimmed();
    if (!trimmed.isEmpty()) words.append(trimmed);
  }
  return words;
}

SqlCondition QuickSearchCondition(const QStringList& words) {
  SqlCondition all;
  // Each word's any-column condition is ANDed in, so a row must contain every word, each in some
  // column. Starting from an empty SqlCondition means that no words give back the empty condition.
  for (const QString& word : words) all = all.And(ContainsInAnyColumn(QuickSearchColumns(), word));
  return all;
}

SqlCondition GoodsSearchCondition(const GoodsSearchFields& fields) {
  return ContainsInEachColumn({{"G.GoodsName", fields.goodsName},
                               {"G.GoodCode", fields.goodCode},
                               {"G.Spec", fields.spec},
                               {"G.Model", fields.model},
                               {"G.ProducingArea", fields.producingArea}});
}

QVector<GoodsRef> DeleteGoods(const QVector<GoodsRef>& goods) {
  QVector<GoodsRef> inUse;
  // An empty request returns before a transaction is opened, so nothing is written and nothing is
  // announced.
  if (goods.isEmpty()) return inUse;
  TransactionGuard guard;
  QSqlQuery used = PrepareQuery(QStringLiteral("SELECT 1 FROM GoodsStockDetail WHERE GoodsID = ? LIMIT 1"));
  QSqlQuery update = PrepareQuery(QStringLiteral("UPDATE GoodsInfo SET IsValid = 0 WHERE GoodsID = ?"));
  bool changed = false;
  for (const GoodsRef& one : goods) {
    used.bindValue(0, one.goodsId);
    ExecQuery(used);
    // A row found means at least one lot refers to the goods. finish() releases the result so the
    // same prepared query can be rebound for the next goods.
    const bool isUsed = used.next();
    used.finish();
    // Given A (with lots) and B (without), B gets IsValid 0 and the call returns [A].
    if (isUsed) {
      inUse.append(one);
      continue;
    }
    update.bindValue(0, one.goodsId);
    ExecQuery(update);
    changed = true;
  }
  guard.CommitOrThrow();
  // No change is announced when every goods given was in use.
  if (changed) AnnounceChange(ChangeKind::Goods);
  return inUse;
}

QString GoodsInUseMessage(const QVector<GoodsRef>& inUse) {
  QString text;
  for (const GoodsRef& one : inUse)
    text += QStringLiteral("商品") + one.goodsName + QStringLiteral("正在使用中，不能被删除;\r\n");
  return text;
}

bool MoveGoodsToType(const QVector<int>& goodsIds, int typeId) {
  // The type is checked before any transaction. A missing type returns false even when there are
  // no goods to move.
  if (!ScalarSql(QStringLiteral("SELECT 1 FROM GoodsType WHERE GoodsTypeID = ?"), {typeId}).isValid()) return false;
  if (goodsIds.isEmpty()) return true;
  TransactionGuard guard;
  QSqlQuery update = PrepareQuery(QStringLiteral("UPDATE GoodsInfo SET GoodsTypeID = ? WHERE GoodsID = ?"));
  for (int id : goodsIds) {
    update.bindValue(0, typeId);
    update.bindValue(1, id);
    ExecQuery(update);
  }
  guard.CommitOrThrow();
  // The updates' row counts are not checked, so keys that match no goods still cause an
  // announcement.
  AnnounceChange(ChangeKind::Goods);
  return true;
}

QString GoodsMovedMessage(const QString& typeName) {
  return QStringLiteral("选中商品已移动到类别") + typeName + QStringLiteral("下");
}

const ReportColumns& GoodsListColumns() {
  // Hidden numeric columns, each 70 wide and without an Export call.
  const auto hidden = [](const char* field, const char* caption) { return Col(field, caption, 70).Number().Hidden(); };
  // ExportAt fixes the export position regardless of grid order. For example, Brand comes before
  // UnitPrice in the grid but is exported 14th, after UnitPrice at 11th.
  static const ReportColumns columns{
      Col("RecId", "序号", 40).Number().Export().ExportAt(1),
      GoodsColumns(GoodsListWidths).ExportFrom(2),
      GoodsCol("Color", 50).Export().ExportAt(7),
      GoodsCol("ProducingArea", 70).Export().ExportAt(8),
      GoodsCol("ProduceDate", 80),
      GoodsCol("KeepQualityTerm", 50),
      GoodsCol("LowerStorage", 65).Export().ExportAt(9),
      GoodsCol("TopStorage", 65).Export().ExportAt(10),
      GoodsCol("StockPrice", 70).Export().ExportAt(12),
      GoodsCol("Brand", 70).Export("品牌").ExportAt(14),
      GoodsCol("UnitPrice", 70).Export().ExportAt(11),
      GoodsCol("SalePrice", 70).Export().ExportAt(13),
      GoodsCol("Manufacturer", 90).Export().ExportAt(15),
      GoodsCol("Remark", 100).Export().ExportAt(17),
      hidden("IsValid", "IsValid"),
      hidden("GoodsUnitID", "GoodsUnitID"),
      hidden("GoodsID", "GoodsID"),
      hidden("SalePrice1", "SalePrice1"),
      hidden("SalePrice2", "预设售价2"),
      hidden("SalePrice3", "预设售价3"),
      hidden("SalePrice4", "预设售价4"),
      hidden("SalePrice5", "预设售价5"),
      Col("AddDate", "AddDate", 70).Hidden(),
      hidden("GoodsTypeID", "GoodsTypeID"),
      hidden("ProviderID", "ProviderID"),
      GoodsCol("BarCode", 100).Export().ExportAt(16),
      GoodsCol("GoodsTypeName", 80),
      GoodsCol("IsWarn", 80),
      GoodsCustomFieldColumns("CustomField%1", 90)};
  return columns;
}

const QVector<QPair<QString, QString>>& GoodsExportColumns() {
  // Initialised from GoodsListColumns on the first call, so the export list is computed once from
  // the grid's own table.
  static const QVector<QPair<QString, QString>> columns = GoodsListColumns().ExportColumns();
  return columns;
}
