#pragma once
// The show procedures of the stock windows (the stock views, counts, transfers, initial stock,
// forewarning, formulas and the single-goods picker), the one header of gui/stock that other
// subsystems include. Each is registered in RegisterStockWindows(); a command whose procedure is
// not registered stays disabled.

#include <QString>
#include <vector>

#include "core/stock/StockForeWarn.h"
#include "gui/controls/ShowRegistry.h"

// ---- The stock summary ----
// What the in/out history steps through: the stock summary's rows.
class TStockSummaryNavigator {
 public:
  virtual ~TStockSummaryNavigator() = default;
  // Move the summary's current row; false at either end (the row stays).
  virtual bool Prev() = 0;
  virtual bool Next() = 0;
  virtual qint64 CurrentGoodsID() const = 0;
  virtual QString CurrentGoodsName() const = 0;
};

// The modal windows the summary opens (registered where they are built).
inline const ShowProcedureName<void(qint64 goodsId)> StockDetailProc{"TFm_StockDetail"};
inline const ShowProcedureName<void(qint64 storageId, qint64 goodsId, const QString& goodsName,
                                        TStockSummaryNavigator* navigator)>
    GoodsStockChangeProc{"ShowGoodsStockChange"};

// ---- Counts, transfers and initial stock ----
// The editor on a new count, on a stored one, and the print of a stored count.
inline const ShowProcedureName<void()> AddStockCheckBillProcedure{"AddStockCheckBill"};
inline const ShowProcedureName<void(int checkId)> EditStockCheckBillProcedure{"EditStockCheckBill"};
inline const ShowProcedureName<void(int checkId)> PrintStockCheckProcedure{"PrintStockCheck"};
// The editor on a new transfer, on a stored one, and the print of a stored transfer.
inline const ShowProcedureName<void()> AddGoodsMoveBillProcedure{"AddGoodsMoveBill"};
inline const ShowProcedureName<void(int moveId)> EditGoodsMoveBillProcedure{"EditGoodsMoveBill"};
inline const ShowProcedureName<void(int moveId)> PrintGoodsMoveProcedure{"PrintGoodsMove"};
// The initial-stock editor on a new record (the key saved, or 0) and on a stored one.
inline const ShowProcedureName<int()> AddStockInitProcedure{"AddStockInit"};
inline const ShowProcedureName<int(int initId)> EditStockInitProcedure{"EditStockInit"};
// The import of initial stock from a workbook (its file name); "导入" stays disabled until a part
// registers it.
inline const ShowProcedureName<void(const QString& fileName)> StockMapFieldProcedure{"ShowStockMapField"};

// ---- Forewarning ----
// "生成采购计划(&G)": the plan dialog over the goods listed (registered in RegisterStockWindows).
inline const ShowProcedureName<void(const std::vector<TForeWarnGoods>& goods)> StockPlanProcedure{"TFm_StockPlan"};

// ---- Formulas ----
// Appends material lines to the formula (its FormulaID) from a workbook (its file name).
inline const ShowProcedureName<void(const QString& fileName, int formulaId)> ImportFormulaProc{"ImportFormula"};

// "物料预算": the material budget of the formula for its product (id, name, code).
inline const ShowProcedureName<void(int formulaId, int goodsId, const QString& goodsName, const QString& goodsCode)>
    GoodsRequireBudgetProc{"ShowGoodsRequireBudget"};

// ---- The single-goods picker (the initial-stock editor, the formula editors) ----
// The chosen goods; GoodsID -1 when the picker was left without a choice. The texts are cut to
// 120, 50, 120 and 120 characters.
struct TSelectedGoods {
  int GoodsID = -1;
  QString GoodsName;
  QString GoodCode;
  QString Spec;
  QString Model;
};

// The text widths of TSelectedGoods.
inline constexpr int SelectedGoodsNameLength = 120;
inline constexpr int SelectedGoodsCodeLength = 50;
inline constexpr int SelectedGoodsSpecLength = 120;
inline constexpr int SelectedGoodsModelLength = 120;

inline const ShowProcedureName<TSelectedGoods()> SelectSingleGoodProcedure{"ShowSelectSingleGood"};
