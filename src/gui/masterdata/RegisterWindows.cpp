// The windows of this subsystem that the main window opens, one line each (see ShowRegistry.h).

#include "gui/masterdata/GoodsManage.h"
#include "gui/shell/ShowRegistry.h"

void RegisterMasterDataWindows() { RegisterChildWindow<TFm_GoodsManage>(); }
