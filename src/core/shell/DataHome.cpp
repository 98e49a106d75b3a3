#include "core/shell/DataHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <unistd.h>

#include "core/base/Common.h"
#include "core/base/ScratchFiles.h"
#include "core/base/Storage.h"
#include "core/shell/AccountCover.h"
#include "platform/DataFolder.h"

namespace {

const QString ListFile = QStringLiteral("AccountCover.DB");
const QString IniFile = QStringLiteral("Varlo.ini");
// Folders of an earlier start that hold company data; Temp/ and Update/ are scratch.
const QStringList DataFolders{QStringLiteral("Data"), QStringLiteral("Cfg"), QStringLiteral("Backup")};

QString Clean(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

// The legacy single database beside the program, any case of the extension.
QString LegacyDatabaseName(const QDir& dir) {
  for (const QString& entry : dir.entryList(QDir::Files)) {
    const QFileInfo info(entry);
    if (info.completeBaseName() == QStringLiteral("Varlo") &&
        info.suffix().compare(QStringLiteral("mdb"), Qt::CaseInsensitive) == 0)
      return entry;
  }
  return QString();
}

bool SameContent(const QString& a, const QString& b) {
  QFile x(a);
  QFile y(b);
  if (x.size() != y.size() || !x.open(QIODevice::ReadOnly) || !y.open(QIODevice::ReadOnly)) return false;
  while (!x.atEnd()) {
    constexpr qint64 Chunk = 1 << 20;
    if (x.read(Chunk) != y.read(Chunk)) return false;
  }
  return true;
}

bool HasEarlierData(const QDir& program) {
  if (program.exists(ListFile) || program.exists(IniFile) || !LegacyDatabaseName(program).isEmpty()) return true;
  return QFileInfo(program.filePath(QStringLiteral("Data"))).isDir();
}

class Copier {
 public:
  Copier(QString from, QString to) : from_(std::move(from)), to_(std::move(to)) {}

  // Copies one file under the same relative name unless something is there already. The copy
  // is made under a scratch name and renamed, so a file in place is always whole.
  bool CopyFile(const QString& relative) {
    const QString source = from_ + QLatin1Char('/') + relative;
    const QString target = to_ + QLatin1Char('/') + relative;
    if (QFileInfo::exists(target)) {
      // A copy finished by an interrupted earlier run counts as copied; anything else is left alone.
      if (SameContent(source, target)) copiedFiles_.insert(relative);
      return true;
    }
    if (!MakePrivateFolder(QFileInfo(target).absolutePath())) return Fail(target, QStringLiteral("无法创建文件夹"));
    const QString part = target + QStringLiteral(".copying");
    QFile::remove(part);
    // Private from the first byte: the sets and their backups are among the files.
    QString error;
    if (!CopyIntoPrivateFile(source, part, &error)) {
      QFile::remove(part);
      return Fail(source, error);
    }
    if (!QFile::rename(part, target)) {
      QFile::remove(part);
      return Fail(target, QStringLiteral("无法改名"));
    }
    ++copied_;
    copiedFiles_.insert(relative);
    return true;
  }

  bool CopyFolder(const QString& relative) {
    const QString root = from_ + QLatin1Char('/') + relative;
    if (!QFileInfo(root).isDir()) return true;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      if (!CopyFile(QDir(from_).relativeFilePath(it.filePath()))) return false;
    }
    return true;
  }

  int Copied() const { return copied_; }
  bool WasCopied(const QString& relative) const { return copiedFiles_.contains(relative); }
  void CountOne() { ++copied_; }
  const QString& Error() const { return error_; }

  bool Fail(const QString& file, const QString& reason) {
    error_ = file + QStringLiteral(": ") + reason;
    return false;
  }

 private:
  QString from_;
  QString to_;
  int copied_ = 0;
  QSet<QString> copiedFiles_;
  QString error_;
};

// The earlier list, its rows pointed at the copies; an unreadable list is copied as it is (the
// start then sets it aside and says so).
bool CopyList(Copier& copier, const QString& program, const QString& home) {
  AccountCoverList list;
  if (!list.LoadFromFile(program + QLatin1Char('/') + ListFile)) return copier.CopyFile(ListFile);
  for (int i = 0; i < list.Count(); ++i) {
    AccountCoverRow& row = list.Row(i);
    if (row.FilePath.isEmpty()) continue;
    const QString path = Clean(row.FilePath);
    // A set kept elsewhere stays there; one that was not copied keeps its old place.
    if (!path.startsWith(program + QLatin1Char('/'))) continue;
    const QString relative = path.mid(program.size() + 1);
    if (copier.WasCopied(relative)) row.FilePath = home + QLatin1Char('/') + relative;
  }
  QString error;
  const QString target = home + QLatin1Char('/') + ListFile;
  if (!list.SaveToFile(target, &error)) return copier.Fail(target, error);
  MakeFilePrivate(target);
  copier.CountOne();
  return true;
}

}  // namespace

QString DataHomeFolder() { return StandardDataFolder(); }

std::unique_ptr<SingleInstance> LockDataFolder(const QString& folder, QString* message) {
  // Without a folder the lock file would be looked for at the root of the file system.
  if (folder.trimmed().isEmpty()) {
    *message = QStringLiteral("找不到保存数据的文件夹。\n请设置环境变量 VARLO_HOME 指向一个可写的文件夹。");
    return nullptr;
  }
  MakePrivateFolder(folder);
  // A data folder belongs to one user: another user's program would leave files its owner cannot
  // use, and read books that are not its user's.
  const QFileInfo info(folder);
  if (info.isDir() && info.ownerId() != ::geteuid()) {
    *message = QStringLiteral("数据文件夹\n%1\n属于另一个用户(%2),%3不能使用它。\n每个数据文件夹只属于一个用户:"
                              "请以该用户的身份启动,或设置环境变量 VARLO_HOME 指向您自己的文件夹。")
                   .arg(QDir::toNativeSeparators(folder), info.owner().isEmpty() ? QString::number(info.ownerId()) : info.owner(),
                        AppTitle);
    return nullptr;
  }
  auto instance = std::make_unique<SingleInstance>(SingleInstance::LockFileOf(folder));
  if (instance->TryAcquire()) return instance;
  if (instance->HeldByAnother())
    *message = QStringLiteral("%1已在运行,它正在使用数据文件夹:\n%2\n同一个数据文件夹只能由一个程序使用。")
                   .arg(AppTitle, QDir::toNativeSeparators(folder));
  else
    *message = QStringLiteral("无法锁定数据文件夹:\n%1\n锁文件 %2 无法使用(%3)。\n"
                              "无法确认没有别的程序在使用这个文件夹,%4不能启动。请检查该文件,"
                              "或设置环境变量 VARLO_HOME 指向您自己的文件夹。")
                   .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(SingleInstance::LockFileOf(folder)),
                        instance->SystemReason(), AppTitle);
  return nullptr;
}

DataHomeSetup PrepareDataHome(const QString& programDir, const QString& homeFolder) {
  DataHomeSetup setup;
  const QString hint = QStringLiteral("请检查该文件夹的权限，或设置环境变量 VARLO_HOME 指向一个可写的文件夹。");
  if (homeFolder.trimmed().isEmpty()) {
    setup.message = QStringLiteral("找不到保存数据的文件夹。\n") + hint;
    return setup;
  }
  const QString home = Clean(homeFolder);
  setup.folder = WithTrailingSlash(home);
  if (!MakePrivateFolder(home) || !IsDirWritable(home)) {
    setup.message = QStringLiteral("无法使用保存数据的文件夹：\n%1\n%2").arg(home, hint);
    return setup;
  }

  const QString program = Clean(programDir);
  const QDir programFolder(program);
  if (program != home && !QFileInfo::exists(home + QLatin1Char('/') + ListFile) && HasEarlierData(programFolder)) {
    Copier copier(program, home);
    bool done = copier.CopyFile(IniFile);
    for (const QString& folder : DataFolders) done = done && copier.CopyFolder(folder);
    const QString legacy = LegacyDatabaseName(programFolder);
    if (done && !legacy.isEmpty()) done = copier.CopyFile(legacy);
    // The list last: its presence marks the copy as done.
    if (done && programFolder.exists(ListFile)) done = CopyList(copier, program, home);
    if (!done) {
      setup.message = QStringLiteral("把以前保存在程序文件夹中的数据复制到\n%1\n时出错：%2\n原来的数据仍在\n%3\n没有任何改动。")
                          .arg(home, copier.Error(), program);
      return setup;
    }
    setup.filesCopied = copier.Copied();
    if (setup.filesCopied > 0)
      setup.message = QStringLiteral(
                          "以前保存在程序文件夹\n%1\n中的帐套、设置和备份已复制到\n%2\n今后数据都保存在这里。"
                          "原来的文件没有删除，确认无误后可以自行删除。")
                          .arg(program, home);
  }
  // The list and the settings are private to the user, like the sets, and so are the folders,
  // which an earlier version made readable for everybody: their names are those of the sets.
  for (const QString& name : {ListFile, IniFile, QStringLiteral("Registry.ini")})
    if (QFileInfo::exists(home + QLatin1Char('/') + name)) MakeFilePrivate(home + QLatin1Char('/') + name);
  for (const QString& name : {QString(), QStringLiteral("Data"), QStringLiteral("Backup"), QStringLiteral("Cfg"),
                              QStringLiteral("Temp"), QStringLiteral("Temp/Scratch"), QStringLiteral("Update")})
    if (QFileInfo(home + QLatin1Char('/') + name).isDir()) MakeFolderPrivate(home + QLatin1Char('/') + name);
  setup.ok = true;
  return setup;
}

DataHomeSetup PrepareDataHome(const QString& programDir) { return PrepareDataHome(programDir, DataHomeFolder()); }

QString PathMovedToDataHome(const QString& path, const QString& programDir) {
  if (path.trimmed().isEmpty() || AppPath.isEmpty()) return path;
  const QString program = Clean(programDir);
  const QString cleaned = Clean(path);
  QString relative;
  if (cleaned == program)
    relative = QString();
  else if (cleaned.startsWith(program + QLatin1Char('/')))
    relative = cleaned.mid(program.size() + 1);
  else
    return path;
  QString moved = AppPath + relative;
  if (!path.endsWith(QLatin1Char('/')) && moved.endsWith(QLatin1Char('/'))) moved.chop(1);
  if (path.endsWith(QLatin1Char('/'))) moved = WithTrailingSlash(moved);
  return moved;
}
