// The windows of this subsystem that the main window opens, one line each (see ShowRegistry.h).

#include "core/maintenance/OnlineUpdate.h"
#include "core/shell/MailBackup.h"
#include "core/shell/ShellHooks.h"
#include "gui/controls/ShowRegistry.h"
#include "gui/maintenance/Backup.h"
#include "gui/maintenance/DBUpSet.h"
#include "gui/maintenance/DataInit.h"
#include "gui/maintenance/ExecSQL.h"
#include "gui/maintenance/OnlineUpdate.h"
#include "gui/maintenance/Restore.h"

void RegisterMaintenanceWindows() {
  RegisterShowProcedure("ShowBackup", [](int) { ShowBackup(); });
  RegisterShowProcedure("ShowRestore", [](int) { ShowRestore(); });
  RegisterShowProcedure("ShowDataInit", [](int) { ShowDataInit(); });
  RegisterShowProcedure("ShowDBUpSet", [](int) { ShowDBUpSet(); });
  RegisterShowProcedure("TFm_ExecSQL", [](int) { ShowExecSQL(); });
  // The shutdown mails a backup with the same settings; its own messages tell of a failure.
  ShellHooks::MailBackupAtShutdown = [] { MailDatabaseBackup(); };
  RegisterShowProcedure("ShowOnlineUpdate", [](int) { ShowOnlineUpdate(); });
  ShellHooks::ExtractUpdater = [] { ExtractUpdater(UpdateProgramFolder()); };
}
