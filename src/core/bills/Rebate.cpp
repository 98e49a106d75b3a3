/*
 * The effective discount is computed both in C++ and as SQL text, so prints and reports follow one
 * rule.
 */
#include "core/bills/Rebate.h"

#include "core/base/Storage.h"

double EffectiveRebate(const QVariant& rebate, const QVariant& shouldReceive) {
  const double stored = rebate.isNull() ? 0.0 : rebate.toDouble();
  // Rebate NULL with ShouldReceive 50 gives 100; both NULL gives 0.
  if (RoundCurrency(stored) != 0.0) return stored;
  const double due = shouldReceive.isNull() ? 0.0 : shouldReceive.toDouble();
  return RoundCurrency(due) > 0.0 ? 100.0 : 0.0;
}

QString EffectiveRebateSql(const QString& rebateColumn, const QString& shouldReceiveColumn) {
  // The names are pasted into the statement text, not bound, so only plain column names pass.
  if (!IsPlainColumnName(rebateColumn) || !IsPlainColumnName(shouldReceiveColumn))
    throw VarloError(QStringLiteral("Not a column name: %1, %2").arg(rebateColumn, shouldReceiveColumn));
  return QStringLiteral("(CASE WHEN ROUND(IFNULL(%1, 0), 4) <> 0 THEN %1 "
                        "WHEN ROUND(IFNULL(%2, 0), 4) > 0 THEN 100.0 ELSE 0.0 END)")
      .arg(rebateColumn, shouldReceiveColumn);
}
