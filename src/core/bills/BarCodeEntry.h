#pragma once
// Bar-code entry of bill lines, without the windows: the editors' lookup of a scanned or typed
// code, the line the confirmation dialog "确认商品" proposes, and what its "确定(&O)" puts into the
// bill. The code is compared exactly with GoodsInfo.BarCode or GoodsInfo.GoodCode, always as a
// bound value (a quote is just a character of the code).
//
//   const QVector<TBarCodeRow> rows = BarCodeLookup(bill.Side(), code);   // none: nothing opens
//   TBarCodeProposal p = ProposeBarCodeLine(bill, rows, rule);             // quantity 1
//   ... the user changes room, price, quantity, remark in p.line ...
//   ConfirmBarCodeLine(bill, p.line);   // merged into the line of the same goods and room, or appended

#include <QString>
#include <QVariant>
#include <QVector>

#include "core/base/SqlCondition.h"
#include "core/bills/OpenBill.h"

// One row of the lookup.
struct TBarCodeRow {
  int goodsId = 0;
  QString goodsName;
  QString goodCode;
  QString spec;
  QString model;
  QString barCode;
  QString goodsUnitName;
  QString subUnitName;
  double subUnitRate = 0;
  double salePrice = 0;  // GoodsInfo.SalePrice
  // Stock-out rows only: a room in which the goods has lots, and the sum of their RetainAmount
  // (rounded to four decimals; it may be 0 or negative).
  int storageId = 0;
  QString storageName;  // empty when the room is not in StorageInfo
  double amount = 0;
};

// The stock-out lookup: one row per room in which a goods with the code (of any validity) has lots,
// in the order of GoodsID, then StorageID. A goods that never had a lot gives no row.
SqlStatement BarCodeStockStatement(const QString& code);
// The stock-in lookup: one row per valid goods (IsValid 1) with the code, stock or not, by GoodsID.
SqlStatement BarCodeGoodsStatement(const QString& code);
// The lookup of the side's editor run; an empty code finds nothing. Raises DbError.
QVector<TBarCodeRow> BarCodeLookup(TBillSide side, const QString& code);

// A room the dialog offers.
struct TBarCodeRoom {
  int storageId = 0;
  QString storageName;
  double amount = 0;  // stock-out: the goods' stock there; stock-in: not used
};

// What the dialog shows when it opens.
struct TBarCodeProposal {
  TBillLine line;   // goods texts, room, price and quantity 1, in the base unit
  QString barCode;  // the goods' bar code, shown
  QVector<TBarCodeRoom> rooms;
  double retainAmount = 0;  // stock-out: the stock of the first row's room

  // The offered room's index in rooms; -1 when it is not offered.
  int RoomIndex(int storageId) const;
  // The stock shown beside the chosen room ("当前库存"); 0 when the room is not offered.
  double RoomAmount(int storageId) const;
};

// The proposed line of the lookup's first row (rows must not be empty).
// Stock-out: the rooms of the first row's goods only, each with that goods' stock (a goods sharing
// the code with it offers none of its rooms); the first of them proposed; the price of the sale
// rule for the bill's customer, or the goods' SalePrice when the rule gives 0; RetainAmount the
// room's stock.
// Stock-in: every room of StorageInfo; the header's room proposed when it is one of them, else
// none (the header's "多个仓库" -99 names no room); the price of the stock rule for the bill's
// counterpart, 0 staying 0.
// Raises DbError.
TBarCodeProposal ProposeBarCodeLine(const TOpenBill& bill, const QVector<TBarCodeRow>& rows, int priceRule);

// The box focused when the dialog shows, by the side's focus setting (SysParam
// "ShipmentBillFocusIndex" / "StockBillFocusIndex"): stock-out 1 the price, 2 the quantity, any
// other value none; stock-in focuses the quantity first, then 1 moves it to the price.
enum class TBarCodeFocus { None, Price, Amount };
TBarCodeFocus BarCodeFocus(TBillSide side, int focusIndex);

// "确定(&O)": the line goes into the bill through TOpenBill::MergeLine (the quantity added to the
// line of the same goods and room, else appended; "Edit" writes it at once). An appended stock-out
// line of a new bill gets the delivery price 送货价格 = its price. A stock-in line without a room
// is refused with "请选择收入仓库" and nothing is written: false. Raises VarloError or DbError from
// the bill (then nothing changed).
bool ConfirmBarCodeLine(TOpenBill& bill, const TBillLine& line);
