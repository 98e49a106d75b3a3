#pragma once
// Document numbers: a prefix that ends with the day as yyyymmdd and "-", then a serial of that day
// of at least six digits ("RK-01-20240305-000001"). A number is made when a document is started, on
// the day it is started, whatever its document date becomes. The serial is one more than the
// largest serial stored under the same prefix; codes whose tail is not all digits are ignored, and
// serials past 999999 simply grow a seventh digit.

#include <QDate>
#include <QString>

// The tables that hold numbered documents (each with its code column).
enum class TCodeSeries {
  StockBill,     // StockBill.StockBillCode, "RK-0" + kind
  ShipmentBill,  // ShipmentBill.ShipmentBillCode, "CK-0" + kind
  StockCheck,    // StockCheck.CheckCode, "PD"
  GoodsMove,     // GoodsMove.MoveCode, "DB"
};

// "RK-0" + kind + "-" + yyyymmdd + "-". An unknown kind raises VarloError.
QString StockBillCodePrefix(int kind, const QDate& day);
// "CK-0" + kind + "-" + yyyymmdd + "-".
QString ShipmentBillCodePrefix(int kind, const QDate& day);
// "PD-" + yyyymmdd + "-" and "DB-" + yyyymmdd + "-".
QString StockCheckCodePrefix(const QDate& day);
QString GoodsMoveCodePrefix(const QDate& day);

// The next number under the prefix in the series' table. Raises DbError on a database failure.
QString NextDocumentCode(TCodeSeries series, const QString& prefix);

// The next numbers of today (Clock::Today()).
QString NewStockBillCode(int kind);
QString NewShipmentBillCode(int kind);
QString NewStockCheckCode();
QString NewGoodsMoveCode();
