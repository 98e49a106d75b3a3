#pragma once
// What the data module checks before it writes anything into a file it is asked to open: that the
// file is an account set (the tables of the template, which no upgrade step creates, are there),
// that it is sound unless it is exactly the file this program closed cleanly, and the texts that
// tell the user why a file was refused.

#include <QString>
#include <QStringList>
#include <functional>

// The tables every account set has from its template, in the template's order.
const QStringList& AccountSetBaseTables();
// Those of them that the database on the connection lacks (all of them for an empty file or a
// database of another program). Raises DbError when the schema cannot be read.
QStringList MissingBaseTables(const QString& connection);

// ---- Session markers ----
// While this program has an account set open, a marker file for it lies under AppPath + "Temp/"
// (the user's data folder when AppPath is not set);
// a clean close removes it. A marker found at connect means the last session ended in a crash or
// a power cut, and the file is checked before it is used.
QString SessionMarkerPath(const QString& databasePath);
bool SessionMarkerExists(const QString& databasePath);
void SetSessionMarker(const QString& databasePath);
void ClearSessionMarker(const QString& databasePath);

// ---- Files this program closed cleanly ----
// At a clean close the data module remembers what identifies the file as it left it: SQLite's
// change counter (in the file's header), its size and its modification time, in a small file
// beside the session markers. A file that no longer matches (copied, restored, written by another
// program, cut or changed by a disk error), that has a journal beside it, or whose last session
// here did not end cleanly, is checked (SQLite's quick check) before it is used; a file as this
// program left it is not checked again, so a large set opens without reading it whole.
QString CleanCloseRecordPath(const QString& databasePath);
// Remembers the file as it is now; call it after the connection is closed.
void RememberCleanClose(const QString& databasePath);
// Whether the file must pass the quick check before it is used.
bool NeedsSoundnessCheck(const QString& databasePath);

enum class TSoundnessCheck {
  UnlessClosedCleanly,  // NeedsSoundnessCheck decides
  Always,               // a file no session of this program vouches for (a backup about to be restored)
};
// Checks a database file on a connection of its own (closed and removed again) before anything
// uses it: it must exist, open, be an account set whose goods table can be read, and pass the
// quick check as `check` says. Never creates or changes the file: a journal a crash left beside
// it is played back on a private copy of both (a ScratchFile in the data folder's Temp/), which is
// what is checked. On failure *reason says why in the words of the connect (DamagedReason for a
// damaged file) and the result is false.
bool CheckAccountSetFile(const QString& path, QString* reason,
                         TSoundnessCheck check = TSoundnessCheck::UnlessClosedCleanly,
                         const QString& connection = QStringLiteral("AccountSetCheck"));
// The same for a backup about to be used (restored, or taken as a set): always checked, and a
// damaged one is named as the backup (DamagedBackupReason), not as the set. A file that is used
// gets the full integrity check every backup passes before it is written (the quick check misses
// an index that no longer matches its table); the quick one is only for a look before a question
// whose answer leads to the full check of what is used.
enum class TBackupCheck { Whole, Quick };
bool CheckBackupFile(const QString& path, QString* reason, TBackupCheck check = TBackupCheck::Whole,
                     const QString& connection = QStringLiteral("BackupFileCheck"));
// For tests: runs with the path of that private copy once it and its journal are written, before
// the journal is played back. Returns the hook it replaces.
using CheckCopyHook = std::function<void(const QString& copy)>;
CheckCopyHook SetCheckCopyHook(CheckCopyHook hook);

// ---- Why a file was refused ----
// Each text follows "数据库无法连接!" on a line of its own.
inline constexpr const char* ConnectFailedText = "数据库无法连接!";
QString MissingFileReason(const QString& path);
QString LockedReason();
QString NotAccountSetReason(qint64 fileSize, const QStringList& missingTables);
// Names the problem and the folder the backups are in.
QString DamagedReason(const QString& problem);
// A backup that fails the check: it cannot be used, another one can.
QString DamagedBackupReason(const QString& problem);
// The first line of a refusal of a backup.
inline constexpr const char* BackupUnusableText = "该备份文件无法使用!";
// Why a backup (by hand, automatic or mailed) was not made of a damaged set: nothing was written, the
// backups there are untouched, and how to restore from one.
QString NotBackedUpReason(const QString& problem);
// How to get a set that cannot be opened back from a backup: the backup folder, 选择账套 in the
// sign-in dialog, or copying a backup over the file. Added to a failed connect's message when the
// file is missing, empty or no account set (a damaged one names the backup folder already).
QString RestoreHint(const QString& databasePath);
bool ReasonCallsForBackup(const QString& reason);
QString UpgradeFailedReason(int step, const QString& what, const QString& failure);
QString ReadOnlyUpgradeReason(int step, const QString& what);
// The notice for a read-only account set that opened: it can be looked at, nothing can be saved.
inline constexpr const char* ReadOnlyNotice = "账套文件是只读的,只能查看数据,不能保存任何修改。";
// The reason for a failure of SQLite with that code (busy, damaged, not a database, disk full,
// read-only), or the driver's text.
QString ReasonOfCode(int code, const QString& driverText);
