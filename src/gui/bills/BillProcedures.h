#pragma once
// The show procedures of the bill editors and the bill imports, the one header of gui/bills that
// other subsystems include: called by the bill lists, the receivable and payable lists and the
// editors themselves. Registered in RegisterBillsWindows(); a caller whose procedure is missing
// keeps its command disabled. Bill printing is the reports' (gui/reports/ReportProcedures.h).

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

// The import of many bills from one workbook (the file's name), registered where it is built.
inline const ShowProcedureName<void(const QString& fileName)> ImportShipmentBillsProc{"ImportShipmentBills"};
inline const ShowProcedureName<void(const QString& fileName)> ImportStockBillsProc{"ImportStockBills"};
