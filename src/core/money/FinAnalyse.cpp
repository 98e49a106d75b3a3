/*
 * Sums the goods value of posted stock-in and stock-out bills per bill kind for the financial
 * analysis. SumsByKind runs one grouped query per bill table, limited to kinds 1 through the
 * number of names and to the period. BuildFinAnalyse maps kind k to the name at index k-1:
 * stock-in sums become payouts, stock-out sums income. Kinds without lines keep empty values.
 */
#include "core/money/FinAnalyse.h"

#include <QHash>
#include <QSqlQuery>

#include "core/base/BillKinds.h"
#include "core/base/Storage.h"

namespace {

// Sums per kind of one bill table's posted bills; kinds without lines are absent.
QHash<int, double> SumsByKind(const QString& billTable, const QString& detailTable, const QString& keyColumn,
                              const QString& kindColumn, const QString& dateColumn, int kinds, const QDate& from,
                              const QDate& to) {
  const PeriodFilter period(QStringLiteral("A.") + dateColumn, from, to);
  // The four names fill %1 to %4; the following arg fills the remaining %5 with the kind count, so
  // kinds beyond the named range are never summed.
  QSqlQuery q = PrepareQuery(QStringLiteral("SELECT A.%3, ROUND(SUM(B.Amount * B.UnitPrice), 4) FROM %1 A "
                                            "JOIN %2 B ON A.%4 = B.%4 WHERE A.IsSent = 1 AND A.%3 BETWEEN 1 AND %5")
                                 .arg(billTable, detailTable, kindColumn, keyColumn)
                                 .arg(kinds) +
                             period.AndSql() + QStringLiteral(" GROUP BY A.") + kindColumn);
  period.Bind(q);
  ExecQuery(q);
  QHash<int, double> sums;
  while (q.next())
    if (!q.value(1).isNull()) sums.insert(q.value(0).toInt(), q.value(1).toDouble());
  return sums;
}

QStringList BuiltInKindNames(TBillSide side) {
  QStringList names;
  // Kinds are numbered from 1, so index k-1 of the list holds the name of kind k.
  for (int kind = 1; kind <= LastBillKind(side); ++kind) names << BillKindInfo(side, kind).builtInName;
  return names;
}

// 0 for a sum that rounds to nothing, so no "-0.00" is shown.
double Clean(double value) { return IsZeroAmount(value) ? 0.0 : value; }

}  // namespace

const QStringList& FinAnalyseStockInNames() {
  // Built once on the first call and then reused for the rest of the program.
  static const QStringList names = BuiltInKindNames(TBillSide::StockIn);
  return names;
}

const QStringList& FinAnalyseStockOutNames() {
  static const QStringList names = BuiltInKindNames(TBillSide::StockOut);
  return names;
}

QVector<TFinAnalyseRow> BuildFinAnalyse(const QDate& from, const QDate& to) {
  const QStringList& inNames = FinAnalyseStockInNames();
  const QStringList& outNames = FinAnalyseStockOutNames();
  const QHash<int, double> in =
      SumsByKind(QStringLiteral("StockBill"), QStringLiteral("StockDetail"), QStringLiteral("StockBillID"),
                 QStringLiteral("StockTypeID"), QStringLiteral("StockDate"), inNames.size(), from, to);
  const QHash<int, double> out =
      SumsByKind(QStringLiteral("ShipmentBill"), QStringLiteral("ShipmentDetail"), QStringLiteral("ShipmentBillID"),
                 QStringLiteral("ShipmentTypeID"), QStringLiteral("ShipmentDate"), outNames.size(), from, to);
  QVector<TFinAnalyseRow> rows;
  rows.reserve(inNames.size() + outNames.size());
  for (int k = 1; k <= inNames.size(); ++k) {
    // A kind with no posted lines keeps empty Income, Payout and Balance.
    TFinAnalyseRow row{inNames[k - 1], {}, {}, {}};
    if (in.contains(k)) {
      const double sum = Clean(in.value(k));
      row.Payout = sum;
      // A stock-in kind adds to money paid out, so its balance is negative: a sum of 1234.5 gives
      // Payout 1234.5 and Balance -1234.5. Clean runs again after negation so a zero never shows
      // as -0.
      row.Balance = Clean(-sum);
    }
    rows.append(row);
  }
  for (int k = 1; k <= outNames.size(); ++k) {
    TFinAnalyseRow row{outNames[k - 1], {}, {}, {}};
    if (out.contains(k)) {
      const double sum = Clean(out.value(k));
      row.Income = sum;
      // A stock-out kind adds to money taken in, so its balance equals its income.
      row.Balance = sum;
    }
    rows.append(row);
  }
  return rows;
}
