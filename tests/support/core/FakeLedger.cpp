#include "support/core/FakeLedger.h"

#include "core/base/Storage.h"

FakeLedger::FakeLedger(TDM_Main* module) : TLedger(module), previous_(SetLedgerOverride(this)) {}

FakeLedger::~FakeLedger() { SetLedgerOverride(previous_); }

void FakeLedger::Record(const QString& operation, const QString& arguments) {
  if (operation == failOn) throw DbError(QStringLiteral("disk I/O error"));
  calls << operation + QLatin1Char(' ') + arguments;
}

void FakeLedger::CreatePayableFromStockBill(qint64 stockBillId) {
  Record(QStringLiteral("CreatePayableFromStockBill"), QString::number(stockBillId));
}

void FakeLedger::CreateReceivableFromShipmentBill(qint64 shipmentBillId) {
  Record(QStringLiteral("CreateReceivableFromShipmentBill"), QString::number(shipmentBillId));
}

void FakeLedger::CancelStockBillMoney(qint64 stockBillId, const QString& stockBillCode) {
  Record(QStringLiteral("CancelStockBillMoney"), QString::number(stockBillId) + QLatin1Char(' ') + stockBillCode);
}

void FakeLedger::CancelShipmentBillMoney(qint64 shipmentBillId, const QString& shipmentBillCode) {
  Record(QStringLiteral("CancelShipmentBillMoney"), QString::number(shipmentBillId) + QLatin1Char(' ') + shipmentBillCode);
}

void FakeLedger::PostShipmentScore(qint64 shipmentBillId) {
  Record(QStringLiteral("PostShipmentScore"), QString::number(shipmentBillId));
}

void FakeLedger::CancelShipmentScore(qint64 shipmentBillId) {
  Record(QStringLiteral("CancelShipmentScore"), QString::number(shipmentBillId));
}
