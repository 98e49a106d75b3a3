#pragma once
// Stands in for the ledger of DM_Main while it lives: records the posting operations called on
// it and can be told to fail one of them, as a database failure would. The journal operations
// stay the real ones, on the data module given.

#include <QString>
#include <QStringList>

#include "core/money/Ledger.h"
#include "core/shell/DataModule.h"

class FakeLedger : public TLedger {
 public:
  explicit FakeLedger(TDM_Main* module = DM_Main);
  ~FakeLedger() override;
  FakeLedger(const FakeLedger&) = delete;
  FakeLedger& operator=(const FakeLedger&) = delete;

  // Calls as "Operation key" ("CreateReceivableFromShipmentBill 12").
  QStringList calls;
  // The operation that raises DbError instead of recording ("" for none).
  QString failOn;

  void CreatePayableFromStockBill(qint64 stockBillId) override;
  void CreateReceivableFromShipmentBill(qint64 shipmentBillId) override;
  void CancelStockBillMoney(qint64 stockBillId) override;
  void CancelShipmentBillMoney(qint64 shipmentBillId) override;
  void PostShipmentScore(qint64 shipmentBillId) override;
  void CancelShipmentScore(qint64 shipmentBillId) override;

 private:
  void Record(const QString& operation, const QString& arguments);
  TDM_Main* module_;
  TLedger* previous_;
};
