#pragma once
// The ledger: the journal of money movements with its stored running balances, the category
// lookups, the money side of posted bills (receivables, payables and their journal rows) and the
// member score of stock-out bills. Reached from the data module (DM_Main->Ledger()); the bill
// service is given it when it is made.
//
// Every operation that writes runs inside one TransactionGuard: called inside the caller's
// transaction it joins it, and never commits on its own. Every failure is raised (DbError for the
// database, VarloError with a text for the user for a refusal), so the caller's guard rolls the
// whole action back. Open windows are told through AnnounceChange (core/base/ChangeNotifier.h).

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

// Origins of journal rows (Balance.OperType).
enum TBalanceOperType : int {
  botStockBill = 1,       // payment of a posted stock-in bill; PriKey = StockBillID
  botShipmentBill = 2,    // receipt of a posted stock-out bill; PriKey = ShipmentBillID
  botReceiveReg = 11,     // receipt registration; PriKey = RegID
  botPayReg = 12,         // payment registration; PriKey = RegID
  botFirstReceive = 21,   // first receipt entered on a receivable; PriKey = ReceivableID
  botFirstPay = 22,       // first payment entered on a payable; PriKey = PayableID
};

// Journal row kinds (Balance.Type): only income adds, every other value subtracts.
enum TBalanceKind : int { bkIncome = 1, bkExpense = 2 };

// Score ledger change types (ScoreHistory.ChangeType).
enum TScoreChangeType : int { sctInitial = 1, sctPurchase = 2, sctManual = 3, sctConsumption = 4 };

// The system journal categories, looked up by name.
inline constexpr const char* SaleReceiptTypeName = "销售回款";
inline constexpr const char* PurchasePaymentTypeName = "采购付款";
inline constexpr const char* OpeningBalanceTypeName = "初始余额";
inline constexpr const char* TransferOutTypeName = "资金转出";
inline constexpr const char* TransferInTypeName = "资金转入";

// Titles of the journal rows of postings: the prefix, then the bill's code.
inline constexpr const char* StockBillPaymentTitlePrefix = "采购进货产生支出,入库单号:";
inline constexpr const char* ShipmentBillReceiptTitlePrefix = "销售提货产生收入,出库单号:";

class TLedger : public QObject {
 public:
  // The data module creates its ledger on first use and owns it.
  explicit TLedger(QObject* parent = nullptr);

  // ---- Journal ----
  // Rewrites TotalBalance of every journal row dated on or after fromDate, in (BalanceDate,
  // BalanceID) order, starting from the stored total of the last row before it. A time of day
  // other than midnight makes the bound a date-time, so earlier rows of that day count as before.
  void RecalcTotalBalance(const QDateTime& fromDate);
  void RecalcTotalBalance(const QDate& fromDate);
  // The same on AccountBalance for one account, then Account.Balance := the account's last
  // running value (0 without rows). Announces a money change.
  void RecalcAccountBalance(qint64 accountId, const QDateTime& fromDate);
  void RecalcAccountBalance(qint64 accountId, const QDate& fromDate);
  // Names of every descendant of a category, depth first in table order, as ",A,A1,B," ("" for
  // a leaf). A parent cycle in the table ends the walk instead of looping.
  QString GetChildTypeNames(qint64 parentId) const;
  // BalanceTypeID of the category with exactly this name (a system category first), 0 when none.
  qint64 GetBalanceTypeID(const QString& name) const;

  // ---- Postings of bills ----
  // Records a posted stock-in bill of kind 1 or 2: one AccountPayable row, and when RealPay > 0 one
  // expense journal row (category "采购付款", OperType 1, PriKey = the bill) dated the posting day,
  // then the running balances from that day. Other kinds record nothing. Appends on every call.
  virtual void CreatePayableFromStockBill(qint64 stockBillId);
  // The same for a stock-out bill: AccountReceivable, income row "销售回款", OperType 2.
  virtual void CreateReceivableFromShipmentBill(qint64 shipmentBillId);
  // Undoes what the stock-in posting recorded: the bill's payables and its posting journal row(s),
  // found by origin (OperType and PriKey) only, then the balances from the row's date; a row
  // without origin is never deleted, whatever its title. Refused (VarloError, nothing changed)
  // while a payable of the bill has payments registered.
  virtual void CancelStockBillMoney(qint64 stockBillId);
  // The same for a stock-out bill; refused while a receivable of the bill has receipts registered.
  virtual void CancelShipmentBillMoney(qint64 shipmentBillId);

  // ---- Member scores ----
  // Rewrites the purchase score rows (ChangeType 2) of a stock-out bill for its member customer,
  // writes the bill's effective discount back into Rebate, and recomputes the totals of the
  // members concerned. A bill without customer key takes the key of the partner named on it.
  // Requisitions (kind 3) earn nothing. Announces a partner change (the member list).
  virtual void PostShipmentScore(qint64 shipmentBillId);
  // Removes the purchase score rows of a stock-out bill whose posting is cancelled and recomputes
  // the totals of the members concerned. (The totals of one member are recomputed by
  // RecalcMemberScore, core/money/MemberScore.h.)
  virtual void CancelShipmentScore(qint64 shipmentBillId);

  // ---- Helpers ----
  // The bound value of a recalculation start: 'yyyy-MM-dd', or with the time when it has one.
  static QVariant BalanceDateBound(const QDateTime& fromDate);
  // The key of the partner with exactly this name (the oldest of several), 0 when none.
  static qint64 CustomerIdOfName(const QString& customerName);
  // A member's purchase score of one line in the fixed-point arithmetic of four decimals:
  // round(round4(round4(round4(unitPrice * rate) / 100) * amount)), every rounding half to even.
  static qint64 LineScore(double unitPrice, double rate, double amount);

 private:
  void RecalcTotalFrom(const QVariant& bound);
  void RecalcAccountFrom(const QVariant& accountId, const QVariant& bound);
};
