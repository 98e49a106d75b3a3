// The shell's own windows that other parts open through the registry.

#include "gui/controls/ShowRegistry.h"
#include "gui/shell/About.h"
#include "gui/shell/EditPass.h"
#include "gui/shell/Option.h"
#include "gui/shell/Roles.h"
#include "gui/shell/ToolBarSet.h"
#include "gui/shell/Users.h"

void RegisterShellWindows() {
  RegisterShowProcedure("ShowAbout", [](int) { ShowAbout(); });
  RegisterShowProcedure("ShowEditPass", [](int) { ShowEditPass(); });
  RegisterShowProcedure("ShowOption", [](int) { ShowOption(); });
  // The tool bar's pop-up runs it and then applies the rows (LoadToolBarConfig).
  RegisterShowProcedure("TFm_ToolBarSet", [](int) { ShowToolBarSet(); });
  RegisterShowProcedure("ShowUsers", [](int) { ShowUsers(); });
  RegisterShowProcedure("ShowRoles", [](int) { ShowRoles(); });
}
