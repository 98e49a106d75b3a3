#include "gui/reports/BillPrinting.h"

#include "core/reports/ReportPrint.h"
#include "core/reports/BillPrint.h"

void PrintShipmentBill(qint64 shipmentBillId, int kind, qint64 reportId) {
  std::optional<Report> report = ShipmentBillReport(shipmentBillId, kind, reportId);
  if (!report) return;  // the template could not be used: nothing printed, nothing counted
  PrintReportToScreen(*report, PrintCountTarget{PrintCountTable::ShipmentBill, shipmentBillId});
}

void PrintStockBill(qint64 stockBillId, qint64 reportId) {
  std::optional<Report> report = StockBillReport(stockBillId, reportId);
  if (!report) return;
  PrintReportToScreen(*report, PrintCountTarget{PrintCountTable::StockBill, stockBillId});
}
