#pragma once
// Receivables and payables without widgets: the two tables with their registrations (receipts
// against a receivable, payments against a payable), the outstanding amount stored in Balance,
// the journal rows that belong to them, examination, deletes, and what the editors and the
// registration dialogs save. The two sides are one implementation told apart by a descriptor.
//
// Outstanding amount: Balance = Should - Real - (sum of the registrations) - Oddment, empty as 0.
// Journal rows (table Balance) found by origin: OperType 1/2 with PriKey the bill (a posting),
// 21/22 with PriKey the receivable or payable (the first money entered by hand), 11/12 with PriKey
// the RegID (a registration).
//
// Every write is one TransactionGuard (joining the caller's) with the recalculations of the
// ledger's running balances; a refusal comes back as its text and changes nothing. Writes announce
// a money change.

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

#include "core/base/SqlCondition.h"

class TLedger;

enum class DueSide { Receivable, Payable };

// What differs between the two sides; names only from the code.
struct DueSideSpec {
  DueSide side;
  const char* table;            // AccountReceivable
  const char* keyColumn;        // ReceivableID
  const char* moneyDateColumn;  // ReceiveDate: the date of the first receipt
  const char* partnerColumn;    // CustomerID
  const char* shouldColumn;     // ShouldReceive
  const char* realColumn;       // RealReceive
  const char* billColumn;       // ShipmentBillID: the source bill, 0 or empty by hand
  const char* billTable;        // ShipmentBill
  const char* billKindColumn;   // ShipmentTypeID
  const char* billCodeColumn;   // ShipmentBillCode
  const char* detailTable;      // ShipmentDetail
  const char* regTable;         // ReceiveReg
  const char* regMoneyColumn;   // ReceiveMoney
  const char* regManColumn;     // PayMan
  int partnerKind;              // CustomerKind of the editor's partners: 2 customers, 1 providers
  int balanceKind;              // Balance.Type: 1 income, 2 expense
  int postingOperType;          // 2 / 1
  int firstOperType;            // 21 / 22
  int regOperType;              // 11 / 12
  const char* categoryName;     // "销售回款" / "采购付款"
  const char* postingTitlePrefix;
  const char* firstTitle;       // "实收帐款" / "实付帐款"
  const char* regTitle;         // "收款登记" / "付款登记"
  const char* regAccountMissing;  // "请选择收款帐户"
  const char* regMoneyMissing;    // "请输入收款金额"
  const char* regOverBalance;     // "收款金额不能大于应收帐款中的余额!"
  bool examUserAsText;            // AccountPayable.ExamUserNum is a text column
};
const DueSideSpec& DueSpec(DueSide side);

inline constexpr const char* DueExaminedEditMessage = "已审核记录,不能再做修改!";
inline constexpr const char* DueExaminedDeleteMessage = "已审核记录,不能被删除!";
inline constexpr const char* DueDeleteQuestion = "您确认要删除当前记录吗?";
inline constexpr const char* DueBatchDeleteQuestion = "您确认要删除所选记录吗?";
inline constexpr const char* DueExaminedMessage = "审核成功!";
inline constexpr const char* DueUnexaminedMessage = "取消审核成功!";
inline constexpr const char* DueBillGoneMessage = "该单据已不存在!";
inline constexpr const char* DueGoneMessage = "该记录已不存在!";
inline constexpr const char* RegDateMissingMessage = "请选择登记时间!";
// A registration may exceed the outstanding amount by this much (the typed amount's rounding).
inline constexpr double RegOverBalanceTolerance = 0.001;

// ---- Lists ----
struct DueListFilter {
  QDate from;           // HappenDate bounds; empty sets none
  QDate to;
  QString partnerName;  // contained in the partner's name
  QString goodsName;    // contained in the name of a goods on a line of the source bill
  bool showAll = false; // false: only rows with an outstanding amount (empty, 0 and residues hidden)
};
// The list: the rows with the partner's name (CustomerName) and the creating user's (UserName),
// newest first.
SqlStatement DueListStatement(DueSide side, const DueListFilter& filter);
// The registrations of one row with the account's name (AccountName) and the user's (UserName).
SqlStatement DueRegListStatement(DueSide side, int dueId);

// ---- The outstanding amount ----
// Rewrites Balance of the row by the rule.
void RecalcDueBalance(DueSide side, int dueId);
// The editor's preview of a new row: should - real - oddment; invalid unless both amounts are given.
QVariant PreviewDueBalance(const QVariant& should, const QVariant& real, const QVariant& oddment);

// ---- Examination and deletes ----
bool IsDueExamined(DueSide side, int dueId);
// ExamState 1, ExamDate today, ExamUserNum the signed-in user; or all three cleared.
void ExamineDue(DueSide side, int dueId, bool examine);
// A single delete: refused (information) for an examined row (DueExaminedDeleteMessage).
void DeleteDue(TLedger& ledger, DueSide side, int dueId);
// The batch delete, examined rows too, in one transaction. Each row goes with its registrations,
// their journal rows and its own first-money row (21/22); the accounts touched and the total are
// recomputed from the earliest date removed. A posting's own row (1/2) stays with its bill.
void DeleteDues(TLedger& ledger, DueSide side, const QVector<int>& dueIds);
// Deletes a registration with its journal row, then the row's Balance and the running balances.
void DeleteDueRegistration(TLedger& ledger, DueSide side, int regId);

// ---- The source bill ----
struct DueSourceBill {
  int billId = 0;  // 0: entered by hand
  bool exists = false;
  int kind = 0;
};
DueSourceBill SourceBillOf(DueSide side, int dueId);

// ---- The editor ----
// The partners the editor offers: every partner of the side's kind (customers, providers), by name.
struct DuePartnerChoice {
  int customerId = 0;
  QString name;
};
QVector<DuePartnerChoice> DuePartnerChoices(DueSide side);

// One row as the editor shows and saves it; a null QVariant is an empty box.
struct DueEntry {
  int id = 0;  // 0: a new row
  QDate happenDate;
  QDate moneyDate;  // ReceiveDate / PayDate
  int partnerId = 0;
  QString billNo;
  QVariant should;
  QVariant real;
  QVariant oddment;
  QVariant balance;
  int accountId = 0;
  QString manager;  // receivables only
  QString remark;
  int billId = 0;  // read only: the source bill
};
DueEntry LoadDue(DueSide side, int dueId);  // VarloError (DueGoneMessage) when gone
// The editor's checks, in their order; the first that fails is raised (information). The payable
// editor checks six boxes; the receivable editor its receipt date (without it nothing could be
// recorded) and, when money is received (实收金额 not 0), its account.
void CheckDue(DueSide side, const DueEntry& entry);
// Saves the row in one transaction: a stored row gets the Balance of the rule; a new row keeps a
// typed Balance, else the rule's. Then the one journal row of its first money: for a row of a
// posting the posting's row (updated, or appended with the posting's origin when it wrote none and
// money is now recorded), otherwise the 21/22 row, written even with 0. The running balances are
// recomputed for the old and the new account and date; entry.id set. Refused as CheckDue.
void SaveDue(TLedger& ledger, DueSide side, DueEntry& entry);

// ---- Registrations ----
struct DueRegEntry {
  int regId = 0;  // 0: a new registration
  int dueId = 0;
  QDate regDate;
  int accountId = 0;
  QVariant money;
  QString man;  // PayMan / ReceiveMan
  QString remark;
};
// A new registration: today, the row's own account.
DueRegEntry NewDueReg(DueSide side, int dueId);
DueRegEntry LoadDueReg(DueSide side, int regId);  // VarloError (DueGoneMessage) when gone
// Checks, then in one transaction: the registration, the row's Balance, its journal row (11/12)
// and the running balances of the old and new account and date. A new amount may exceed the
// stored outstanding amount by RegOverBalanceTolerance; an edited one the outstanding amount plus
// its own old amount by as much; entry.regId set. Refused (information) before anything is
// written; a refusal does not roll back a caller's transaction.
void SaveDueReg(TLedger& ledger, DueSide side, DueRegEntry& entry);
