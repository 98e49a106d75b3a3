// The program: takes nothing from the command line.

#include <QApplication>

#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/shell/DataHome.h"
#include "core/shell/DataModule.h"
#include "gui/controls/PrintPreview.h"
#include "gui/controls/Progress.h"
#include "gui/controls/ShowRegistry.h"
#include "gui/shell/GuiServices.h"
#include "gui/shell/Main.h"
#include "gui/shell/QtTranslations.h"
#include "gui/shell/Skin.h"
#include "gui/shell/Splash.h"
#include "gui/shell/StartupProbe.h"

int main(int argc, char** argv) {
  VarloApplication app(argc, argv);
  InstallStartupProbe();
  QCoreApplication::setOrganizationName(QStringLiteral("DREVAN"));
  QCoreApplication::setApplicationName(QStringLiteral("VARLO"));
  InstallQtTranslations();
  InstallGuiMessageHandler();
  InstallGuiFileChooser();
  InstallReportPreviewer();
  InstallBackgroundWaiter();

  // One running program per data folder; nothing else exists yet when a second one ends here. A
  // lock that cannot be had at all ends the start too: nothing would keep two programs apart.
  const QString folder = DataHomeFolder();
  QString inUse;
  const std::unique_ptr<SingleInstance> instance = LockDataFolder(folder, &inUse);
  if (!instance) {
    ShowInfo(inUse);
    return 0;
  }

  // Company data lives in the user's data folder (or VARLO_HOME), never beside the program.
  const DataHomeSetup home = PrepareDataHome(QCoreApplication::applicationDirPath(), folder);
  if (!home.ok) {
    ShowError(home.message);
    return 1;
  }
  InitAppPaths(home.folder);
  if (!home.message.isEmpty()) ShowInfo(home.message);
  SetupApplicationLook();
  RegisterAllWindows();
  ShowSplash();
  QApplication::processEvents();

  TFm_Main mainWindow;
  if (!mainWindow.FormCreate()) return 0;
  QApplication::processEvents();

  TDM_Main dataModule;
  // The upgrade's tips go to the splash while it is shown (no database is connected before the
  // sign-in, so normally the splash keeps its own tip).
  dataModule.SetUpgradeProgress([](const QString& tip) { SetSplashTip(tip); });
  QApplication::processEvents();
  CloseSplash();
  dataModule.SetUpgradeProgress({});

  if (!mainWindow.LoginAndSetup()) return 0;
  mainWindow.showMaximized();
  return app.exec();
}
