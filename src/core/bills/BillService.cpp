#include "core/bills/BillService.h"

#include <QDebug>
#include <QSqlQuery>

#include "core/money/Ledger.h"
#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/shell/DataModule.h"
#include "core/base/MessageService.h"
#include "core/base/Storage.h"
#include "core/stock/StockEngine.h"

namespace {

bool IsOne(const QVariant& flag) { return !flag.isNull() && flag.toInt() == 1; }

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
    guard.CommitOrThrow();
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
    guard.CommitOrThrow();
    return true;
  } catch (...) {
    return Fail(QStringLiteral("出库失败!"));
  }
}

// ---- Taking back a posting ----

bool TBillService::MayCancelPostings() { return LoggedIn && UserID == 1; }

bool TBillService::CancelStockIn(qint64 stockBillId) {
  lastError_.clear();
  try {
    if (!MayCancelPostings()) throw VarloError(QStringLiteral("您没有取消入库的权限!"));
    TransactionGuard guard;
    QSqlQuery bill = ExecSql(QStringLiteral("SELECT IsSent, IsCancelImport, StockBillCode FROM StockBill WHERE StockBillID = ?"),
                             {stockBillId});
    if (!bill.next()) throw VarloError(QStringLiteral("入库单不存在!"));
    if (BillStateOf(bill.value(0), bill.value(1)) != TBillState::Posted)
      throw VarloError(QStringLiteral("该入库单尚未入库,不能取消入库!"));
    const QString code = bill.value(2).toString();
    bill.finish();

    // The rooms of the lots that go are rebuilt too, so none keeps their quantities.
    std::vector<TGoodsRoom> pairs = TStockEngine::GoodsRoomsOf(
        QStringLiteral("SELECT DISTINCT GoodsID, StorageID FROM GoodsStockDetail WHERE SubDetailID IS NULL AND StockBillID = ?"),
        {stockBillId});
    const std::vector<TGoodsRoom> linePairs = TStockEngine::GoodsRoomsOf(
        QStringLiteral("SELECT DISTINCT GoodsID, StorageID FROM StockDetail WHERE StockBillID = ?"), {stockBillId});
    pairs.insert(pairs.end(), linePairs.begin(), linePairs.end());

    ExecSql(QStringLiteral("DELETE FROM GoodsStockDetail WHERE SubDetailID IS NULL AND StockBillID = ?"), {stockBillId});
    module_->Ledger()->CancelStockBillMoney(stockBillId, code);
    ExecSql(QStringLiteral("UPDATE StockBill SET IsSent = 0, IsCancelImport = 1 WHERE StockBillID = ?"), {stockBillId});
    module_->StockEngine()->RecalcStockOfPairs(std::move(pairs));
    module_->Changes()->Announce(ChangeKind::Bills);
    guard.CommitOrThrow();
    return true;
  } catch (...) {
    return Fail(QStringLiteral("取消入库失败!"));
  }
}

bool TBillService::CancelStockOut(qint64 shipmentBillId) {
  lastError_.clear();
  try {
    if (!MayCancelPostings()) throw VarloError(QStringLiteral("您没有取消出库的权限!"));
    TransactionGuard guard;
    QSqlQuery bill = ExecSql(QStringLiteral("SELECT IsSent, IsCancelUpdate, ShipmentBillCode, CustomerID FROM ShipmentBill "
                                            "WHERE ShipmentBillID = ?"),
                             {shipmentBillId});
    if (!bill.next()) throw VarloError(QStringLiteral("出库单不存在!"));
    if (BillStateOf(bill.value(0), bill.value(1)) != TBillState::Posted)
      throw VarloError(QStringLiteral("该出库单尚未出库,不能取消出库!"));
    const QString code = bill.value(2).toString();
    const QVariant customer = bill.value(3);
    bill.finish();

    ExecSql(QStringLiteral("UPDATE ShipmentBill SET IsSent = 0, IsCancelUpdate = 1 WHERE ShipmentBillID = ?"),
            {shipmentBillId});
    module_->Ledger()->CancelShipmentBillMoney(shipmentBillId, code);
    // The bill no longer counts as posted: the rebuild gives its quantities back to the lots.
    module_->StockEngine()->RecalcStockOfPairs(TStockEngine::GoodsRoomsOf(
        QStringLiteral("SELECT DISTINCT GoodsID, StorageID FROM ShipmentDetail WHERE ShipmentBillID = ?"), {shipmentBillId}));
    module_->Ledger()->CancelShipmentScore(shipmentBillId);
    if (!customer.isNull()) module_->RecalcMemberScore(customer.toString());
    module_->Changes()->Announce(ChangeKind::Bills);
    guard.CommitOrThrow();
    return true;
  } catch (...) {
    return Fail(QStringLiteral("取消出库失败!"));
  }
}
