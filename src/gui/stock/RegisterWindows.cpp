// The windows of this subsystem that the main window opens, one line each (see ShowRegistry.h).

#include "core/reports/StockDocumentPrint.h"
#include "core/shell/ShellHooks.h"
#include "core/stock/StockForeWarn.h"
#include "gui/controls/ShowRegistry.h"
#include "gui/shell/Main.h"
#include "gui/stock/GoodsMove.h"
#include "gui/stock/GoodsRequireBudget.h"
#include "gui/stock/GoodsStock.h"
#include "gui/stock/GoodsStockChange.h"
#include "gui/stock/ProduceFormula.h"
#include "gui/stock/SelectSingleGood.h"
#include "gui/stock/StockCheck.h"
#include "gui/stock/StockDetail.h"
#include "gui/stock/StockForeWarn.h"
#include "gui/stock/StockInit.h"
#include "gui/stock/StockMapField.h"
#include "gui/stock/StockPlan.h"
#include "gui/stock/StockProcedures.h"
#include "gui/stock/TermStockChangeCol.h"

// Each RegisterChildWindow call lets the shell open that window type, and each
// RegisterShowProcedure call binds a typed procedure name to a lambda. Callers reach these windows
// by name through ShowProcedureOf. Until this function has run, such a lookup tests false, and
// callers such as the goods picker and the document lists check for that before calling.
void RegisterStockWindows() {
  RegisterChildWindow<TFm_StockForeWarn>();
  RegisterChildWindow<TFm_TermStockChangeCol>();
  RegisterShowProcedure(StockPlanProcedure, [](const std::vector<TForeWarnGoods>& goods) { ShowStockPlan(goods); });
  RegisterChildWindow<TFm_StockCheck>();
  // The add procedures pass id 0, which the shared editor's constructor reads as "start a new
  // document with a fresh number"; the edit procedures pass a stored id, which is opened.
  RegisterShowProcedure(AddStockCheckBillProcedure, [] { RunStockDocumentEditor<TFm_StockCheckBill>(0); });
  RegisterShowProcedure(EditStockCheckBillProcedure, [](int checkId) { RunStockDocumentEditor<TFm_StockCheckBill>(checkId); });
  RegisterShowProcedure(PrintStockCheckProcedure, [](int checkId) { PrintStockCheck(checkId); });
  RegisterChildWindow<TFm_GoodsMove>();
  // Same pattern as the count: 0 starts a new transfer, a positive moveId opens an existing one.
  RegisterShowProcedure(AddGoodsMoveBillProcedure, [] { RunStockDocumentEditor<TFm_GoodsMoveBill>(0); });
  RegisterShowProcedure(EditGoodsMoveBillProcedure, [](int moveId) { RunStockDocumentEditor<TFm_GoodsMoveBill>(moveId); });
  RegisterShowProcedure(PrintGoodsMoveProcedure, [](int moveId) { PrintGoodsMove(moveId); });
  RegisterChildWindow<TFM_StockInit>();
  RegisterShowProcedure(AddStockInitProcedure, [] { return AddStockInit(); });
  RegisterShowProcedure(EditStockInitProcedure, [](int initId) { return EditStockInit(initId); });
  RegisterShowProcedure(StockMapFieldProcedure, [](const QString& fileName) { ShowStockMapField(fileName); });
  RegisterShowProcedure(ImportFormulaProc, [](const QString& fileName, int formulaId) { ImportFormula(fileName, formulaId); });
  RegisterShowProcedure(SelectSingleGoodProcedure, [] { return ShowSelectSingleGood(); });
  RegisterChildWindow<TFm_GoodsStock>();
  RegisterChildWindow<TFm_GoodsStockDetail>();
  RegisterChildWindow<TFm_ProduceFormula>();
  RegisterShowProcedure(GoodsRequireBudgetProc,
                        [](int formulaId, int goodsId, const QString& goodsName, const QString& goodsCode) {
                          ShowGoodsRequireBudget(formulaId, goodsId, goodsName, goodsCode);
                        });
  // The goods id arrives as qint64 here and is handed on unchanged to the detail dialog.
  RegisterShowProcedure(StockDetailProc, [](qint64 goodsId) { ShowStockDetail(goodsId); });
  RegisterShowProcedure(GoodsStockChangeProc,
                        [](qint64 storageId, qint64 goodsId, const QString& goodsName, TStockSummaryNavigator* navigator) {
                          ShowGoodsStockChange(storageId, goodsId, goodsName, navigator);
                        });

  // The start-up check runs on the main thread; its text goes through the main window.
  ShellHooks::StartForeWarnAlert = [](const QString& databaseFile) {
    TForeWarnAlertThread(databaseFile, [](const QString& text) {
      if (Fm_Main) Fm_Main->ShowForeWarnAlert(text);
    }).CheckStock();
  };
  // A second hook, separate from the start-up check, shows an already formed alert text through
  // the stock fore-warn window.
  ShellHooks::ShowStockForeWarnAlert = [](const QString& text) { ShowStockForeWarnAlert(text); };
}
