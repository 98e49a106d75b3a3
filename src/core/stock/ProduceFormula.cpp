/*
 * Serves the formula manager and the material budget: it describes the formula header and line
 * tables for their edit dialogs, builds the list, lines and export statements as SQL text with
 * bound values (nothing is run there), deletes formulas and lines, and computes the budget.
 * CalcBudget runs BudgetSql once and turns each formula line into a TBudgetRow, and the column
 * builders lay out the lists and the budget grid and export.
 */
#include "core/stock/ProduceFormula.h"

#include <QSqlQuery>

#include "core/base/Storage.h"

const EditTable& ProduceFormulaTable() {
  // A function-local static, built on the first call and shared after it; UserID, which the list
  // reads, is not among the edited fields.
  static const EditTable table{QStringLiteral("ProduceFormula"), QStringLiteral("FormulaID"),
                               {"GoodsID", "FormulaName", "AddDate", "Remark"}, {}};
  return table;
}

const EditTable& ProduceFormulaDetailTable() {
  static const EditTable table{QStringLiteral("ProduceFormulaDetail"), QStringLiteral("DetailID"),
                               {"GoodsID", "FormulaID", "Amount", "Percentage", "Remark", "IsPrint"}, {}};
  return table;
}

SqlStatement FormulaListStatement(const QString& word) {
  SqlStatement statement;
  statement.sql = QStringLiteral(
      "SELECT F.FormulaID, F.FormulaName, F.UserID, F.AddDate, F.Remark, F.GoodsID, G.GoodsName, "
      "G.GoodCode AS GoodsCode, G.Spec, G.Model FROM ProduceFormula F LEFT JOIN GoodsInfo G ON G.GoodsID = F.GoodsID");
  // Trimmed, so a word of only spaces lists every formula.
  const QString text = word.trimmed();
  if (!text.isEmpty()) {
    // QString::arg fills every %1, so LikeEscape follows both placeholders; the same pattern is
    // then bound to each, in order.
    statement.sql += QStringLiteral(" WHERE F.FormulaName LIKE ?%1 OR G.GoodsName LIKE ?%1").arg(QLatin1String(LikeEscape));
    const QString pattern = LikeContainsPattern(text);
    statement.values = {pattern, pattern};
  }
  // Appended after the optional WHERE so the ordering comes last either way.
  statement.sql += QStringLiteral(" ORDER BY F.FormulaID");
  return statement;
}

SqlStatement FormulaLinesStatement(int formulaId) {
  // The LEFT JOINs keep lines whose material or unit is gone from GoodsInfo or GoodsUnit; such
  // lines come back with empty names.
  return {QStringLiteral("SELECT A.DetailID, A.GoodsID, A.FormulaID, A.Amount, A.Percentage, A.Remark, "
                         "COALESCE(A.IsPrint, 1) AS IsPrint, B.GoodsName, B.GoodCode AS GoodsCode, B.Spec, B.Model, "
                         "C.GoodsUnitName FROM ProduceFormulaDetail A LEFT JOIN GoodsInfo B ON B.GoodsID = A.GoodsID "
                         "LEFT JOIN GoodsUnit C ON C.GoodsUnitID = B.GoodsUnitID WHERE A.FormulaID = ? "
                         "ORDER BY A.DetailID"),
          {formulaId}};
}

SqlStatement FormulaExportStatement(int formulaId) {
  // The product's names are aliased GoodsName1 and GoodCode1 so they do not clash with the
  // material's GoodsName and GoodCode in the same row.
  SqlStatement statement{QStringLiteral(
      "SELECT A.FormulaID, A.FormulaName, B.GoodsName AS GoodsName1, B.GoodCode AS GoodCode1, D.GoodsName, "
      "D.GoodCode, D.Spec, D.Model, E.GoodsUnitName, C.Amount, C.Percentage, C.Remark FROM ProduceFormula A "
      "LEFT JOIN GoodsInfo B ON B.GoodsID = A.GoodsID LEFT JOIN ProduceFormulaDetail C ON C.FormulaID = A.FormulaID "
      "LEFT JOIN GoodsInfo D ON D.GoodsID = C.GoodsID LEFT JOIN GoodsUnit E ON E.GoodsUnitID = D.GoodsUnitID"), {}};
  // A formulaId of 0 or below adds no condition and exports every formula.
  if (formulaId > 0) {
    statement.sql += QStringLiteral(" WHERE A.FormulaID = ?");
    statement.values = {formulaId};
  }
  statement.sql += QStringLiteral(" ORDER BY A.FormulaID, C.DetailID");
  return statement;
}

void DeleteProduceFormula(int formulaId) {
  // Lines left behind would be nobody's, and a later formula must not find them.
  TransactionGuard guard;
  // The lines go first and the header after, both under one guard.
  ExecSql(QStringLiteral("DELETE FROM ProduceFormulaDetail WHERE FormulaID = ?"), {formulaId});
  ExecSql(QStringLiteral("DELETE FROM ProduceFormula WHERE FormulaID = ?"), {formulaId});
  guard.CommitOrThrow();
}

void DeleteFormulaLine(int detailId) {
  TransactionGuard guard;
  ExecSql(QStringLiteral("DELETE FROM ProduceFormulaDetail WHERE DetailID = ?"), {detailId});
  guard.CommitOrThrow();
}

// SUM over no matching lots yields NULL, which CalcBudget reads as 0; the CASE gives 0 when the
// material is gone from GoodsInfo.
QString BudgetSql() {
  // Lots whose received amount is 0 are left out of the stock, as the lots window leaves them out.
  return QStringLiteral(
      "SELECT D.Amount, D.Percentage, G.GoodsName, G.GoodCode, G.Spec, G.Model, "
      "CASE WHEN G.GoodsID IS NULL THEN 0 ELSE (SELECT SUM(L.RetainAmount) FROM GoodsStockDetail L "
      "WHERE L.GoodsID = D.GoodsID AND L.Amount <> 0) END AS Stock "
      "FROM ProduceFormulaDetail D LEFT JOIN GoodsInfo G ON G.GoodsID = D.GoodsID "
      "WHERE D.FormulaID = ? ORDER BY D.DetailID");
}

// Example: a line amount of 2.5 and a quantity of 4 need 10; with 12 in stock 2 remain and the
// line can be produced, with exactly 10 in stock 0 remains and it cannot.
QVector<TBudgetRow> CalcBudget(int formulaId, double quantity, const QString& goodsName, const QString& goodsCode) {
  QVector<TBudgetRow> rows;
  QSqlQuery query = ExecSql(BudgetSql(), {formulaId});
  while (query.next()) {
    TBudgetRow row;
    row.goodsName = goodsName;
    row.goodsCode = goodsCode;
    row.produceAmount = quantity;
    // An empty Amount reads as 0, so such a line needs nothing.
    row.sourceAmount = query.value(0).toDouble() * quantity;
    row.sourcePercent = query.value(1);
    row.sourceGoodsName = query.value(2).toString();
    row.sourceGoodCode = query.value(3).toString();
    row.sourceGoodsSpec = query.value(4).toString();
    row.sourceGoodsModal = query.value(5).toString();
    row.stockAmount = query.value(6).toDouble();
    row.sourceRetainAmount = row.stockAmount - row.sourceAmount;
    // Strict: a stock that only just covers the need leaves nothing over (to the stored precision).
    const bool remains = row.sourceRetainAmount > 0 && !IsZeroAmount(row.sourceRetainAmount);
    row.isProduce = remains ? QStringLiteral("是") : QStringLiteral("否");
    rows.append(row);
  }
  return rows;
}

GoodsColumns FormulaProductColumns(int specWidth) {
  return GoodsColumns({140, 90, specWidth, specWidth, 0}).Field("GoodCode", "GoodsCode").Caption("GoodsName", "生产商品").OwnCaptions();
}

GoodsColumns FormulaMaterialColumns() {
  return GoodsColumns({140, 90, 90, 90, 50}).Field("GoodCode", "GoodsCode").Caption("Spec", "规格").Caption("Model", "型号");
}

// SourceGoodCode has no Export() call and stays out of the export; the other columns take
// positions 1 to 11 there, which differ from the grid order (SourcePercent is shown after
// IsProduce but exported fifth).
const ReportColumns& BudgetColumns() {
  // The export has an order of its own.
  static const ReportColumns columns{
      Col("RecId", "序号", 40).Number().Export().ExportAt(1),
      GoodsColumns({120, 80, 0, 0, 0}).Field("GoodCode", "GoodsCode").OwnCaptions().ExportAt("GoodsName", 2),
      Col("ProduceAmount", "计划生产数量", 80).Number().Export().ExportAt(3),
      Col("SourceGoodsName", "产品原料", 120).Export().ExportAt(4),
      Col("SourceGoodCode", "原料编码", 80),
      Col("SourceGoodsSpec", "原料规格", 70).Export().ExportAt(7),
      Col("SourceGoodsModal", "原料型号", 70).Export().ExportAt(8),
      Col("IsProduce", "可否生产", 60).Export().ExportAt(11),
      Col("SourcePercent", "添加量(%)", 70).Number().Export().ExportAt(5),
      Col("SourceAmount", "需要原料数量", 90).Number().Export().ExportAt(6),
      Col("StockAmount", "仓库原料数量", 90).Number().Export().ExportAt(9),
      Col("SourceRetainAmount", "剩余原料数", 90).Number().Export().ExportAt(10)};
  return columns;
}
