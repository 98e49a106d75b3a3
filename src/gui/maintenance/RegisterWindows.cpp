// The windows of this subsystem that the main window opens, one line each (see ShowRegistry.h).

#include "core/shell/MailBackup.h"
#include "core/shell/ShellHooks.h"
#include "gui/maintenance/DBUpSet.h"
#include "gui/maintenance/ExecSQL.h"
#include "gui/shell/ShowRegistry.h"

void RegisterMaintenanceWindows() {
  RegisterShowProcedure("ShowDBUpSet", [](int) { ShowDBUpSet(); });
  RegisterShowProcedure("TFm_ExecSQL", [](int) { ShowExecSQL(); });
  // The shutdown mails a backup with the same settings; its own messages tell of a failure.
  ShellHooks::MailBackupAtShutdown = [] { MailDatabaseBackup(); };
}
