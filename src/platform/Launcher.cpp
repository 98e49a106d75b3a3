/*
 * The default Launcher starts programs detached through QProcess and opens URLs through
 * QDesktopServices. AppLauncher returns the launcher set with SetLauncher, or else one real
 * launcher for the whole process.
 */
#include "platform/Launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

bool Launcher::StartProgram(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  const bool started = process.startDetached();
  // Emptied on success, so LastError always describes the latest start.
  lastError_ = started ? QString() : process.errorString();
  return started;
}

bool Launcher::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

namespace {
Launcher* current = nullptr;
}

Launcher& AppLauncher() {
  static Launcher real;
  return current ? *current : real;
}

void SetLauncher(Launcher* launcher) { current = launcher; }

QString FirstInstalledProgram(const QStringList& programs) {
  for (const QString& program : programs) {
    const QString found = QStandardPaths::findExecutable(program);
    if (!found.isEmpty()) return found;
  }
  return QString();
}
