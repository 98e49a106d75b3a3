#pragma once
// The show procedures of the reports subsystem, the one header of gui/reports that other
// subsystems include: the bill prints, the report designer (ShowReportDesignProc, declared with
// the window kit that calls it) and the layout designer, the one-person goods-type dialog and the
// handler's sales lines. Each is registered in RegisterReportsWindows(); a command whose procedure is not
// registered stays disabled.

#include <QByteArray>
#include <QDate>
#include <QString>

#include "core/reports/GoodsTypeReports.h"
#include "gui/controls/KitProcedures.h"

// Prints a stored stock-out bill: kind is the bill's kind, or 6 for the delivery note; reportId 0
// takes the kind's default template.
inline const ShowProcedureName<void(int shipmentBillId, int kind, int reportId)> PrintShipmentBillProc{
    "PrintShipmentBill"};
// Prints a stored stock-in bill with its own kind's template; reportId 0 takes the default.
inline const ShowProcedureName<void(int stockBillId, int reportId)> PrintStockBillProc{"PrintStockBill"};

// The layout designer on one template (its JSON layout in content), modal, captioned with the
// kind's name + "设计"; closing it always leaves the designed layout in content. While none is
// registered, "添加" stores the kind's built-in layout as it stands and "编辑报表" stays disabled.
inline const ShowProcedureName<void(int reportTypeId, int twoTypeId, const QString& caption, QByteArray& content)>
    DesignReportLayoutProc{"DesignReportLayout"};

// The one-person goods-type dialog "客户分类汇总" / "按经办人分类汇总", opened by the customer
// ranking and the handler summary with the row's name and period.
struct SaleTypeColRequest {
  SaleTypeBy by = SaleTypeBy::Customer;
  QString name;  // as the ranking row shows it; empty: the bills that name nobody
  QDate from;    // the ranking's period; an empty date sets no bound
  QDate to;
};
inline const ShowProcedureName<void(const SaleTypeColRequest& request)> SaleTypeColProc{"TFm_CustomerTypeCol"};

// The handler summary's lines dialog, given the handler's name and the summary's period (empty
// dates: no bound). Its goods types are TFm_CustomerTypeCol with the handler condition
// (SaleTypeColProc).
inline const ShowProcedureName<void(const QString& manager, const QDate& from, const QDate& to)>
    ShowRptManagerDetailProc{"ShowRptManagerDetail"};
