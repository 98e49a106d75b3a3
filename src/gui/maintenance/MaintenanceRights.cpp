#include "gui/maintenance/MaintenanceRights.h"

#include "core/base/Common.h"
#include "core/shell/DataModule.h"
#include "core/shell/MainCommands.h"

bool MaintenanceCommandAllowed(const QString& command) {
  const RightTest hasRight = [](int right) { return DM_Main && DM_Main->HasRight(right); };
  return CommandAllowed(command, LoggedIn, UserType, hasRight, IsUserOne());
}
