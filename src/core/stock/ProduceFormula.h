#pragma once
// Production formulas: a product and the materials one unit of it takes (ProduceFormula and its
// lines ProduceFormulaDetail), the statements of the formula manager and the material budget.
// Names of products and materials always come from joins, so goods added while a window is open
// show at its next reload.

#include <QString>
#include <QVariant>
#include <QVector>

#include "core/base/SqlCondition.h"
#include "core/controls/EditRecord.h"
#include "core/controls/GoodsColumns.h"

// ProduceFormula as its header dialog edits it: GoodsID (the product, may be empty), FormulaName,
// AddDate, Remark.
const EditTable& ProduceFormulaTable();
// ProduceFormulaDetail as its line dialog edits it: GoodsID (the material), FormulaID, Amount (per
// unit of the product), Percentage, Remark, IsPrint.
const EditTable& ProduceFormulaDetailTable();

// The formulas with their product's GoodsName, GoodsCode, Spec and Model; with a word, those whose
// name or product's name holds it (the word is bound, taken literally). In FormulaID order.
SqlStatement FormulaListStatement(const QString& word);
// The lines of a formula with the material's names and unit; an empty IsPrint reads 1 (it prints).
SqlStatement FormulaLinesStatement(int formulaId);
// The export of one formula (formulaId > 0) or of all: one row per line, and one row for a formula
// without lines.
SqlStatement FormulaExportStatement(int formulaId);

// The formula lists' product (FormulaListStatement's GoodsName, GoodsCode, Spec, Model): 生产商品 and
// its code, 规格 and model, whose captions stay where the user renamed the goods fields; the 规格
// and model as wide as the list shows them.
GoodsColumns FormulaProductColumns(int specWidth);
// The lines' materials (FormulaLinesStatement): 商品名称, 商品编码, 规格, 型号, 单位.
GoodsColumns FormulaMaterialColumns();

// Deletes the formula and its lines in one transaction.
void DeleteProduceFormula(int formulaId);
// Deletes one line.
void DeleteFormulaLine(int detailId);

// A row of the material budget.
struct TBudgetRow {
  QString goodsName;  // the product's, on every row
  QString goodsCode;
  double produceAmount = 0;  // the planned quantity
  QString sourceGoodsName;   // the material's; empty when it is gone from GoodsInfo
  QString sourceGoodCode;
  QString sourceGoodsSpec;
  QString sourceGoodsModal;
  QVariant sourcePercent;
  double sourceAmount = 0;        // line amount x planned quantity
  double stockAmount = 0;         // the material's lots in all rooms (received amount not 0)
  double sourceRetainAmount = 0;  // stock - need
  QString isProduce;              // "是" when something remains, else "否"
};

// The budget of a formula for a planned quantity of its product, one row per line in line order;
// one statement.
QVector<TBudgetRow> CalcBudget(int formulaId, double quantity, const QString& goodsName, const QString& goodsCode);
// The statement CalcBudget runs (formula id bound), for the benchmark.
QString BudgetSql();
// The budget's grid and export (the product's name and code keep their captions).
const ReportColumns& BudgetColumns();
