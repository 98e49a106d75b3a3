/*
 * Each procedure builds the bill's report and passes it to the screen preview with a count target.
 * The target names the bill's table and id, so any counted print is recorded against that bill.
 */
#include "gui/reports/BillPrinting.h"

#include "core/reports/ReportPrint.h"
#include "core/reports/BillPrint.h"

void PrintShipmentBill(qint64 shipmentBillId, int kind, qint64 reportId) {
  // A template that cannot be used raises: nothing printed, nothing counted.
  Report report = ShipmentBillReport(shipmentBillId, kind, reportId);
  PrintReportToScreen(report, PrintCountTarget{PrintCountTable::ShipmentBill, shipmentBillId});
}

void PrintStockBill(qint64 stockBillId, qint64 reportId) {
  Report report = StockBillReport(stockBillId, reportId);
  PrintReportToScreen(report, PrintCountTarget{PrintCountTable::StockBill, stockBillId});
}
