/*
 * Installs a downloaded update. WriteUpdateManifest records lines of SHA-256 hash and file name in
 * the download folder, and ReadUpdateManifest parses them back. RunUpdateInstall waits for the
 * program's single-instance lock, copies each listed file into the target folder only when its
 * bytes hash to the listed value, and then starts the program again. Each problem goes into the
 * returned result and is also appended, with a timestamp, to a log file in the download folder.
 * Files are replaced one by one through QSaveFile, so one failure does not stop the others.
 */
#include "platform/update/UpdateInstall.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

#include "platform/SingleInstance.h"

bool IsPlainUpdateFileName(const QString& name) {
  // Only a bare file name passes: no separators, no ".", "..", padding or control characters. The
  // manifest and log names are refused in any case, so an entry cannot overwrite them.
  if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) return false;
  if (name.trimmed() != name) return false;
  for (const QChar c : name)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) return false;
  for (const char* reserved : {UpdateManifestName, UpdateLogName})
    if (name.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0) return false;
  return true;
}

bool IsSha256Hex(const QString& text) {
  if (text.size() != 64) return false;
  // Takes 64 hex characters of either case; the callers lower-case the hash afterwards.
  for (const QChar c : text)
    if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))) return false;
  return true;
}

QByteArray FileSha256Hex(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return {};
  // toHex gives lowercase hex. An open or read failure gives an empty array, which never equals a
  // real hash.
  return hash.result().toHex();
}

// ---- Manifest ----

bool WriteUpdateManifest(const QString& folder, const QList<UpdateManifestEntry>& entries, QString* error) {
  QByteArray text;
  for (const UpdateManifestEntry& entry : entries)
    text += entry.sha256.toLower() + "  " + entry.fileName.toUtf8() + '\n';
  QSaveFile file(QDir(folder).filePath(QLatin1String(UpdateManifestName)));
  // Private like every file of the data folder; the rename keeps the mode.
  if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
      file.write(text) != text.size() || !file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

bool ReadUpdateManifest(const QString& folder, QList<UpdateManifestEntry>* entries, QStringList* badLines) {
  QFile file(QDir(folder).filePath(QLatin1String(UpdateManifestName)));
  // Returns false only when the file cannot be opened, and then entries is not touched. Lines that
  // do not parse are reported and skipped, not treated as an error.
  if (!file.open(QIODevice::ReadOnly)) return false;
  entries->clear();
  for (const QByteArray& raw : file.readAll().split('\n')) {
    // Splitting after the final newline leaves an empty piece, which is skipped here.
    if (raw.isEmpty()) continue;
    const QString line = QString::fromUtf8(raw);
    const QString hash = line.left(64);
    // 64 hash characters plus two spaces plus a name of at least one character is 67; a line of 64
    // hex digits, "  " and "app" gives the name "app".
    if (line.size() < 67 || !IsSha256Hex(hash) || line.mid(64, 2) != QStringLiteral("  ")) {
      if (badLines) *badLines << line;
      continue;
    }
    entries->append({line.mid(66), hash.toLower().toLatin1()});
  }
  return true;
}

// ---- The updater's run ----

namespace {

class UpdateLog {
 public:
  UpdateLog(const QString& folder, QStringList* problems) : folder_(folder), problems_(problems) {}
  // The text always reaches the problem list, even when the log file cannot be opened. The file is
  // opened again for every entry and stamped with local time.
  void Add(const QString& text) {
    *problems_ << text;
    QFile file(QDir(folder_).filePath(QLatin1String(UpdateLogName)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write((QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + text + QLatin1Char('\n')).toUtf8());
  }

 private:
  QString folder_;
  QStringList* problems_;
};

// Copies source over target through a temporary file beside the target, checking the bytes on the
// way; the old file keeps its mode. On any failure the target stays as it was.
bool InstallOneFile(const QString& source, const QString& target, const QByteArray& sha256, QString* reason) {
  QFile in(source);
  if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly)) {
    *reason = QStringLiteral("无法读取下载的文件");
    return false;
  }
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) {
    *reason = out.errorString();
    return false;
  }
  QCryptographicHash hash(QCryptographicHash::Sha256);
  QByteArray buffer;
  // Copies in 64 KiB (65536-byte) reads and hashes exactly the bytes it writes, so the check
  // covers what would be committed.
  while (!(buffer = in.read(1 << 16)).isEmpty()) {
    hash.addData(buffer);
    if (out.write(buffer) != buffer.size()) {
      *reason = out.errorString();
      out.cancelWriting();
      return false;
    }
  }
  if (in.error() != QFileDevice::NoError) {
    *reason = in.errorString();
    out.cancelWriting();
    return false;
  }
  // The expected hash must be lowercase hex, as ReadUpdateManifest supplies, because toHex gives
  // lowercase. cancelWriting discards the temporary file, so the old target stays in place.
  if (hash.result().toHex() != sha256) {
    *reason = QStringLiteral("校验值不符");
    out.cancelWriting();
    return false;
  }
  if (!out.commit()) {
    *reason = out.errorString();
    return false;
  }
  return true;
}

}  // namespace

UpdateInstallResult RunUpdateInstall(const UpdateInstallJob& job) {
  UpdateInstallResult result;
  UpdateLog log(job.sourceFolder, &result.problems);

  // The program holds its single-instance lock until it has ended; holding it here also keeps a
  // new start out while the files are replaced.
  {
    // The lock lives only within this block, which ends before the program is started.
    SingleInstance lock(job.lockFile.isEmpty() ? SingleInstance::DefaultLockFile() : job.lockFile);
    int waited = 0;
    QString lockProblem;
    while (!lock.TryAcquire()) {
      // The lock cannot be taken yet no other process holds it, so waiting would not help; the run
      // carries on and records the problem.
      if (!lock.HeldByAnother()) {
        lockProblem = QStringLiteral("无法检查程序是否已退出(锁文件不可用:%1),仍继续升级").arg(lock.ErrorString());
        result.programEnded = false;
        break;
      }
      if (waited >= job.maxWaitMs) {
        lockProblem = QStringLiteral("程序未在%1秒内退出,仍继续升级").arg(job.maxWaitMs / 1000);
        result.programEnded = false;
        break;
      }
      // A poll step of at least 1 ms keeps waited advancing even when pollMs is 0. With maxWaitMs
      // 10000 and pollMs 250, the loop gives up after 40 sleeps.
      const int step = qMax(1, job.pollMs);
      if (job.sleep) job.sleep(step);
      else QThread::msleep(static_cast<unsigned long>(step));
      waited += step;
    }

    const QDir source(job.sourceFolder);
    // The log file lives in the source folder, so when that folder is missing nothing is copied or
    // logged, not even the lock problem.
    if (!job.sourceFolder.isEmpty() && source.exists()) {
      if (!lockProblem.isEmpty()) log.Add(lockProblem);
      QList<UpdateManifestEntry> entries;
      QStringList badLines;
      // A missing manifest leaves entries empty, so the loop below copies nothing.
      if (!ReadUpdateManifest(job.sourceFolder, &entries, &badLines)) log.Add(QStringLiteral("没有升级清单,未复制任何文件"));
      for (const QString& line : badLines) log.Add(QStringLiteral("升级清单中的行无法识别: ") + line);
      const QDir target(job.targetFolder);
      for (const UpdateManifestEntry& entry : entries) {
        if (!IsPlainUpdateFileName(entry.fileName)) {
          log.Add(QStringLiteral("文件名不安全,已跳过: ") + entry.fileName);
          continue;
        }
        QString reason;
        // Each file succeeds or fails on its own. Failures are logged, and only the names that
        // were committed go into installed.
        if (InstallOneFile(source.filePath(entry.fileName), target.filePath(entry.fileName), entry.sha256, &reason))
          result.installed << entry.fileName;
        else
          log.Add(QStringLiteral("未能更新 %1: %2").arg(entry.fileName, reason));
      }
    }
  }

  // The program is started whether or not any file was installed; startProgram lets a caller
  // replace QProcess::startDetached.
  if (!job.program.isEmpty()) {
    result.programStarted = job.startProgram ? job.startProgram(job.program)
                                             : QProcess::startDetached(job.program, {});
    if (!result.programStarted) log.Add(QStringLiteral("无法启动程序: ") + job.program);
  }
  return result;
}
