#pragma once
// The one seam through which the program starts other programs and opens pages or files with the
// desktop. Tests replace it.

#include <QString>
#include <QStringList>
#include <QUrl>

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts a program detached from this process; false when it could not be started.
  virtual bool StartProgram(const QString& program, const QStringList& arguments);
  // Opens an http/https page, a mailto address or a local file with the desktop.
  virtual bool OpenUrl(const QUrl& url);
  // Why the last StartProgram failed, as the system said it.
  QString LastError() const { return lastError_; }

 protected:
  QString lastError_;
};

Launcher& AppLauncher();
// Replaces the launcher (not owned); nullptr restores the real one.
void SetLauncher(Launcher* launcher);
// The full path of the first of the programs found on the search path (PATH); empty when none is.
QString FirstInstalledProgram(const QStringList& programs);
