#include "core/bills/BillService.h"

#include <QDebug>
#include <QSqlQuery>

#include "core/shell/CommandGuard.h"
#include "core/shell/DataModule.h"
#include "core/shell/MessageService.h"
#include "core/shell/Storage.h"
#include "core/stock/StockEngine.h"

namespace {

bool IsOne(const QVariant& flag) { return !flag.isNull() && flag.toInt() == 1; }

void CommitOrRaise(TransactionGuard& guard) {
  if (!guard.Commit())
    throw DbError(guard.LastError().isEmpty() ? QStringLiteral("数据保存失败,操作已撤销。") : guard.LastError());
}

// IsSent and the cancel flag of a bill; raises when the bill does not exist.
std::pair<QVariant, QVariant> ReadFlags(const char* sql, qint64 billId, const QString& missingText) {
  QSqlQuery q = ExecSql(QString::fromLatin1(sql), {billId});
  if (!q.next()) throw VarloError(missingText);
  return {q.value(0), q.value(1)};
}

const char* StockBillFlagsSql = "SELECT IsSent, IsCancelImport FROM StockBill WHERE StockBillID = ?";
const char* ShipmentBillFlagsSql = "SELECT IsSent, IsCancelUpdate FROM ShipmentBill WHERE ShipmentBillID = ?";

}  // namespace

TBillState BillStateOf(const QVariant& isSent, const QVariant& cancelFlag) {
  if (IsOne(isSent)) return TBillState::Posted;
  if (IsOne(cancelFlag)) return TBillState::Cancelled;
  return TBillState::Saved;
}

TBillService::TBillService(TDM_Main* module) : QObject(module), module_(module) {}

TBillService* TDM_Main::Bills() {
  if (!bills_) bills_ = new TBillService(this);
  return bills_;
}

TBillState TBillService::StockBillState(qint64 stockBillId) const {
  const auto [isSent, cancelled] = ReadFlags(StockBillFlagsSql, stockBillId, QStringLiteral("入库单不存在!"));
  return BillStateOf(isSent, cancelled);
}

TBillState TBillService::ShipmentBillState(qint64 shipmentBillId) const {
  const auto [isSent, cancelled] = ReadFlags(ShipmentBillFlagsSql, shipmentBillId, QStringLiteral("出库单不存在!"));
  return BillStateOf(isSent, cancelled);
}

bool TBillService::Fail(const QString& title) {
  lastError_ = DescribeCurrentException();
  qWarning().noquote() << title << lastError_;
  ShowError(title + QLatin1Char('\n') + lastError_);
  return false;
}

bool TBillService::PostStockIn(qint64 stockBillId) {
  lastError_.clear();
  try {
    TransactionGuard guard;
    TStockEngine* engine = module_->StockEngine();
    const auto [isSent, cancelled] = ReadFlags(StockBillFlagsSql, stockBillId, QStringLiteral("入库单不存在!"));
    if (BillStateOf(isSent, cancelled) == TBillState::Posted)
      throw VarloError(QStringLiteral("该入库单已经入库,不能重复入库!"));
    if (!engine->PostStockInBill(stockBillId)) throw VarloError(engine->LastError());
    ExecSql(QStringLiteral("UPDATE StockBill SET IsSent = 1, IsCancelImport = 0 WHERE StockBillID = ?"), {stockBillId});
    // A bill posted again after a cancellation: the stock of its goods and rooms is rebuilt from
    // all documents, so that what was issued meanwhile is counted against the new lots.
    if (IsOne(cancelled) && !engine->RecalcStockOfStockInBill(stockBillId)) throw VarloError(engine->LastError());
    module_->Changes()->Announce(ChangeKind::Bills);
    CommitOrRaise(guard);
    return true;
  } catch (...) {
    return Fail(QStringLiteral("入库失败!"));
  }
}

bool TBillService::PostStockOut(qint64 shipmentBillId) {
  lastError_.clear();
  try {
    TransactionGuard guard;
    TStockEngine* engine = module_->StockEngine();
    const auto [isSent, cancelled] =
        ReadFlags(ShipmentBillFlagsSql, shipmentBillId, QStringLiteral("出库单不存在!"));
    const TBillState state = BillStateOf(isSent, cancelled);
    if (state == TBillState::Posted) throw VarloError(QStringLiteral("该出库单已经出库,不能重复出库!"));
    if (state == TBillState::Cancelled) {
      // Marked posted first, so that the rebuild counts this bill's lines.
      ExecSql(QStringLiteral("UPDATE ShipmentBill SET IsSent = 1, IsCancelUpdate = 0 WHERE ShipmentBillID = ?"),
              {shipmentBillId});
      if (!engine->RecalcStockOfShipmentBill(shipmentBillId)) throw VarloError(engine->LastError());
    } else {
      if (!engine->PostShipmentBill(shipmentBillId)) throw VarloError(engine->LastError());
      ExecSql(QStringLiteral("UPDATE ShipmentBill SET IsSent = 1 WHERE ShipmentBillID = ?"), {shipmentBillId});
    }
    module_->Changes()->Announce(ChangeKind::Bills);
    CommitOrRaise(guard);
    return true;
  } catch (...) {
    return Fail(QStringLiteral("出库失败!"));
  }
}
