#pragma once
// The account list's rules without a widget: the list statements, the account editor's save with
// the opening journal row, deletes, deregistration and transfers. Each write is one transaction
// with its recalculations.

#include <QDate>
#include <QString>
#include <QVariant>

#include "core/base/SqlCondition.h"

class TLedger;

// The account list: the active accounts (IsDel 0 or empty), or every account.
SqlStatement AccountListStatement(bool showAll);
// One account's journal, in running order, with Income and Payout.
SqlStatement AccountDetailStatement(int accountId);

struct AccountEntry {
  int id = 0;  // 0: a new account
  QString name, bankName, account, cardId, owner, moneyType, depositType, remark;
  QDate startDate;
  QVariant money;  // 初始额, null when empty
  QVariant isDel;  // kept as stored
};

inline constexpr const char* AccountNoNameMessage = "帐户别名不能为空，请输入！";
inline constexpr const char* AccountNoStartDateMessage = "开户日期不能为空，请输入！";
inline constexpr const char* AccountInUseMessage = "该帐户正在使用中,不能被删除!";
inline constexpr const char* AccountDeleteQuestion = "您确认要删除当前记录吗";

AccountEntry LoadAccount(int accountId);
// Saves the account. A new one gets Balance = Money and its opening row ("初始余额", income, dated
// StartDate, owner the holder). A changed one rewrites only its opening row (the lowest
// "初始余额" row titled "初始余额") and recomputes from the earlier of the old and new StartDate.
// Refused (information, nothing written) without a name or a start date.
void SaveAccount(TLedger& ledger, AccountEntry& entry);
// Refused (a warning) while any journal row names the account.
void DeleteAccount(int accountId);
void SetAccountDeregistered(int accountId, bool deregistered);

struct TransferEntry {
  int sourceAccount = 0;
  int destAccount = 0;
  QDate date;
  QVariant money;  // null when empty
  QString remark;
  QString man;
};

inline constexpr const char* TransferSameAccountMessage = "源帐户与目标帐户不能相同!";
inline constexpr const char* TransferNoSourceMessage = "请选择源帐户!";
inline constexpr const char* TransferNoDestMessage = "请选择目标帐户!";
inline constexpr const char* TransferNoMoneyMessage = "请输入转帐金额";
inline constexpr const char* TransferNoDateMessage = "请输入转帐日期";

// Writes the transfer row, the expense leg "资金转出" of the source and the income leg "资金转入"
// of the destination, then the running balances from its date. Refused (text) in this order: no
// source, no destination, the same account, no amount, no date (information).
void SaveTransfer(TLedger& ledger, const TransferEntry& entry);

// Every account for the transfer boxes, deregistered ones included: key and name.
QList<QPair<int, QString>> AllAccounts();
