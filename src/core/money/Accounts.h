#pragma once
// The money accounts (table Account) as the account boxes offer them.

#include <QList>
#include <QString>

struct AccountChoice {
  int accountId = 0;
  QString name;
};

// The accounts not deregistered (IsDel 0 or empty), in the list's order (SortNum, then key). Every
// account box of the receivables, payables and bills takes its items from here.
QList<AccountChoice> ActiveAccounts();
