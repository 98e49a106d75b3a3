// The windows of this subsystem that the main window opens, one line each (see ShowRegistry.h).

#include "gui/bills/BillLists.h"
#include "gui/bills/BillSettings.h"
#include "gui/shell/ShowRegistry.h"

void RegisterBillsWindows() {
  RegisterChildWindow<TFm_ShipmentManage>();
  RegisterChildWindow<TFm_Depositing>();
  RegisterShowProcedure("ShowShipmentTypeEdit", [](int) { ShowShipmentTypeEdit(); });
}
