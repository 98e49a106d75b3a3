// The windows of this subsystem that the main window opens, one line each (see ShowRegistry.h).

#include "gui/bills/BillLists.h"
#include "gui/bills/BillProcedures.h"
#include "gui/bills/BillSettings.h"
#include "gui/bills/DepostingBill.h"
#include "gui/bills/ImportBills.h"
#include "gui/bills/ShipmentBill.h"
#include "gui/controls/ShowRegistry.h"

// Each registration adapts the registry's call signature to the bill function it wraps. The two
// child windows are registered by type.
void RegisterBillsWindows() {
  RegisterChildWindow<TFm_ShipmentManage>();
  RegisterChildWindow<TFm_Depositing>();
  // The registry passes an int that this procedure ignores.
  RegisterShowProcedure("ShowShipmentTypeEdit", [](int) { ShowShipmentTypeEdit(); });
  RegisterShowProcedure(ShowNewStockBillProc, [](int kind) { ShowNewStockBill(kind); });
  // The edit procedures pass the bill kind and the bill id through unchanged.
  RegisterShowProcedure(ShowEditStockBillProc, [](int kind, int id) { ShowEditStockBill(kind, id); });
  RegisterShowProcedure(ShowNewShipmentBillProc, [](int kind) { ShowNewShipmentBill(kind); });
  RegisterShowProcedure(ShowEditShipmentBillProc, [](int kind, int id) { ShowEditShipmentBill(kind, id); });
  // Both import procedures take the file name as given.
  RegisterShowProcedure(ImportShipmentBillsProc, [](const QString& file) { ImportShipmentBills(file); });
  RegisterShowProcedure(ImportStockBillsProc, [](const QString& file) { ImportStockBills(file); });
}
