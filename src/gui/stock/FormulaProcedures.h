#pragma once
// The typed show procedures between the formula manager and the parts that serve it, so neither
// waits for the other: the manager keeps "导入(&I)" disabled while the import is not registered.

#include <QString>

#include "gui/shell/ShowRegistry.h"

// Appends material lines to the formula (its FormulaID) from a workbook (its file name).
inline constexpr ShowProcedureName<void(const QString& fileName, int formulaId)> ImportFormulaProc{"ImportFormula"};

// "物料预算": the material budget of the formula for its product (id, name, code).
inline constexpr ShowProcedureName<void(int formulaId, int goodsId, const QString& goodsName, const QString& goodsCode)>
    GoodsRequireBudgetProc{"ShowGoodsRequireBudget"};
