#pragma once
// What the goods pickers of the bill editors read: the goods list of the stock-out picker (one row
// per goods and room that holds stock), the goods list of the stock-in picker (one row per valid
// goods, stock or not), the search condition both pickers share, and the figures of one goods that
// the line dialogs show.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

#include "core/base/SqlCondition.h"
#include "core/bills/OpenBill.h"

// ---- Searching ----
// Every word (split by the caller, QuickSearchWords) must occur in one of GoodsName, GoodCode, Spec
// or Model of the goods (alias "A"); "%" and "_" are plain characters. No words: no condition.
SqlCondition PickerSearchCondition(const QStringList& words);

// ---- The stock-out picker's goods list ----
// The columns of GoodsInfo the picker shows or reads (alias A); the list carries no others.
const QStringList& SalePickerGoodsColumns();
// Those columns with GoodsUnitName, Amount (the room's stock), AvePrice (the average cost of what
// is left: Σ RetainAmount × Price ÷ Σ RetainAmount), StorageID and StorageName, one row per goods
// and room whose stock is not 0.
//
// The goods of one type (not of its descendants) of every validity, so that what is left of a
// deleted goods can be sold off; lots with a received Amount of 0 (the negative lots a sale
// leaves) are left out of both sums.
SqlStatement SalePickerTypeStatement(int goodsTypeId);
// The valid goods that meet the words (none: every valid goods with stock); every lot counts.
SqlStatement SalePickerSearchStatement(const QStringList& words);

// ---- The stock-in picker's goods list ----
// The columns of GoodsInfo the stock-in picker shows or reads (alias A).
const QStringList& StockPickerGoodsColumns();
// Those columns with GoodsUnitName, one row per valid goods (IsValid 1), without stock figures.
// The valid goods of one type (not of its descendants).
SqlStatement StockPickerTypeStatement(int goodsTypeId);
// The valid goods that meet the words (none: every valid goods).
SqlStatement StockPickerSearchStatement(const QStringList& words);

// ---- Figures of one goods ----
// The goods' stock over all rooms: the sum of RetainAmount of all its lots (negative lots
// included), rounded to four decimals; 0 when it has no lot.
double TotalStockOf(int goodsId);
// GoodsInfo.KeepQualityTerm of the goods in days; 0 when empty or the goods is gone.
int KeepQualityTermOf(int goodsId);
// The room's stock: the sum of RetainAmount of every lot of the goods in the room (negative lots
// included), rounded to four decimals; 0 when the room holds no lot.
double RoomStock(int goodsId, int storageId);
// Every room, in key order, with the goods' stock there as RoomStock gives it (0 without lots):
// what a line without a room may be issued from. One statement.
struct TRoomStock {
  int storageId = 0;
  QString storageName;
  double stock = 0;
};
QVector<TRoomStock> RoomsWithStockOf(int goodsId);
// The goods' sale price, or its UnitPrice when the sale price is 0 or empty: the unit of the 1 %
// steps.
double BasePriceOf(int goodsId);
// The unit price of the goods on the latest posted bill of any kind whose CustomerName is the name
// (ties: the latest bill, then the latest line); none when there is no such bill.
std::optional<double> LastPriceToCustomerName(const QString& customerName, int goodsId);
// "上次卖给此客户的价格是：9.5,双击使用此价格"
QString LastPriceTip(double price);
// The name of a unit; empty when there is none.
QString GoodsUnitNameOf(const QVariant& goodsUnitId);
// A number as plain decimal text ("9.5", "12", "-3"), as the stock box and the tip show it.
QString PlainNumberText(double value);

// ---- Picking ----
// What a picker reads of the goods of the list row a user picks.
struct TPickerGoodsRow {
  int goodsId = 0;
  QString goodsName;
  QString goodCode;
  QString spec;
  QString model;
  QString goodsUnitName;
  QVariant hasSubUnit;
  QVariant subUnitId;
  double subUnitRate = 0;
};
// The stock-out picker's row adds the room and its figures.
struct TSalePickerRow : TPickerGoodsRow {
  int storageId = 0;
  QString storageName;
  double amount = 0;    // the room's stock as listed
  double avePrice = 0;  // the average cost as listed
};

// A line picked but not yet handed to the bill, with what the line dialog needs besides.
struct TPickedLine {
  TBillLine line;
  double retainAmount = 0;  // stock-out: the room's stock when picked
  double stockAmount = 0;   // stock-in: the goods' stock over all rooms when picked
  QVariant hasSubUnit;
  QVariant subUnitId;
};

// The line a pick proposes: quantity 1, the price of the sale rule for the bill's customer, the
// listed average cost as StockPrice, the sub unit's name looked up. Raises DbError.
TPickedLine NewPickedLine(const TSalePickerRow& row, int saleRule, int customerId);
// The line a stock-in pick proposes: quantity 1, the price of the stock rule for the bill's
// counterpart (ProviderID; a department's key for the department kinds, as designed), the goods'
// stock over all rooms, the sub unit's name looked up, no room and no dates. Raises DbError.
TPickedLine NewStockPickedLine(const TPickerGoodsRow& row, int stockRule, int providerId);
