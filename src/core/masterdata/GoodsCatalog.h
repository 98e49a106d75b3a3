#pragma once
// The goods catalogue as the goods list sees it: the list statement (valid goods with their type
// and unit names, restricted by a bound condition), the quick search and the search dialog's
// conditions, soft delete and moving goods to another type, and the list's columns with its export.

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include "core/base/SqlCondition.h"
#include "core/controls/ReportColumns.h"

// ---- The list ----
// "SELECT G.*, T.GoodsTypeName, U.GoodsUnitName FROM GoodsInfo G LEFT JOIN ... WHERE G.IsValid = 1"
// and the condition, in the order of entry (GoodsID). Conditions name the goods columns with the
// alias "G.".
SqlStatement GoodsListStatement(const SqlCondition& condition = {});
// The goods of these types (none: the condition finds nothing).
SqlCondition GoodsOfTypesCondition(const QVector<int>& typeIds);
// The goods of these keys (none: the condition finds nothing).
SqlCondition GoodsWithIdsCondition(const QVector<int>& goodsIds);

// ---- Searching ----
// The words of a quick search: the text trimmed, full-width spaces and control characters read as
// blanks, split at blanks, empty words dropped. The box checks SearchLimitMessage before it searches.
QStringList QuickSearchWords(const QString& text);
// Every word must occur in at least one of the searched columns (GoodsName, GoodCode, Spec,
// Model, Manufacturer, ProducingArea, Color, Brand). "%" and "_" in a word are plain characters.
// No words: an empty condition. The words are joined without nesting, so any number of them makes
// a statement SQLite takes.
SqlCondition QuickSearchCondition(const QStringList& words);

// The boxes of the goods search dialog; every filled box must match (its text as typed, blanks
// included, found anywhere in its column).
struct GoodsSearchFields {
  QString goodsName;
  QString goodCode;
  QString spec;
  QString model;
  QString producingArea;
};
SqlCondition GoodsSearchCondition(const GoodsSearchFields& fields);

// ---- Writing ----
struct GoodsRef {
  int goodsId = 0;
  QString goodsName;
};
// Soft delete, in the order given, in one transaction: IsValid becomes 0 for every goods that no
// stock lot (GoodsStockDetail) refers to. Returns the goods left alone because they are in use.
QVector<GoodsRef> DeleteGoods(const QVector<GoodsRef>& goods);
// The one message naming the goods in use: "商品" + name + "正在使用中，不能被删除;" + CR LF each.
QString GoodsInUseMessage(const QVector<GoodsRef>& inUse);
// Files the goods under the type, in one transaction. False, and nothing written, when the type
// does not exist.
bool MoveGoodsToType(const QVector<int>& goodsIds, int typeId);
// "选中商品已移动到类别" + type name + "下".
QString GoodsMovedMessage(const QString& typeName);

// ---- Columns and export ----
// The goods list's grid (the goods merge shows its two goods in it) and its export, in one table.
const ReportColumns& GoodsListColumns();
// Field and caption of the 17 exported columns, in order; the title is "商品信息".
const QVector<QPair<QString, QString>>& GoodsExportColumns();
inline constexpr const char* GoodsExportTitle = "商品信息";
