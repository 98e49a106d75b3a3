// The shell's own windows that other parts open through the registry.

#include "gui/shell/ShowRegistry.h"

void RegisterShellWindows() {}
