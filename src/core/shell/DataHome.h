#pragma once
// Where the company data lives. The data folder (AppPath) is the user's data folder, or the folder
// named by the environment variable VARLO_HOME (a portable copy); never the program's folder, so a
// rebuild or a clean of the build tree cannot touch company data. Read-only files (template, help)
// stay beside the executable.

#include <QString>
#include <memory>

#include "platform/SingleInstance.h"

// VARLO_HOME when set (made absolute), else the user's data folder. No trailing "/"; empty when
// neither can be found.
QString DataHomeFolder();

// Takes the single-instance lock of the data folder (created when missing) for this process; the
// program holds it until it ends. Null when it cannot, and *message then says why: another running
// program uses the folder (named), the folder is another user's, or the lock file cannot be opened
// or locked (named, with the system's reason). The program does not start without the lock: it
// could not know that no other program writes the same books.
std::unique_ptr<SingleInstance> LockDataFolder(const QString& folder, QString* message);

struct DataHomeSetup {
  bool ok = false;
  QString folder;      // the data folder, with a trailing "/"
  int filesCopied = 0; // files of an earlier start copied over from the program's folder
  QString message;     // for the user: why the folder cannot be used, or where the data now lives
};

// Makes sure the data folder exists and can be written. When it holds no account-set list yet and
// an earlier start kept its data beside the program (account-set list, settings, Data/, Cfg/,
// Backup/, a legacy "Varlo.mdb"), that data is copied over once: never moved, never over a file
// that is already there. Rows of the list that pointed into the program's folder point to the
// copies afterwards. The list is written last, so an interrupted copy is finished by the next start.
DataHomeSetup PrepareDataHome(const QString& programDir, const QString& homeFolder);
// The same for DataHomeFolder().
DataHomeSetup PrepareDataHome(const QString& programDir);

// A path that an earlier start stored inside the program's folder (a set's file, the automatic
// backup folder), moved to the same place under AppPath; any other path as it is. A trailing "/"
// is kept.
QString PathMovedToDataHome(const QString& path, const QString& programDir);
