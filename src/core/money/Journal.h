#pragma once
// The journal window's rules without a widget: the list statement of its filters, the periods of
// its search menu, the entry editor's save and the delete, each write one transaction with its
// recalculations.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include "core/base/SqlCondition.h"

class TLedger;

// What the category box of the journal chose.
enum class JournalCategory { None, Income, Expense, One };

struct JournalFilter {
  int accountId = 0;           // 0: all accounts
  bool showTransfers = true;   // with all accounts: the legs of transfers listed
  QDate from, to;              // empty: no bound
  QString title;               // found anywhere in the title, as typed
  JournalCategory category = JournalCategory::None;
  qint64 balanceTypeId = 0;    // JournalCategory::One: this category and its descendants
};

// SELECT of the journal: the Balance columns with AccountName, BalanceTypeName, Income, Payout and
// the running balance of the listing (TotalBalance for all accounts, AccountBalance for one),
// ordered by (BalanceDate, BalanceID). Every value is bound.
SqlStatement JournalListStatement(TLedger& ledger, const JournalFilter& filter);

// The category and all its descendants at any depth, by key; a parent cycle ends the walk.
QList<qint64> BalanceTypeWithDescendants(qint64 balanceTypeId);

// Keys of the transfer categories ("资金转入" first), those that exist.
QList<qint64> TransferTypeIDs(TLedger& ledger);

// The search menu's periods.
enum class JournalPeriod { All, LastWeek, LastMonth, LastYear, ThisWeek, ThisMonth, ThisYear };
// The first day of a period ending today (an invalid date for All).
QDate PeriodStart(JournalPeriod period, const QDate& today);

// One row of the journal as the entry editor edits it.
struct JournalEntry {
  qint64 id = 0;     // 0: a new row
  int type = 2;      // 1 income, 2 expense
  QDate date;
  qint64 balanceTypeId = 0;
  QString owner;
  QVariant money;    // null when empty
  int accountId = 0;
  QString title;
};

inline constexpr const char* JournalNoDateMessage = "请选择发生日期!";
inline constexpr const char* JournalNoAccountMessage = "请选择所属帐户!";
inline constexpr const char* JournalDeleteQuestion = "您确认要删除当前收支记录吗?";

// A new row of the kind, dated today.
JournalEntry NewJournalEntry(int type, const QDate& today);
// Reads a stored row (VarloError when it is gone).
JournalEntry LoadJournalEntry(qint64 balanceId);
// Saves the row and recomputes the running balances from the earlier of its old and new date, for
// its old and new account. Refused (information, nothing written) without a date or an account.
// A new row gets its key.
void SaveJournalEntry(TLedger& ledger, JournalEntry& entry);
// Deletes a row of any origin and recomputes from its date.
void DeleteJournalEntry(TLedger& ledger, qint64 balanceId);

// The user names the entry editor offers for 收支人员.
QStringList JournalOwnerNames();
// Categories of one kind for the entry editor: key and name, in table order.
QList<QPair<qint64, QString>> BalanceTypesOfKind(int type);
