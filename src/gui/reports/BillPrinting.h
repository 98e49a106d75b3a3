#pragma once
// The bill print procedures: a stored bill laid out with its chosen template (core/reports/
// BillPrint.h) and shown in the preview, which counts a print once the print dialog was accepted.
// Registered as PrintShipmentBillProc and PrintStockBillProc (gui/reports/ReportProcedures.h).

#include <QtGlobal>

// kind: the bill's kind, or 6 for the delivery note; reportId 0: the kind's default template.
void PrintShipmentBill(qint64 shipmentBillId, int kind, qint64 reportId);
void PrintStockBill(qint64 stockBillId, qint64 reportId);
