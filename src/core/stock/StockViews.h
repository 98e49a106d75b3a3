#pragma once
// What the stock summary and the stock lots windows read and do, without a window: their
// statements (every filter bound, the calculated columns in the statement), the lots window's
// cleanups, the goods text for the clipboard and the two recalculation commands.

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

#include "core/controls/ReportColumns.h"

class TStockEngine;

// The filter panel of both windows. storageId 0: all rooms; empty texts add no condition.
struct TStockViewFilter {
  qint64 storageId = 0;
  QString goodsName;
  QString goodCode;
  QString spec;         // the lots window only
  bool showZero = true; // the toggle: with it up, exact zero is left out
};

struct TStockViewStatement {
  QString sql;
  QVariantList values;
};

// SQL giving the number in a text column as SafeStrToFloat reads it (0 when it is no number).
QString SqlNumberOfText(const QString& column);

// One row per valid goods whose lots (in the room) have received quantities not summing to 0:
// Amount, Price (received-weighted), TotalPrice, SaleTotalPrice, Len, Area, SubUnitAmount,
// SubUnitPrice (NULL when SubUnitRate is 0), the goods' columns and names. storageName is
// published as StorageName (the report's header).
TStockViewStatement GoodsStockStatement(const TStockViewFilter& filter, const QString& storageName = QString());
// One row per lot of a valid goods, with NewStockTypeName, TotalPrice, TotalPrice2, SubUnitAmount,
// in the order of the lots' key (DetailID).
TStockViewStatement StockLotsStatement(const TStockViewFilter& filter);

// The two windows' columns: their grids and exports.
const ReportColumns& GoodsStockColumns();
const ReportColumns& StockLotsColumns();

// The lots window's cleanups when it opens: lots without goods and quantity, then the lots
// without an origin (StockBillID 0) of goods that no stock-out line names, of which only those the
// rebuild deletes without walking them go (TStockEngine::DropLots). Return the rows deleted.
int DeleteEmptyLots();
int DeleteUnusedNegativeLots(TStockEngine& engine);

// "商品名称：..." (only when shown), "商品编码：", "商品规格：", "商品型号：", each line ended by CR LF.
QString GoodsClipboardText(const QString& goodsName, const QString& goodCode, const QString& spec,
                           const QString& model, bool withName);

// The two recalculation commands, each one transaction; only user 1 may run them (VarloError
// otherwise). A failure rolls everything back and raises.
void RecalcGoodsStockCommand(TStockEngine& engine, qint64 goodsId);
// Gives rows without a room the first room, then rebuilds every goods and room.
void RecalcEveryGoodsStockCommand(TStockEngine& engine, const std::function<void()>& pump = {});
// Tests: called between the re-homing and the rebuild of the second command.
void SetRecalcEveryGoodsHook(std::function<void()> hook);

// The single-goods stock detail: the goods' columns and its unit's name (GoodsUnitName) by name,
// empty when the goods is gone; then its statements, each with the goods as its one bound value.
QVariantMap StockDetailGoods(qint64 goodsId);
QString StockDetailInitSql();      // initial-stock records, posted or not, newest first
QString StockDetailStockInSql();   // lines of posted stock-in bills, CName the partner or department
QString StockDetailStockOutSql();  // lines of posted stock-out bills, CName the stored name or department
QString StockDetailCountSql();     // lines of applied counts
// The goods' stock over all rooms as its shortest text; "0" without lots.
QString StockAmountText(qint64 goodsId);
