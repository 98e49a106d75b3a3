#include "core/maintenance/BackupRestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUuid>
#include <sys/stat.h>

#include "core/base/Common.h"
#include "core/base/MessageService.h"
#include "core/base/SetLock.h"
#include "core/base/Storage.h"
#include "core/base/WaitCursor.h"
#include "core/shell/AccountCover.h"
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

// A name beside the target that no file has, for writing the copy before it takes the target's
// place; hidden, and not ending in ".MDB", so that no list offers a half-written file.
QString TemporaryNameBeside(const QString& target, const char* suffix) {
  const QFileInfo info(target);
  return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
         QUuid::createUuid().toString(QUuid::Id128) + QLatin1String(suffix);
}

// SQLite's quick check of a database file, read on a connection of its own: empty when the file is
// sound, else the problems it names (or why it could not be checked).
QString QuickCheckFile(const QString& path) {
  static int serial = 0;
  const QString connection = QStringLiteral("BackupCheck%1").arg(++serial);
  QString problems;
  if (OpenDatabaseFile(connection, path, true, &problems)) problems = QuickCheckDatabase(connection);
  RemoveConnection(connection);
  return problems;
}

RestoreFileCopier& CurrentCopier() {
  static RestoreFileCopier copier;
  return copier;
}

bool CopyFile(const QString& from, const QString& to, QString* error) {
  if (CurrentCopier()) return CurrentCopier()(from, to, error);
  QFile source(from);
  if (source.copy(to)) return true;
  if (error) *error = source.errorString();
  return false;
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
  if (!QDir().mkpath(folder)) return fail(QStringLiteral("无法创建文件夹:") + folder);

  QString problems;
  {
    WaitCursor wait;
    problems = QuickCheckFile(DBPath);
  }
  if (!problems.isEmpty() &&
      !Confirm(QStringLiteral("当前数据库未通过完整性检查:\n%1\n备份中可能缺少数据,是否仍要备份?").arg(problems)))
    return {TBackupOutcome::Declined, problems};

  // The copy is complete before it takes the old backup's place.
  const QString temp = TemporaryNameBeside(path, ".part");
  QString error;
  {
    WaitCursor wait;
    // Checked above, and the user wants even a damaged set copied.
    if (!SnapshotDatabase(DBPath, temp, &error, false)) return fail(error);
    if (!ReplaceFileAtomically(temp, path, &error)) {
      QFile::remove(temp);
      return fail(error);
    }
  }
  ShowInfo(QStringLiteral("文件备份成功!"));
  return {TBackupOutcome::Done, QString()};
}

// ---- Restore ----

RestoreFileCopier SetRestoreFileCopier(RestoreFileCopier copier) {
  RestoreFileCopier previous = CurrentCopier();
  CurrentCopier() = std::move(copier);
  return previous;
}

QString FreeSetAsideName() {
  const int start = static_cast<int>(QRandomGenerator::global()->bounded(1000u));
  for (int i = 0; i < 1000; ++i) {
    const QString name = AppPath + QStringLiteral("Varlo%1.MDB").arg((start + i) % 1000);
    if (!QFileInfo::exists(name)) return name;
  }
  return QString();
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
  // Shows "该数据库无法正确连接!" itself.
  if (!DM_Main->TestConnect(file)) return refuse(QString(), false);

  // While the lock is held no other program is in the middle of reading or writing the file.
  ExclusiveSetLock lock;
  QString reason;
  if (!lock.Acquire(DBPath, &reason)) return refuse(reason, false);

  const QString database = QFileInfo(DBPath).absoluteFilePath();
  QString setAside;
  const auto fail = [&](const QString& why) {
    ShowError(QStringLiteral("数据恢复失败:") + why);
    return TRestoreResult{TRestoreOutcome::Failed, setAside, why};
  };

  // 1. The backup is copied beside the database; the database is untouched until it is complete.
  const QString copy = TemporaryNameBeside(database, ".restoring");
  QString error;
  {
    WaitCursor wait;
    if (!CopyFile(file, copy, &error)) {
      QFile::remove(copy);
      return fail(QStringLiteral("无法复制备份文件:") + error);
    }
  }
  MakeFilePrivate(copy);
  setAside = FreeSetAsideName();
  if (setAside.isEmpty()) {
    QFile::remove(copy);
    return fail(QStringLiteral("没有可用的文件名来保存原数据库文件:") + AppPath + QStringLiteral("Varlo*.MDB"));
  }

  // 2. The connection closes, the database moves aside, the copy takes its name.
  DM_Main->Disconnect();
  if (!ReplaceFileAtomically(database, setAside, &error)) {
    QFile::remove(copy);
    const QString why = QStringLiteral("无法移走原数据库文件:") + error;
    setAside.clear();
    return fail(why);
  }
  if (!ReplaceFileAtomically(copy, database, &error)) {
    QString back;
    const bool putBack = ReplaceFileAtomically(setAside, database, &back);
    QFile::remove(copy);
    QString why = QStringLiteral("无法用备份文件替换数据库文件:") + error;
    if (putBack) {
      setAside.clear();
    } else {
      why += QStringLiteral("\n原数据库文件在:") + setAside;
    }
    return fail(why);
  }
  lock.Release();
  ShowInfo(QStringLiteral("数据恢复完毕,请重新登录系统!"));
  return {TRestoreOutcome::Restored, setAside, QString()};
}
