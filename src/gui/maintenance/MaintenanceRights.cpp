/*
 * Checks a maintenance command with CommandAllowed for the signed-in user.
 */
#include "gui/maintenance/MaintenanceRights.h"

#include "core/base/Common.h"
#include "core/shell/MainCommands.h"
#include "core/shell/Rights.h"

bool MaintenanceCommandAllowed(const QString& command) {
  return CommandAllowed(command, LoggedIn, UserType, HasUserRight, IsUserOne());
}
