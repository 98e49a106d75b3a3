#pragma once
// Backup and restore of the current account set without a window: the backup file proposed and
// listed, a backup made as a snapshot that replaces an old backup only when complete, and a
// restore that never leaves a half-replaced database. Both tell the user through the message
// service and give the outcome to the dialog.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

// ---- Backup files ----
// AppPath + "Backup": the folder the restore lists and the backup proposes.
QString BackupFolder();
// AppPath + "Backup/" + the account set's name + the day as yyyyMMdd + ".MDB".
QString ProposedBackupFile(const QString& accountCoverName, const QDate& day);
// Whether the file name ends in ".MDB", in any case.
bool IsBackupFileName(const QString& path);
// Full paths of the files of the folder whose name ends in ".MDB" in any case, by name.
QStringList ListBackupFiles(const QString& folder);
// Whether two paths name one file (the same file through another path or a link included).
bool IsSameFile(const QString& a, const QString& b);

// ---- Backup ----
enum class TBackupOutcome {
  Done,      // the backup is in place; "文件备份成功!" was shown
  Declined,  // the user answered No; nothing was written
  Refused,   // the target cannot be used; the reason was shown, nothing was written
  Failed,    // the copy failed; "数据库备份失败:" and the reason were shown, an old backup is untouched
};
struct TBackupResult {
  TBackupOutcome outcome = TBackupOutcome::Refused;
  QString reason;  // why it was refused or failed
};

// "确定(&O)" of the backup: backs the current database (DBPath) up to the file. An existing file
// is replaced only after "文件名为"<name>"的备份文件已经存在,是否覆盖?" was answered Yes, and only when
// the new copy is complete (written under a temporary name beside it, then renamed over it). A
// missing folder is created. A set that fails the quick check is copied only when the user still
// wants it. The current database file itself is refused.
TBackupResult BackupDatabaseTo(const QString& target);

// ---- Restore ----
enum class TRestoreOutcome {
  Refused,   // a check failed before anything changed: the dialog stays open
  Failed,    // "数据恢复失败:" was shown; the database file is as it was before
  Restored,  // the backup is in place; "数据恢复完毕,请重新登录系统!" was shown
};
struct TRestoreResult {
  TRestoreOutcome outcome = TRestoreOutcome::Refused;
  QString setAside;  // where the former database file lies after a restore
  QString reason;
};

// "恢复(&R)": puts the backup in place of DBPath. Before anything changes the file must exist, be
// an account set that opens (TestConnect), not be the current file, and the set's exclusive lock
// must be had. Then the backup is copied beside DBPath under a temporary name, the main connection
// closes, DBPath moves aside to AppPath + "Varlo" + n + ".MDB" (n below 1000, not taken) and the
// copy takes its name. Any failure puts the former file back. The main connection stays closed
// after Failed and Restored: the caller logs out and connects again.
TRestoreResult RestoreDatabaseFrom(const QString& backupFile);

// The set-aside name for a restore: AppPath + "Varlo" + n + ".MDB" for the first n from a random
// start (below 1000) that no file has; empty when all thousand are taken.
QString FreeSetAsideName();

// Replaces the copy of the backup (tests); an empty function restores QFile::copy. Returns the old.
using RestoreFileCopier = std::function<bool(const QString& from, const QString& to, QString* error)>;
RestoreFileCopier SetRestoreFileCopier(RestoreFileCopier copier);
