// The program: takes nothing from the command line.

#include <QLabel>
#include <QMainWindow>

#include "core/shell/Common.h"
#include "gui/shell/GuiServices.h"

int main(int argc, char** argv) {
  VarloApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("DREVAN"));
  QCoreApplication::setApplicationName(QStringLiteral("VARLO"));
  QApplication::setApplicationDisplayName(AppTitle);
  InstallGuiMessageHandler();
  InitAppPaths(QCoreApplication::applicationDirPath());

  QMainWindow window;
  window.setWindowTitle(AppTitle);
  window.setCentralWidget(new QLabel(AppTitle, &window));
  window.resize(800, 600);
  window.show();
  return app.exec();
}
