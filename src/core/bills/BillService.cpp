#include "core/bills/BillService.h"

#include <QSqlQuery>

#include "core/base/ChangeNotifier.h"
#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/DirectQuery.h"
#include "core/base/Storage.h"
#include "core/money/Ledger.h"
#include "core/money/MemberScore.h"
#include "core/stock/StockEngine.h"

namespace {

// IsSent, the cancel flag and the number of a bill; raises when the bill does not exist.
const char* StockBillFlagsSql = "SELECT IsSent, IsCancelImport, StockBillCode FROM StockBill WHERE StockBillID = ?";
const char* ShipmentBillFlagsSql =
    "SELECT IsSent, IsCancelUpdate, ShipmentBillCode, CustomerID FROM ShipmentBill WHERE ShipmentBillID = ?";

QSqlQuery ReadShipmentBill(qint64 shipmentBillId) {
  return ReadRowOrFail(QString::fromLatin1(ShipmentBillFlagsSql), {shipmentBillId}, QStringLiteral("出库单不存在!"));
}

// The state of a bill from its flags, read by a statement kept for the connection's life (a posting
// reads it every time).
TBillState ReadBillState(const char* sql, qint64 billId, const char* missing) {
  DirectQuery& bill = DirectQuery::Cached(QString::fromLatin1(sql));
  bill.Bind(0, billId);
  if (!bill.Next()) throw VarloError(QString::fromUtf8(missing));
  const TBillState state = BillStateOf(bill.Value(0), bill.Value(1));
  bill.Reset();
  return state;
}

// A stored bill of a kind that records money, paid at once but without an account, is not posted.
// The statement reads the kind, the paid figure and the account.
void RefusePaidWithoutAccount(TBillSide side, const char* sql, qint64 billId, const char* message) {
  DirectQuery& bill = DirectQuery::Cached(QString::fromLatin1(sql));
  bill.Bind(0, billId);
  const bool refused =
      bill.Next() && PaidWithoutAccount(side, bill.Value(0).toInt(), bill.Value(1), bill.Value(2));
  bill.Reset();
  if (refused) throw VarloError(QString::fromUtf8(message));
}

// Marks a posted bill.
void SetBillFlags(const char* sql, qint64 billId) { DirectQuery::Cached(QString::fromLatin1(sql)).Bind(0, billId).Exec(); }

}  // namespace

bool PaidWithoutAccount(TBillSide side, int kind, const QVariant& paid, const QVariant& accountId) {
  return KindRecordsMoney(side, kind) && !IsZeroAmount(paid.toDouble()) && accountId.toLongLong() <= 0;
}

TBillState BillStateOf(const QVariant& isSent, const QVariant& cancelFlag) {
  if (IsOne(isSent)) return TBillState::Posted;
  if (IsOne(cancelFlag)) return TBillState::Cancelled;
  return TBillState::Saved;
}

TBillService::TBillService(TStockEngine* stock, TLedger* ledger, QObject* parent)
    : QObject(parent), stock_(stock), ledger_(ledger) {}

TBillState TBillService::StockBillState(qint64 stockBillId) const {
  return ReadBillState(StockBillFlagsSql, stockBillId, "入库单不存在!");
}

TBillState TBillService::ShipmentBillState(qint64 shipmentBillId) const {
  return ReadBillState(ShipmentBillFlagsSql, shipmentBillId, "出库单不存在!");
}

// ---- Postings ----

void TBillService::PostStockIn(qint64 stockBillId) {
  WithHeading(QStringLiteral("入库失败!"), [&] {
    TransactionGuard guard;
    const TBillState state = StockBillState(stockBillId);
    if (state == TBillState::Posted) throw VarloError(QStringLiteral("该入库单已经入库,不能重复入库!"));
    RefusePaidWithoutAccount(TBillSide::StockIn,
                             "SELECT StockTypeID, RealPay, AccountID FROM StockBill WHERE StockBillID = ?",
                             stockBillId, StockInNoAccountMessage);
    stock_->PostStockInLines(stockBillId);
    RunPostingHook(TPostingStage::LotsWritten, stockBillId);
    ledger_->CreatePayableFromStockBill(stockBillId);
    RunPostingHook(TPostingStage::MoneyPosted, stockBillId);
    SetBillFlags("UPDATE StockBill SET IsSent = 1, IsCancelImport = 0 WHERE StockBillID = ?", stockBillId);
    // A bill posted again after a cancellation: the stock of its goods and rooms is rebuilt from
    // all documents (this bill now among them), so that what was issued meanwhile is counted
    // against the new lots.
    if (state == TBillState::Cancelled) stock_->RecalcStockOfStockInBill(stockBillId);
    AnnounceChange(ChangeKind::Bills);
    guard.CommitOrThrow();
  });
}

void TBillService::PostStockOut(qint64 shipmentBillId) {
  WithHeading(QStringLiteral("出库失败!"), [&] {
    TransactionGuard guard;
    const TBillState state = ShipmentBillState(shipmentBillId);
    if (state == TBillState::Posted) throw VarloError(QStringLiteral("该出库单已经出库,不能重复出库!"));
    RefusePaidWithoutAccount(TBillSide::StockOut,
                             "SELECT ShipmentTypeID, RealReceive, AccountID FROM ShipmentBill WHERE ShipmentBillID = ?",
                             shipmentBillId, StockOutNoAccountMessage);
    if (state == TBillState::Cancelled) {
      // Marked posted first, so that the rebuild counts this bill's lines.
      ExecSql(QStringLiteral("UPDATE ShipmentBill SET IsSent = 1, IsCancelUpdate = 0 WHERE ShipmentBillID = ?"),
              {shipmentBillId});
      stock_->RecalcStockOfShipmentBill(shipmentBillId);
    } else {
      stock_->PostShipmentLines(shipmentBillId);
      RunPostingHook(TPostingStage::LotsWritten, shipmentBillId);
    }
    ledger_->CreateReceivableFromShipmentBill(shipmentBillId);
    ledger_->PostShipmentScore(shipmentBillId);
    RunPostingHook(TPostingStage::MoneyPosted, shipmentBillId);
    if (state != TBillState::Cancelled)
      SetBillFlags("UPDATE ShipmentBill SET IsSent = 1 WHERE ShipmentBillID = ?", shipmentBillId);
    AnnounceChange(ChangeKind::Bills);
    guard.CommitOrThrow();
  });
}

// ---- Taking back a posting ----

bool TBillService::MayCancelPostings() { return IsUserOne(); }

void TBillService::CancelStockIn(qint64 stockBillId) {
  WithHeading(QStringLiteral("取消入库失败!"), [&] {
    if (!MayCancelPostings()) throw VarloError(QStringLiteral("您没有取消入库的权限!"));
    TransactionGuard guard;
    if (StockBillState(stockBillId) != TBillState::Posted)
      throw VarloError(QStringLiteral("该入库单尚未入库,不能取消入库!"));

    // The rooms of the lots that go are rebuilt too, so none keeps their quantities.
    std::vector<TGoodsRoom> pairs = TStockEngine::GoodsRoomsOf(
        QStringLiteral("SELECT DISTINCT GoodsID, StorageID FROM GoodsStockDetail WHERE SubDetailID IS NULL AND StockBillID = ?"),
        {stockBillId});
    const std::vector<TGoodsRoom> linePairs = TStockEngine::GoodsRoomsOf(
        QStringLiteral("SELECT DISTINCT GoodsID, StorageID FROM StockDetail WHERE StockBillID = ?"), {stockBillId});
    pairs.insert(pairs.end(), linePairs.begin(), linePairs.end());

    ExecSql(QStringLiteral("DELETE FROM GoodsStockDetail WHERE SubDetailID IS NULL AND StockBillID = ?"), {stockBillId});
    ledger_->CancelStockBillMoney(stockBillId);
    ExecSql(QStringLiteral("UPDATE StockBill SET IsSent = 0, IsCancelImport = 1 WHERE StockBillID = ?"), {stockBillId});
    stock_->RecalcStockOfPairs(std::move(pairs));
    AnnounceChange(ChangeKind::Bills);
    guard.CommitOrThrow();
  });
}

void TBillService::CancelStockOut(qint64 shipmentBillId) {
  WithHeading(QStringLiteral("取消出库失败!"), [&] {
    if (!MayCancelPostings()) throw VarloError(QStringLiteral("您没有取消出库的权限!"));
    TransactionGuard guard;
    QSqlQuery bill = ReadShipmentBill(shipmentBillId);
    if (BillStateOf(bill.value(0), bill.value(1)) != TBillState::Posted)
      throw VarloError(QStringLiteral("该出库单尚未出库,不能取消出库!"));
    const QVariant customer = bill.value(3);
    bill.finish();

    ExecSql(QStringLiteral("UPDATE ShipmentBill SET IsSent = 0, IsCancelUpdate = 1 WHERE ShipmentBillID = ?"),
            {shipmentBillId});
    ledger_->CancelShipmentBillMoney(shipmentBillId);
    // The bill no longer counts as posted: the rebuild gives its quantities back to the lots.
    stock_->RecalcStockOfPairs(TStockEngine::GoodsRoomsOf(
        QStringLiteral("SELECT DISTINCT GoodsID, StorageID FROM ShipmentDetail WHERE ShipmentBillID = ?"), {shipmentBillId}));
    ledger_->CancelShipmentScore(shipmentBillId);
    if (!customer.isNull()) RecalcMemberScore(customer.toString());
    AnnounceChange(ChangeKind::Bills);
    guard.CommitOrThrow();
  });
}
