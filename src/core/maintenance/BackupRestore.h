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
// missing folder is created. A damaged set (the full integrity check) is never copied: Refused, with
// NotBackedUpReason. The current database file itself is refused.
TBackupResult BackupDatabaseTo(const QString& target);

// The automatic dated copy of the current set (TFm_Main::AutoBackupCopy): a snapshot into the
// folder (created when missing) under the first free name of the set's name + yyyyMMdd (then 1,
// 2, ...) + ".MDB", never over a file. A folder that cannot be made shows "文件自动备份目录有误,
// 请在选项窗口修改!"; a damaged set is not copied and the user is told why (NotBackedUpReason).
// A folder outside the data folder that does not exist is never created: the copy goes to
// BackupFolder() and a message names the folder and the copy.
// Returns the new backup's path, or empty when none was made.
QString AutoBackupDatabase(const QString& folder, const QDate& date);

// ---- Restore ----
enum class TRestoreOutcome {
  Refused,   // a check failed before anything changed, or the user answered No: the dialog stays open
  Failed,    // "数据恢复失败:" was shown; the database file is as it was before
  Restored,  // the backup is in place; "数据恢复完毕,请重新登录系统!" and where the former set is kept were shown
};
struct TRestoreResult {
  TRestoreOutcome outcome = TRestoreOutcome::Refused;
  QString setAside;  // where the former set is kept after a restore (in the backup folder)
  QString reason;
};

// "恢复(&R)": puts the backup in place of DBPath. Before anything changes the file must exist, be
// an account set that opens and passes the quick check (CheckBackupFile), not be the current file;
// the user must answer Yes to "将用 <backup's date> 的备份覆盖当前账套 <set>, 是否继续?" (default
// No); and the set's exclusive lock must be had. Then the backup (with a journal a crash left
// beside it) is copied beside DBPath, its journal played back and the copy checked (tables and the
// full integrity check a backup passes) and written to the disk: a damaged backup is refused with
// nothing changed. The current set is copied into the backup folder as KeptSetName(...) and
// written to the disk; only then does the main connection close and the checked copy replace
// DBPath in one rename. A kill at any moment leaves DBPath whole (the former set or the restored
// one); a failure leaves it as it was. The main connection stays closed after Failed and
// Restored: the caller logs out and connects again.
TRestoreResult RestoreDatabaseFrom(const QString& backupFile);

// The question asked before a restore.
QString RestoreQuestion(const QString& backupFile, const QString& accountCoverName);
// Where a restore keeps the set it replaces: the backup folder, the set's name, the day as
// yyyyMMdd and "恢复前" (then 1, 2, ... when taken), ".MDB".
QString KeptSetName(const QString& accountCoverName, const QDate& day);

// Replaces the copies of a restore (tests); an empty function restores the plain copy. Returns the old.
using RestoreFileCopier = std::function<bool(const QString& from, const QString& to, QString* error)>;
RestoreFileCopier SetRestoreFileCopier(RestoreFileCopier copier);

// The steps of a restore, for tests that stop a run in the middle (a kill at each step).
enum class TRestoreStep {
  Confirmed,        // checks passed, the user said Yes, the lock is held
  CopyingBackup,    // part of the backup is in its copy
  BackupChecked,    // the copy is checked and on the disk
  KeepingCurrent,   // part of the current set is in its kept copy
  CurrentKept,      // the kept copy has its name in the backup folder
  Disconnected,     // the main connection is closed
  Replaced,         // the copy has DBPath's name
};
using RestoreStepHook = std::function<void(TRestoreStep step)>;
RestoreStepHook SetRestoreStepHook(RestoreStepHook hook);
