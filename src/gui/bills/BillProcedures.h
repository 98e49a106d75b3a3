#pragma once
// The show procedures of the bill editors, bill printing and the bill imports, the one header of
// gui/bills that other subsystems include: called by the bill lists, the receivable and payable
// lists and the editors themselves. Registered where the windows are built (the editors and
// imports in gui/bills, printing in gui/reports); a caller whose procedure is missing keeps its
// command disabled.

#include <QString>

#include "gui/controls/ShowRegistry.h"

// A new stock-out bill of the kind (1 to 5), modal.
inline const ShowProcedureName<void(int kind)> ShowNewShipmentBillProc{"ShowNewShipmentBill"};
// A stored stock-out bill (its ShipmentTypeID and ShipmentBillID); a posted bill opens read-only.
inline const ShowProcedureName<void(int kind, int shipmentBillId)> ShowEditShipmentBillProc{
    "ShowEditShipmentBill"};
// A new stock-in bill of the kind (1 to 6), modal.
inline const ShowProcedureName<void(int kind)> ShowNewStockBillProc{"ShowNewStockBill"};
// A stored stock-in bill (its StockTypeID and StockBillID); a posted bill opens read-only.
inline const ShowProcedureName<void(int kind, int stockBillId)> ShowEditStockBillProc{"ShowEditStockBill"};

// Prints a stored stock-out bill: kind is the bill's kind, or 6 for the delivery note; reportId 0
// takes the kind's default template.
inline const ShowProcedureName<void(int shipmentBillId, int kind, int reportId)> PrintShipmentBillProc{
    "PrintShipmentBill"};
// Prints a stored stock-in bill with its own kind's template; reportId 0 takes the default.
inline const ShowProcedureName<void(int stockBillId, int reportId)> PrintStockBillProc{"PrintStockBill"};

// The import of many bills from one workbook (the file's name), registered where it is built.
inline const ShowProcedureName<void(const QString& fileName)> ImportShipmentBillsProc{"ImportShipmentBills"};
inline const ShowProcedureName<void(const QString& fileName)> ImportStockBillsProc{"ImportStockBills"};
