/*
 * Reads the active accounts (IsDel 0 or empty) as key and name pairs; accounts without a SortNum
 * sort after the numbered ones, then by key.
 */
#include "core/money/Accounts.h"

#include <QSqlQuery>

#include "core/base/Storage.h"

QList<AccountChoice> ActiveAccounts() {
  QList<AccountChoice> accounts;
  QSqlQuery q = ExecSql(QStringLiteral(
      "SELECT AccountID, AccountName FROM Account WHERE IFNULL(IsDel, 0) = 0 "
      "ORDER BY SortNum IS NULL, SortNum, AccountID"));
  while (q.next()) accounts.push_back({q.value(0).toInt(), q.value(1).toString()});
  return accounts;
}
