#include "core/base/ScratchFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/Common.h"
#include "core/base/DataPaths.h"
#include "core/base/Storage.h"

namespace {

const QRegularExpression& ScratchPattern() {
  static const QRegularExpression pattern(
      QStringLiteral("^\\.(.+)\\.([0-9a-f]{32})\\.(part|restoring|keeping|snapshot|copying|check)(-journal)?$"));
  return pattern;
}

// Scratch files of the mailed backup that a version before the records left in Temp/: its
// snapshot and the zip writer's temporary archive.
const QRegularExpression& EarlierTempPattern() {
  static const QRegularExpression pattern(
      QStringLiteral("^(\\.Varlo-[0-9a-f]{32}\\.snapshot|Varlo[0-9]{12}\\.zip\\.[0-9a-f]{12}\\.tmp.*)$"));
  return pattern;
}

QString RecordFolder() { return AppPath + QStringLiteral("Temp/Scratch/"); }

void RemoveWithJournal(const QString& path) {
  QFile::remove(path);
  QFile::remove(path + QStringLiteral("-journal"));
}

}  // namespace

ScratchFile::ScratchFile(const QString& target, const QString& kind) {
  const QFileInfo info(target);
  const QString id = QUuid::createUuid().toString(QUuid::Id128);
  path_ = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + id + QLatin1Char('.') + kind;
  // Remembered before the file exists: a kill in between leaves a record without a file.
  if (!AppPath.isEmpty() && MakePrivateFolder(RecordFolder())) {
    record_ = RecordFolder() + id;
    QFile record(record_);
    // Relative when inside the data folder: a copy of the folder settles its own files.
    if (record.open(QIODevice::WriteOnly) && MakeFilePrivate(record_)) record.write(StoredDataPath(path_).toUtf8());
  }
  if (!CreatePrivateFile(path_, &error_)) {
    if (!record_.isEmpty()) QFile::remove(record_);
    record_.clear();
    return;
  }
  ok_ = true;
}

ScratchFile::~ScratchFile() {
  if (ok_ && !kept_) RemoveWithJournal(path_);
  if (!record_.isEmpty()) QFile::remove(record_);
}

void ScratchFile::Keep() { kept_ = true; }

bool IsScratchFileName(const QString& path) { return ScratchPattern().match(QFileInfo(path).fileName()).hasMatch(); }

QString ScratchTarget(const QString& scratch) {
  const QFileInfo info(scratch);
  const QRegularExpressionMatch m = ScratchPattern().match(info.fileName());
  return m.hasMatch() ? info.absolutePath() + QLatin1Char('/') + m.captured(1) : QString();
}

bool SyncFile(const QString& path, QString* error) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + path;
    if (fd >= 0) ::close(fd);
    return false;
  }
  ::close(fd);
  return true;
}

bool SyncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool CopyIntoPrivateFile(const QString& from, const QString& to, QString* error, const std::function<void()>& started) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly)) {
    if (error) *error = source.errorString();
    return false;
  }
  const int fd = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || ::fchmod(fd, 0600) != 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + to;
    if (fd >= 0) ::close(fd);
    return false;
  }
  QFile target;
  if (!target.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    if (error) *error = target.errorString();
    return false;
  }
  constexpr qint64 Chunk = 1 << 16;
  bool first = true;
  while (!source.atEnd()) {
    const QByteArray part = source.read(Chunk);
    if (part.isEmpty() && source.error() != QFileDevice::NoError) {
      if (error) *error = source.errorString();
      return false;
    }
    if (target.write(part) != part.size()) {
      if (error) *error = target.errorString();
      return false;
    }
    if (first && started) {
      target.flush();
      started();
    }
    first = false;
  }
  if (!target.flush()) {
    if (error) *error = target.errorString();
    return false;
  }
  return true;
}

namespace {

// Gives a complete, synced scratch file the target's name (see SnapshotDatabaseAtomically).
bool PlaceScratchFile(ScratchFile& scratch, const QString& target, bool replace, QString* error) {
  if (replace) {
    if (!ReplaceFileAtomically(scratch.Path(), target, error)) return false;
  } else {
    // A second name for the complete file, refused when the name is taken; then the scratch name goes.
    if (::link(QFile::encodeName(scratch.Path()).constData(), QFile::encodeName(target).constData()) == 0) {
      ::unlink(QFile::encodeName(scratch.Path()).constData());
    } else if (errno == EEXIST || QFileInfo::exists(target)) {
      if (error) *error = QStringLiteral("file exists: ") + target;
      return false;
    } else if (!ReplaceFileAtomically(scratch.Path(), target, error)) {  // no hard links on this disk
      return false;
    }
  }
  scratch.Keep();
  SyncFolder(QFileInfo(target).absolutePath());
  return true;
}

}  // namespace

bool CopyFileAtomically(const QString& source, const QString& target, QString* error) {
  ScratchFile scratch(target, QStringLiteral("copying"));
  if (!scratch.Ok()) {
    if (error) *error = scratch.Error();
    return false;
  }
  return CopyIntoPrivateFile(source, scratch.Path(), error) && SyncFile(scratch.Path(), error) &&
         PlaceScratchFile(scratch, target, false, error);
}

bool SnapshotDatabaseAtomically(const QString& source, const QString& target, bool replace, QString* error,
                                bool* damaged) {
  if (damaged) *damaged = false;
  ScratchFile scratch(target, QStringLiteral("part"));
  if (!scratch.Ok()) {
    if (error) *error = scratch.Error();
    return false;
  }
  return SnapshotDatabase(source, scratch.Path(), error, damaged) && SyncFile(scratch.Path(), error) &&
         PlaceScratchFile(scratch, target, replace, error);
}

namespace {

// A restore's copy that outlived its run: in place of a set file that went missing when it passes
// the restore's own full check (the quick check misses an index that no longer matches its
// table), else removed. Returns the message for the user, if any.
QString SettleRestoreCopy(const QString& copy) {
  const QString target = ScratchTarget(copy);
  if (QFileInfo::exists(target)) {
    RemoveWithJournal(copy);
    return QStringLiteral("上次的数据恢复没有完成,账套文件保持恢复前的样子:\n%1").arg(QDir::toNativeSeparators(target));
  }
  static int serial = 0;
  const QString connection = QStringLiteral("StaleRestoreCopy%1").arg(++serial);
  QString problems;
  if (OpenDatabaseFile(connection, copy, false, &problems)) problems = IntegrityCheckDatabase(connection);
  RemoveConnection(connection);
  if (!problems.isEmpty()) {
    RemoveWithJournal(copy);
    return QString();
  }
  if (!ReplaceFileAtomically(copy, target, &problems)) return QString();
  SyncFolder(QFileInfo(target).absolutePath());
  return QStringLiteral("账套文件不存在:\n%1\n已用上次数据恢复留下的完整副本把它放回原处。").arg(QDir::toNativeSeparators(target));
}

void Settle(const QString& path, QStringList* messages) {
  if (!IsScratchFileName(path) || !QFileInfo::exists(path)) return;
  if (path.endsWith(QStringLiteral(".restoring"))) {
    const QString message = SettleRestoreCopy(path);
    if (!message.isEmpty()) messages->append(message);
    return;
  }
  RemoveWithJournal(path);
}

}  // namespace

QStringList RemoveStaleScratchFiles() {
  QStringList messages;
  if (AppPath.isEmpty()) return messages;
  // What killed runs remembered, wherever it lay.
  const QDir records(RecordFolder());
  for (const QString& name : records.entryList(QDir::Files | QDir::Hidden)) {
    QFile record(records.filePath(name));
    QString path;
    if (record.open(QIODevice::ReadOnly)) path = ResolvedDataPath(QString::fromUtf8(record.readAll()));
    record.close();
    // A record copied along with the folder from another data folder names that folder's files:
    // its own start settles them (they may belong to a program running there now).
    if (OtherDataFolderOf(path).isEmpty()) Settle(path, &messages);
    QFile::remove(records.filePath(name));
  }
  // And what a run before the records left in the data folder's own folders.
  for (const char* folder : {"Data", "Backup", "Temp"}) {
    const QDir dir(AppPath + QLatin1String(folder));
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
      const QString path = dir.filePath(name);
      if (name.endsWith(QStringLiteral("-journal"))) {
        const QString owner = path.chopped(8);
        if (IsScratchFileName(owner) && !QFileInfo::exists(owner)) QFile::remove(path);
        continue;
      }
      if (QByteArray(folder) == "Temp" && EarlierTempPattern().match(name).hasMatch()) {
        RemoveWithJournal(path);
        continue;
      }
      Settle(path, &messages);
    }
  }
  return messages;
}
