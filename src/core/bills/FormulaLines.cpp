/*
 * Turns a production formula into stock-out lines with a single query. FormulaBillLines maps each
 * result row to a TBillLine and multiplies the amount by the number of sets. AppendFormulaLines
 * hands the lines to the open bill only when there is at least one.
 */
#include "core/bills/FormulaLines.h"

#include <QSqlQuery>

#include "core/base/Storage.h"

// The correlated subquery picks the smallest StorageID where the material's lots with a nonzero
// Amount still sum to nonzero. The inner join drops the lines of invalid goods, and ORDER BY
// DetailID keeps the formula's own order.
QString FormulaBillLinesSql() {
  return QStringLiteral(
      "SELECT A.GoodsID, B.GoodsName, B.GoodCode, B.Spec, B.Model, C.GoodsUnitName, A.Amount, B.SalePrice, A.Remark, "
      "A.IsPrint, (SELECT L.StorageID FROM GoodsStockDetail L WHERE L.GoodsID = A.GoodsID AND L.Amount <> 0 "
      "AND L.StorageID IS NOT NULL GROUP BY L.StorageID HAVING SUM(L.Amount) <> 0 ORDER BY L.StorageID LIMIT 1) "
      "AS StorageID FROM ProduceFormulaDetail A INNER JOIN GoodsInfo B ON B.GoodsID = A.GoodsID AND B.IsValid = 1 "
      "LEFT JOIN GoodsUnit C ON C.GoodsUnitID = B.GoodsUnitID WHERE A.FormulaID = ? ORDER BY A.DetailID");
}

QVector<TBillLine> FormulaBillLines(int formulaId, int sets) {
  QVector<TBillLine> lines;
  QSqlQuery query = ExecSql(FormulaBillLinesSql(), {formulaId});
  while (query.next()) {
    TBillLine line;
    line.goodsId = query.value(0).toInt();
    line.goodsName = query.value(1).toString();
    line.goodCode = query.value(2).toString();
    line.spec = query.value(3).toString();
    line.model = query.value(4).toString();
    line.goodsUnitName = query.value(5).toString();
    // Example: 2.5 per set with 3 sets gives 7.5, passed through RoundCurrency.
    line.amount = RoundCurrency(query.value(6).toDouble() * sets);
    line.unitPrice = query.value(7).toDouble();
    line.remark = query.value(8).toString();
    line.isPrint = query.value(9);
    // The subquery yields NULL when no room qualifies, and toInt turns that into 0.
    line.storageId = query.value(10).toInt();  // 0 (none) without lots
    lines.append(line);
  }
  return lines;
}

bool AppendFormulaLines(TOpenBill& bill, int formulaId, int sets) {
  const QVector<TBillLine> lines = FormulaBillLines(formulaId, sets);
  // Nothing is appended for an empty formula, so the bill stays as it was.
  if (lines.isEmpty()) return false;
  bill.AppendLines(lines);
  return true;
}
