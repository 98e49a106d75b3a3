/*
 * Replaces the module's ledger while the object lives: the constructor installs it through
 * OverrideLedger and keeps the ledger that call returns, and the destructor puts that ledger back.
 * Each of the six posting overrides passes its name and key to Record. Record appends "Name key"
 * to calls, or throws DbError when the name equals failOn.
 */
#include "support/core/FakeLedger.h"

#include "core/base/Storage.h"

FakeLedger::FakeLedger(TDM_Main* module) : module_(module), previous_(module->OverrideLedger(this)) {}

FakeLedger::~FakeLedger() { module_->OverrideLedger(previous_); }

void FakeLedger::Record(const QString& operation, const QString& arguments) {
  // The throw comes before the append, so a failed call never shows in calls.
  if (operation == failOn) throw DbError(QStringLiteral("disk I/O error"));
  calls << operation + QLatin1Char(' ') + arguments;
}

void FakeLedger::CreatePayableFromStockBill(qint64 stockBillId) {
  Record(QStringLiteral("CreatePayableFromStockBill"), QString::number(stockBillId));
}

void FakeLedger::CreateReceivableFromShipmentBill(qint64 shipmentBillId) {
  Record(QStringLiteral("CreateReceivableFromShipmentBill"), QString::number(shipmentBillId));
}

void FakeLedger::CancelStockBillMoney(qint64 stockBillId) {
  Record(QStringLiteral("CancelStockBillMoney"), QString::number(stockBillId));
}

void FakeLedger::CancelShipmentBillMoney(qint64 shipmentBillId) {
  Record(QStringLiteral("CancelShipmentBillMoney"), QString::number(shipmentBillId));
}

void FakeLedger::PostShipmentScore(qint64 shipmentBillId) {
  Record(QStringLiteral("PostShipmentScore"), QString::number(shipmentBillId));
}

void FakeLedger::CancelShipmentScore(qint64 shipmentBillId) {
  Record(QStringLiteral("CancelShipmentScore"), QString::number(shipmentBillId));
}
