// The shell's own windows that other parts open through the registry.

#include "gui/shell/About.h"
#include "gui/shell/EditPass.h"
#include "gui/shell/ShowRegistry.h"

void RegisterShellWindows() {
  RegisterShowProcedure("ShowAbout", [](int) { ShowAbout(); });
  RegisterShowProcedure("ShowEditPass", [](int) { ShowEditPass(); });
}
