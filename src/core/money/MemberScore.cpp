#include "core/money/MemberScore.h"

#include <QSqlQuery>
#include <cmath>

namespace {

qlonglong SumAsInteger(const QVariant& value) {
  return value.isNull() ? 0 : std::llround(value.toDouble());
}

}  // namespace

void RecalcMemberScore(const QString& customerId, const QString& connection) {
  const QString key = customerId.trimmed();
  if (key.isEmpty()) return;

  // Part of the posting, the upgrade step or the member editor that calls it; alone, its own.
  TransactionGuard guard(connection);
  QSqlQuery sums = ExecSql(QStringLiteral("SELECT SUM(CASE WHEN Score > 0 THEN Score END), "
                                          "SUM(CASE WHEN Score < 0 THEN Score END) "
                                          "FROM ScoreHistory WHERE CustomerID = ?"),
                           {key}, connection);
  sums.next();
  const qlonglong income = SumAsInteger(sums.value(0));
  const qlonglong payout = SumAsInteger(sums.value(1));  // 0 or negative
  sums.finish();

  // Only the first member row of the customer carries the totals.
  ExecSql(QStringLiteral("UPDATE MemberInfo SET IncomeScore = ?, PayoutScore = ?, ScoreSum = ? "
                         "WHERE rowid = (SELECT rowid FROM MemberInfo WHERE CustomerID = ? ORDER BY rowid LIMIT 1)"),
          {income, -payout, income + payout, key}, connection);
  guard.CommitOrThrow();
}
