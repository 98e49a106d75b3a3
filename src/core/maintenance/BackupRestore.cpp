#include "core/maintenance/BackupRestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/base/DataPaths.h"
#include "core/base/MessageService.h"
#include "core/base/ScratchFiles.h"
#include "core/base/SetLock.h"
#include "core/base/Storage.h"
#include "core/base/WaitCursor.h"
#include "core/shell/AccountCover.h"
#include "core/shell/AccountSetCheck.h"
#include "core/shell/DataModule.h"

// ---- Backup files ----

QString BackupFolder() { return AppPath + QStringLiteral("Backup"); }

QString ProposedBackupFile(const QString& accountCoverName, const QDate& day) {
  return BackupFolder() + QLatin1Char('/') + SafeFileNamePart(accountCoverName) +
         day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".MDB");
}

bool IsBackupFileName(const QString& path) {
  return path.endsWith(QStringLiteral(".MDB"), Qt::CaseInsensitive);
}

QStringList ListBackupFiles(const QString& folder) {
  QStringList files;
  const QDir dir(folder);
  for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
    if (IsBackupFileName(info.fileName())) files << dir.absolutePath() + QLatin1Char('/') + info.fileName();
  }
  return files;
}

bool IsSameFile(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  struct stat sa {};
  struct stat sb {};
  if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  // One of them does not exist yet: compare where they would be.
  const auto where = [](const QString& path) {
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
  };
  return where(a) == where(b);
}

namespace {

RestoreFileCopier& CurrentCopier() {
  static RestoreFileCopier copier;
  return copier;
}

RestoreStepHook& CurrentStepHook() {
  static RestoreStepHook hook;
  return hook;
}

void Step(TRestoreStep step) {
  if (CurrentStepHook()) CurrentStepHook()(step);
}

// Copies the bytes of a file into another, private to the user before its first byte (a test
// may stand in for it). `started` runs once the first part is written.
bool CopyFileBytes(const QString& from, const QString& to, QString* error, const std::function<void()>& started = {}) {
  if (CurrentCopier()) return CurrentCopier()(from, to, error);
  return CopyIntoPrivateFile(from, to, error, started);
}

// A copy of the backup that is checked as it would be opened: with the journal a crash left beside
// it played back, the template's tables there, and sound by the same full check a backup passes
// before it is written (the quick check misses an index that no longer matches its table). Empty
// when it is, else why not.
QString CheckRestoreCopy(const QString& copy) {
  static int serial = 0;
  const QString connection = QStringLiteral("RestoreCheck%1").arg(++serial);
  QString problems;
  int code = 0;
  if (OpenDatabaseFile(connection, copy, false, &problems, &code)) {
    try {
      const QStringList missing = MissingBaseTables(connection);
      if (!missing.isEmpty())
        problems = NotAccountSetReason(QFileInfo(copy).size(), missing);
      else if (const QString damaged = IntegrityCheckDatabase(connection); !damaged.isEmpty())
        problems = DamagedBackupReason(damaged);
    } catch (const DbError& e) {
      problems = e.Code() == SqliteCorrupt ? DamagedBackupReason(e.DriverText()) : ReasonOfCode(e.Code(), e.DriverText());
    }
  } else {
    problems = code == SqliteCorrupt ? DamagedBackupReason(problems) : ReasonOfCode(code, problems);
  }
  RemoveConnection(connection);
  return problems;
}

}  // namespace

// ---- Backup ----

TBackupResult BackupDatabaseTo(const QString& typed) {
  const auto refuse = [](const QString& reason) {
    ShowWarning(reason);
    return TBackupResult{TBackupOutcome::Refused, reason};
  };
  const auto fail = [](const QString& reason) {
    ShowError(QStringLiteral("数据库备份失败:") + reason);
    return TBackupResult{TBackupOutcome::Failed, reason};
  };
  const QString target = QDir::fromNativeSeparators(typed.trimmed());
  if (target.isEmpty()) return refuse(QStringLiteral("请输入备份文件名!"));
  const QFileInfo info(target);
  const QString path = info.absoluteFilePath();
  // Copying onto the open file would replace the database under its own connection.
  if (IsSameFile(path, DBPath)) return refuse(QStringLiteral("不能备份到当前数据库文件!"));
  if (info.exists() && !info.isFile()) return refuse(QStringLiteral("备份文件名不能是文件夹!"));
  if (info.exists() &&
      !Confirm(QStringLiteral("文件名为\"%1\"的备份文件已经存在,是否覆盖?").arg(info.fileName())))
    return {TBackupOutcome::Declined, QString()};
  if (!QFileInfo(DBPath).isFile()) return fail(QStringLiteral("数据库文件不存在:") + DBPath);
  const QString folder = info.absolutePath();
  if (!MakePrivateFolder(folder)) return fail(QStringLiteral("无法创建文件夹:") + folder);

  // The copy is complete and on the disk before it takes the old backup's place. A damaged set is
  // never copied: the backup it would replace may be the only sound one.
  QString error;
  bool damaged = false;
  {
    WaitCursor wait;
    if (!SnapshotDatabaseAtomically(DBPath, path, true, &error, &damaged)) {
      if (!damaged) return fail(error);
      ShowError(QStringLiteral("数据库备份失败:") + NotBackedUpReason(error));
      return {TBackupOutcome::Refused, error};
    }
  }
  ShowInfo(QStringLiteral("文件备份成功!"));
  return {TBackupOutcome::Done, QString()};
}

QString AutoBackupDatabase(const QString& chosen, const QDate& date) {
  // A folder outside the data folder that is not there (a moved data folder's, a disk not plugged
  // in) is never made out there: the copy goes to this data folder's Backup/ and the user is told.
  QString folder = chosen;
  const bool gone = !folder.isEmpty() && !AppPath.isEmpty() && !IsInsideDataFolder(folder) && !QFileInfo(folder).isDir();
  if (gone) folder = BackupFolder() + QLatin1Char('/');
  if (folder.isEmpty() || !MakePrivateFolder(folder)) {
    ShowInfo(QStringLiteral("文件自动备份目录有误,请在选项窗口修改!"));
    return QString();
  }
  if (!QFileInfo(DBPath).isFile()) return QString();
  const QString target = FirstFreeFileName(folder, SafeFileNamePart(AccountCoverName),
                                           date.toString(QStringLiteral("yyyyMMdd")), QStringLiteral(".MDB"));
  QString error;
  bool damaged = false;
  // Complete and on the disk before it has the dated name: a killed copy leaves no half backup.
  if (!SnapshotDatabaseAtomically(DBPath, target, false, &error, &damaged)) {
    ShowError(QStringLiteral("自动备份失败:") + (damaged ? NotBackedUpReason(error) : error));
    return QString();
  }
  if (gone)
    ShowInfo(QStringLiteral("文件自动备份目录不存在:\n%1\n本次自动备份保存在:\n%2\n请在选项窗口修改自动备份目录。")
                 .arg(QDir::toNativeSeparators(chosen), QDir::toNativeSeparators(target)));
  return target;
}

// ---- Restore ----

RestoreFileCopier SetRestoreFileCopier(RestoreFileCopier copier) {
  RestoreFileCopier previous = CurrentCopier();
  CurrentCopier() = std::move(copier);
  return previous;
}

RestoreStepHook SetRestoreStepHook(RestoreStepHook hook) {
  RestoreStepHook previous = CurrentStepHook();
  CurrentStepHook() = std::move(hook);
  return previous;
}

QString RestoreQuestion(const QString& backupFile, const QString& accountCoverName) {
  const QString date = QFileInfo(backupFile).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  return QStringLiteral("将用 %1 的备份覆盖当前账套 %2, 是否继续?\n备份文件:%3")
      .arg(date, accountCoverName, QDir::toNativeSeparators(backupFile));
}

QString KeptSetName(const QString& accountCoverName, const QDate& day) {
  return FirstFreeFileName(BackupFolder(), SafeFileNamePart(accountCoverName),
                           day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("恢复前"), QStringLiteral(".MDB"));
}

TRestoreResult RestoreDatabaseFrom(const QString& typed) {
  const auto refuse = [](const QString& reason, bool information) {
    if (!reason.isEmpty()) information ? ShowInfo(reason) : ShowWarning(reason);
    return TRestoreResult{TRestoreOutcome::Refused, QString(), reason};
  };
  const QString file = QDir::fromNativeSeparators(typed.trimmed());
  if (file.isEmpty()) return refuse(QStringLiteral("请选择备份文件!"), true);
  if (!QFileInfo(file).isFile()) return refuse(QStringLiteral("您输入的备份文件不存在,请重新选择!"), true);
  if (IsSameFile(file, DBPath)) return refuse(QStringLiteral("不能用当前数据库文件恢复!"), false);
  if (!DM_Main) return refuse(QStringLiteral("数据库未连接!"), false);
  if (TransactionGuard::Active()) return refuse(QStringLiteral("请先结束正在进行的操作!"), false);
  // A damaged backup is named as the backup: the set itself is not touched. A look before the
  // question: the copy that takes the set's place gets the whole check below (on a large set each
  // whole check takes seconds).
  if (QString problems; !CheckBackupFile(file, &problems, TBackupCheck::Quick))
    return refuse(QString::fromUtf8(BackupUnusableText) + QLatin1Char('\n') + problems, false);
  if (!ConfirmDefaultNo(RestoreQuestion(file, AccountCoverName))) return refuse(QString(), false);

  // While the lock is held no other program is in the middle of reading or writing the file.
  ExclusiveSetLock lock;
  QString reason;
  if (!lock.Acquire(DBPath, &reason)) return refuse(reason, false);
  Step(TRestoreStep::Confirmed);

  const QString database = QFileInfo(DBPath).absoluteFilePath();
  const auto fail = [](const QString& why) {
    ShowError(QStringLiteral("数据恢复失败:") + why);
    return TRestoreResult{TRestoreOutcome::Failed, QString(), why};
  };
  WaitCursor wait;

  // 1. The backup, with a crash's journal beside it, is copied beside the database, played back
  //    and checked there; the database is untouched until the copy is sound and on the disk.
  ScratchFile copy(database, QStringLiteral("restoring"));
  if (!copy.Ok()) return fail(QStringLiteral("无法复制备份文件:") + copy.Error());
  QString error;
  if (!CopyFileBytes(file, copy.Path(), &error, [] { Step(TRestoreStep::CopyingBackup); }))
    return fail(QStringLiteral("无法复制备份文件:") + error);
  const QString journal = file + QStringLiteral("-journal");
  if (QFileInfo(journal).size() > 0 && !CopyFileBytes(journal, copy.Path() + QStringLiteral("-journal"), &error))
    return fail(QStringLiteral("无法复制备份文件:") + error);
  if (const QString problems = CheckRestoreCopy(copy.Path()); !problems.isEmpty())
    return refuse(QString::fromUtf8(BackupUnusableText) + QLatin1Char('\n') + problems, false);
  if (!SyncFile(copy.Path(), &error)) return fail(QStringLiteral("无法复制备份文件:") + error);
  Step(TRestoreStep::BackupChecked);

  // 2. The current set is kept in the backup folder, whole and on the disk, under a dated name.
  if (!MakePrivateFolder(BackupFolder())) return fail(QStringLiteral("无法创建文件夹:") + BackupFolder());
  const QString kept = KeptSetName(AccountCoverName, Clock::Today());
  {
    ScratchFile keeping(kept, QStringLiteral("keeping"));
    if (!keeping.Ok()) return fail(QStringLiteral("无法保存原账套:") + keeping.Error());
    if (!CopyFileBytes(database, keeping.Path(), &error, [] { Step(TRestoreStep::KeepingCurrent); }) ||
        !SyncFile(keeping.Path(), &error) || !ReplaceFileAtomically(keeping.Path(), kept, &error))
      return fail(QStringLiteral("无法保存原账套:") + error);
    keeping.Keep();
    SyncFolder(BackupFolder());
  }
  Step(TRestoreStep::CurrentKept);

  // 3. The connection closes and the checked copy takes the database's name in one rename.
  DM_Main->Disconnect();
  Step(TRestoreStep::Disconnected);
  if (!ReplaceFileAtomically(copy.Path(), database, &error)) {
    QFile::remove(kept);
    return fail(QStringLiteral("无法用备份文件替换数据库文件:") + error);
  }
  copy.Keep();
  SyncFolder(QFileInfo(database).absolutePath());
  Step(TRestoreStep::Replaced);
  lock.Release();
  ShowInfo(QStringLiteral("数据恢复完毕,请重新登录系统!\n恢复前的账套已保存为:\n") + QDir::toNativeSeparators(kept));
  return {TRestoreOutcome::Restored, kept, QString()};
}
