// The windows of this subsystem that the main window opens, one line each (see ShowRegistry.h).

#include "gui/controls/ChartTools.h"
#include "gui/controls/ShowRegistry.h"
#include "gui/reports/BillPrinting.h"
#include "gui/reports/ChartPreview.h"
#include "gui/reports/ChartSet.h"
#include "gui/reports/CustomerTop.h"
#include "gui/reports/CustomerTypeCol.h"
#include "gui/reports/GoodsTypeStatWindows.h"
#include "gui/reports/ProductionReportWindows.h"
#include "gui/reports/PurchaseReportWindows.h"
#include "gui/reports/ReportDesign.h"
#include "gui/reports/ReportLayoutDesigner.h"
#include "gui/reports/ReportProcedures.h"
#include "gui/reports/RequisitionReportWindows.h"
#include "gui/reports/SalesReportWindows.h"

// Binds each report-side procedure descriptor to a lambda that forwards its arguments unchanged to
// the matching Show, Print or Design function, and registers each report window class as a child
// window type. The lambda's parameter list fixes what a caller of that descriptor must pass;
// DesignReportLayoutProc passes its content by reference, so the designer's edits reach the
// caller. The stock type statistics entry is registered under a plain string name and drops the
// integer it receives. TFm_ReportDesign ties its design commands to whether the
// DesignReportLayoutProc entry exists, so they only work after this has run.
void RegisterReportsWindows() {
  RegisterShowProcedure(ShowChartSetProc, [](QWidget* owner, TKtChart* chart) { ShowChartSet(owner, chart); });
  RegisterShowProcedure(ShowChartPreviewProc, [](QWidget* owner, TKtChart* chart) { ShowChartPreview(owner, chart); });
  RegisterShowProcedure(PrintShipmentBillProc, [](int id, int kind, int reportId) { PrintShipmentBill(id, kind, reportId); });
  RegisterShowProcedure(PrintStockBillProc, [](int id, int reportId) { PrintStockBill(id, reportId); });
  RegisterShowProcedure(ShowReportDesignProc, [](int reportTypeId, int twoTypeId) { ShowReportDesign(reportTypeId, twoTypeId); });
  RegisterShowProcedure(DesignReportLayoutProc, [](int reportTypeId, int twoTypeId, const QString& caption, QByteArray& content) {
    DesignReportLayout(reportTypeId, twoTypeId, caption, content);
  });
  RegisterChildWindow<TFm_ReportSaleDaily>();
  RegisterChildWindow<TFm_ReportSaleMonth>();
  RegisterChildWindow<TFm_ReportSaleCol>();
  RegisterChildWindow<TFm_ReportSaleDetail>();
  RegisterChildWindow<TFm_ReportSaleTop>();
  RegisterChildWindow<TFm_ReportUnSalableGoods>();
  RegisterChildWindow<TFm_ReportClaimingDaily>();
  RegisterChildWindow<TFm_ReportClaimingMonth>();
  RegisterChildWindow<TFm_ReportClaimingCol>();
  RegisterChildWindow<TFm_ReportClaimingDetail>();
  RegisterChildWindow<TFm_ReportClaimingDeptCol>();
  RegisterChildWindow<TFm_ReportClaimingTop>();
  RegisterChildWindow<TFM_ReportClaimingTopByDept>();
  RegisterChildWindow<TFm_ReportProduceCol>();
  RegisterChildWindow<TFm_ReportProduceDetail>();
  RegisterChildWindow<TFm_RptManagerCol>();
  RegisterShowProcedure(ShowRptManagerDetailProc,
                        [](const QString& manager, const QDate& from, const QDate& to) { ShowRptManagerDetail(manager, from, to); });
  RegisterShowProcedure(SaleTypeColProc, [](const SaleTypeColRequest& request) { ShowSaleTypeCol(request); });
  RegisterChildWindow<TFm_ReportStockCol>();
  RegisterChildWindow<TFm_ReportStockDetail>();
  RegisterChildWindow<TFm_ReportProviderTop>();
  RegisterShowProcedure("TFm_ReportStockTypeStat", [](int) { ShowReportStockTypeStat(); });
  RegisterChildWindow<TFm_CustomerTop>();
  RegisterChildWindow<TFm_ReportSaleTypeStat>();
}
