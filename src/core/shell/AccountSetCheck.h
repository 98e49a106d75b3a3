#pragma once
// What the data module checks before it writes anything into a file it is asked to open: that the
// file is an account set (the tables of the template, which no upgrade step creates, are there),
// that it is sound when the last session on it did not end cleanly, and the texts that tell the
// user why a file was refused.

#include <QString>
#include <QStringList>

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

// ---- Why a file was refused ----
// Each text follows "数据库无法连接!" on a line of its own.
inline constexpr const char* ConnectFailedText = "数据库无法连接!";
QString MissingFileReason(const QString& path);
QString LockedReason();
QString NotAccountSetReason(qint64 fileSize, const QStringList& missingTables);
// Names the problem and the folder the backups are in.
QString DamagedReason(const QString& problem);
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
