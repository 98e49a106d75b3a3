#pragma once
// The bill service: the postings of stock-in and stock-out bills as whole user actions, for the
// bill editors, the bill lists and the imports. Reached from the data module (DM_Main->Bills()).
//
// A posting is one transaction, run in one order: the bill's state is checked once, then the stock
// engine writes lots, stock rows and line costs, the ledger writes the money and the member
// scores, then the bill's state columns, then the announcements. All of it is stored or none.
// Its parts (the engines, the ledger) raise; the service adds the heading of the action
// ("入库失败!", "出库失败!", "取消入库失败!", "取消出库失败!") to what escapes and raises it again,
// showing nothing: the command's RunGuarded shows it (core/base/CommandGuard.h).

#include <QObject>
#include <QString>
#include <QVariant>

#include "core/base/BillKinds.h"

class TLedger;
class TStockEngine;

// The states of a bill (IsSent with the cancel flag: StockBill.IsCancelImport,
// ShipmentBill.IsCancelUpdate). A new bill lives only in its editor until the first save.
enum class TBillState {
  New,        // started in an editor, not stored yet
  Saved,      // IsSent 0 or NULL, cancel flag 0 or NULL
  Posted,     // IsSent 1: read-only; its posting may be cancelled
  Cancelled,  // IsSent 0, cancel flag 1: editable; posted again through the recalculation
};
TBillState BillStateOf(const QVariant& isSent, const QVariant& cancelFlag);

// Money paid or received at once (RealPay / RealReceive not 0) goes through an account: without
// one (AccountID empty or 0) its journal row would belong to no account and the journal's running
// balance would part from the accounts. Only the kinds that record money (KindRecordsMoney) are
// concerned; a paid figure on another kind is never booked. The editors refuse to save such a bill
// and the postings refuse a stored one, with the box named.
bool PaidWithoutAccount(TBillSide side, int kind, const QVariant& paid, const QVariant& accountId);
inline constexpr const char* StockInNoAccountMessage = "请选择付款帐户!";
inline constexpr const char* StockOutNoAccountMessage = "请选择收款帐户!";

class TBillService : public QObject {
 public:
  // The data module makes it on first use with its engines.
  TBillService(TStockEngine* stock, TLedger* ledger, QObject* parent = nullptr);

  // The stored state of a bill; raises VarloError when the bill does not exist, DbError on failure.
  TBillState StockBillState(qint64 stockBillId) const;
  TBillState ShipmentBillState(qint64 shipmentBillId) const;

  // Posts a saved or cancelled stock-in bill: its lots (replacing those of an earlier posting),
  // stock rows and payable; then IsSent 1 and IsCancelImport 0; a bill whose posting had been
  // cancelled then has the stock of its goods and rooms recomputed. A bill with money paid at once
  // but no account is refused (PaidWithoutAccount). On failure nothing is changed and a
  // VarloError under "入库失败!" is raised. Inside a caller's transaction the posting joins it.
  void PostStockIn(qint64 stockBillId);
  // Posts a saved or cancelled stock-out bill. A saved bill consumes lots first in, first out and
  // records its receivable and member scores; then it is marked posted. A bill whose posting had
  // been cancelled is marked posted (IsSent 1, IsCancelUpdate 0) first, then recomputed
  // (RecalcStockOfShipmentBill), which counts its lines again without a second consumption, and
  // its receivable and scores are recorded again. Refusal and failure as PostStockIn ("出库失败!").
  void PostStockOut(qint64 shipmentBillId);

  // Whether the signed-in user may take back postings (user 1 only). The bill lists show their
  // cancel commands by it, and the cancellations check it again.
  static bool MayCancelPostings();

  // Takes back the posting of a posted stock-in bill, in one transaction: the bill's own lots go
  // (lots transferred from them stay), its payable and payment journal row go, the bill becomes
  // IsSent 0 and IsCancelImport 1, and the stock of every goods and room of its lines and of the
  // deleted lots is rebuilt from the remaining documents. Refused when the user may not, when the
  // bill is not posted, and when the payable has payments registered. On failure nothing is
  // changed and a VarloError under "取消入库失败!" is raised.
  void CancelStockIn(qint64 stockBillId);
  // The same for a posted stock-out bill: IsSent 0 and IsCancelUpdate 1, its receivable and receipt
  // journal row go (refused while receipts are registered), the stock of its goods and rooms is
  // rebuilt (its lines are consumed no more), its purchase scores go and the member's totals are
  // recomputed. Failure as CancelStockIn ("取消出库失败!").
  void CancelStockOut(qint64 shipmentBillId);

  // The data module's test seam: postings use this ledger from now on.
  void UseLedger(TLedger* ledger) { ledger_ = ledger; }

 private:
  TStockEngine* stock_;
  TLedger* ledger_;
};
