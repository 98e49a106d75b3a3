// The windows of this subsystem that the main window opens, one line each (see ShowRegistry.h).

#include "gui/controls/ShowRegistry.h"

void RegisterControlsWindows() {}
