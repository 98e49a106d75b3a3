/*
 * Builds the dated prefix of each document series and finds the next code under it by one query on
 * that series' table. NextDocumentCode takes the largest all-digit tail stored after the prefix,
 * adds one and pads it to six digits. The New functions combine it with today's prefix.
 */
#include "core/bills/BillNumbers.h"

#include "core/base/BillKinds.h"
#include "core/base/Clock.h"
#include "core/base/CommandGuard.h"
#include "core/base/Storage.h"

namespace {

QString DayText(const QDate& day) { return day.toString(QStringLiteral("yyyyMMdd")); }

// The largest all-digit serial under a prefix, compared as a number. The prefix match runs on the
// code column's index; the tail test keeps a damaged code from blocking the series.
const char* MaxSerialSql(TCodeSeries series) {
  // The statements differ only in table and code column. Each binds the serial's start position,
  // the prefix pattern, then the position twice; the length test demands at least one character
  // after the prefix.
  switch (series) {
    case TCodeSeries::StockBill:
      return "SELECT MAX(CAST(substr(StockBillCode, ?) AS INTEGER)) FROM StockBill "
             "WHERE StockBillCode LIKE ? AND length(StockBillCode) >= ? "
             "AND substr(StockBillCode, ?) NOT GLOB '*[^0-9]*'";
    case TCodeSeries::ShipmentBill:
      return "SELECT MAX(CAST(substr(ShipmentBillCode, ?) AS INTEGER)) FROM ShipmentBill "
             "WHERE ShipmentBillCode LIKE ? AND length(ShipmentBillCode) >= ? "
             "AND substr(ShipmentBillCode, ?) NOT GLOB '*[^0-9]*'";
    case TCodeSeries::StockCheck:
      return "SELECT MAX(CAST(substr(CheckCode, ?) AS INTEGER)) FROM StockCheck "
             "WHERE CheckCode LIKE ? AND length(CheckCode) >= ? AND substr(CheckCode, ?) NOT GLOB '*[^0-9]*'";
    case TCodeSeries::GoodsMove:
      return "SELECT MAX(CAST(substr(MoveCode, ?) AS INTEGER)) FROM GoodsMove "
             "WHERE MoveCode LIKE ? AND length(MoveCode) >= ? AND substr(MoveCode, ?) NOT GLOB '*[^0-9]*'";
  }
  return "";
}

}  // namespace

QString StockBillCodePrefix(int kind, const QDate& day) {
  if (!IsStockBillKind(kind)) throw VarloError(QStringLiteral("未知的入库类型: %1").arg(kind));
  // The kind follows a fixed 0, so kind 3 gives "RK-03-", then the day and a dash.
  return QStringLiteral("RK-0%1-%2-").arg(kind).arg(DayText(day));
}

QString ShipmentBillCodePrefix(int kind, const QDate& day) {
  if (!IsShipmentBillKind(kind)) throw VarloError(QStringLiteral("未知的出库类型: %1").arg(kind));
  return QStringLiteral("CK-0%1-%2-").arg(kind).arg(DayText(day));
}

QString StockCheckCodePrefix(const QDate& day) { return QStringLiteral("PD-%1-").arg(DayText(day)); }

QString GoodsMoveCodePrefix(const QDate& day) { return QStringLiteral("DB-%1-").arg(DayText(day)); }

QString NextDocumentCode(TCodeSeries series, const QString& prefix) {
  // For "PD-" plus eight digits plus "-", 12 characters, the serial starts at position 13.
  const int tailStart = static_cast<int>(prefix.size()) + 1;  // 1-based position of the serial
  // The prefixes hold only letters, digits and "-", none of them a LIKE wildcard.
  const QVariant largest = ScalarSql(QString::fromLatin1(MaxSerialSql(series)),
                                     {tailStart, prefix + QLatin1Char('%'), tailStart, tailStart});
  // No stored serial gives 1, and a largest of 41 gives 42, written "000042"; 1234567 keeps seven
  // digits, since six is only a minimum width.
  const qint64 next = largest.isNull() ? 1 : largest.toLongLong() + 1;
  return prefix + QStringLiteral("%1").arg(next, 6, 10, QLatin1Char('0'));
}

QString NewStockBillCode(int kind) {
  return NextDocumentCode(TCodeSeries::StockBill, StockBillCodePrefix(kind, Clock::Today()));
}

QString NewShipmentBillCode(int kind) {
  return NextDocumentCode(TCodeSeries::ShipmentBill, ShipmentBillCodePrefix(kind, Clock::Today()));
}

QString NewStockCheckCode() { return NextDocumentCode(TCodeSeries::StockCheck, StockCheckCodePrefix(Clock::Today())); }

QString NewGoodsMoveCode() { return NextDocumentCode(TCodeSeries::GoodsMove, GoodsMoveCodePrefix(Clock::Today())); }
