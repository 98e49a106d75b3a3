#pragma once
// What the online update hands to the updater, and the updater's own work. Needs only Qt Core: the
// small `Update` executable links this alone.
//
// The wizard downloads into the download folder and writes, last, a manifest of the names it
// verified with their SHA-256. The updater waits until the program has ended, then puts only the
// files named there whose bytes still match into the program folder: each is written to a
// temporary name beside the old file and renamed over it, so a file is either old or new, never
// half written. What fails is written to the log in the download folder, and the rest goes on.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Names inside the download folder that belong to the update itself.
inline constexpr const char* UpdateManifestName = "update.manifest";
inline constexpr const char* UpdateLogName = "update.log";

// A name that stays inside its folder: not empty, no separator ("/" or "\"), not "." or "..", no
// control character, no blank at either end; the manifest's and the log's names are reserved.
bool IsPlainUpdateFileName(const QString& name);

// 64 hexadecimal digits, either case.
bool IsSha256Hex(const QString& text);
// Lower-case hexadecimal SHA-256 of a file's bytes; empty when it cannot be read.
QByteArray FileSha256Hex(const QString& fileName);

struct UpdateManifestEntry {
  QString fileName;
  QByteArray sha256;  // lower-case hexadecimal
};

// Writes the manifest into the folder (one "hash  name" line per file, UTF-8), atomically.
bool WriteUpdateManifest(const QString& folder, const QList<UpdateManifestEntry>& entries,
                         QString* error = nullptr);
// Reads the manifest of the folder; false when there is none or it cannot be read. A line that is
// not "hash  name" lands in badLines.
bool ReadUpdateManifest(const QString& folder, QList<UpdateManifestEntry>* entries,
                        QStringList* badLines = nullptr);

// The updater's run. sourceFolder, targetFolder and program are its three arguments.
struct UpdateInstallJob {
  QString sourceFolder;   // the download folder
  QString targetFolder;   // the program folder
  QString program;        // started when the files are in place (none when empty)
  QString lockFile;       // the program's single-instance lock; empty: SingleInstance's own
  int maxWaitMs = 30000;  // how long to wait for the program to end
  int pollMs = 100;
  // Waits between two looks at the lock; tests count instead of waiting.
  std::function<void(int ms)> sleep;
  // Starts the program without arguments; false when it could not be started.
  std::function<bool(const QString& program)> startProgram;
};

struct UpdateInstallResult {
  QStringList installed;  // names put into the program folder
  QStringList problems;   // what went to the log
  bool programEnded = true;   // the lock was free before the wait ran out
  bool programStarted = false;
};

UpdateInstallResult RunUpdateInstall(const UpdateInstallJob& job);
