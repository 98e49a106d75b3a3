#include "core/base/DataPaths.h"

#include <QDir>
#include <QFileInfo>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"

namespace {

QString Clean(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

QString Home() { return AppPath.isEmpty() ? QString() : Clean(AppPath); }

bool IsDataFolder(const QString& folder) {
  return QFileInfo(folder + QStringLiteral("/AccountCover.DB")).isFile() ||
         folder.endsWith(QStringLiteral("/DREVAN/VARLO"));
}

// The default backup folder of another data folder: "<data folder>/Backup".
bool IsOtherDefaultBackupFolder(const QString& folder) {
  const QString cleaned = Clean(folder);
  const QFileInfo info(cleaned);
  if (info.fileName() != QStringLiteral("Backup")) return false;
  const QString parent = info.absolutePath();
  return parent != Home() && IsDataFolder(parent);
}

}  // namespace

QString StoredDataPath(const QString& path) {
  const QString home = Home();
  if (path.isEmpty() || home.isEmpty() || QDir::isRelativePath(path)) return path;
  const QString cleaned = QDir::cleanPath(path);
  if (cleaned == home) return QString();
  if (!cleaned.startsWith(home + QLatin1Char('/'))) return path;
  QString relative = cleaned.mid(home.size() + 1);
  if (path.endsWith(QLatin1Char('/'))) relative = WithTrailingSlash(relative);
  return relative;
}

QString ResolvedDataPath(const QString& stored) {
  if (stored.isEmpty() || !QDir::isRelativePath(stored) || AppPath.isEmpty()) return stored;
  QString full = QDir::cleanPath(Home() + QLatin1Char('/') + stored);
  if (stored.endsWith(QLatin1Char('/'))) full = WithTrailingSlash(full);
  return full;
}

QString OtherDataFolderOf(const QString& path) {
  const QString home = Home();
  QString folder = Clean(path);
  while (!folder.isEmpty()) {
    if (folder == home) return QString();
    if (IsDataFolder(folder)) return folder;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent == folder) break;
    folder = parent;
  }
  return QString();
}

QString StoredBackupFolder(const QString& folder) {
  const QString trimmed = folder.trimmed();
  if (trimmed.isEmpty()) return QString();
  if (!QDir::isRelativePath(trimmed) && IsOtherDefaultBackupFolder(trimmed)) return QString::fromLatin1(DefaultBackupFolder);
  const QString stored = StoredDataPath(WithTrailingSlash(QDir::fromNativeSeparators(trimmed)));
  // The data folder itself: its own folder, not an empty setting.
  return stored.isEmpty() ? QStringLiteral("./") : stored;
}

QString ResolvedBackupFolder(const QString& stored) {
  const QString normal = StoredBackupFolder(stored);
  if (normal.isEmpty()) return QString();
  return WithTrailingSlash(ResolvedDataPath(normal));
}

QStringList BackupFolders() {
  QStringList folders;
  const QString data = Home() + QStringLiteral("/Data");
  const auto add = [&](const QString& folder) {
    if (folder.isEmpty()) return;
    const QString cleaned = Clean(folder);
    if (cleaned == data || folders.contains(WithTrailingSlash(cleaned))) return;
    folders << WithTrailingSlash(cleaned);
  };
  if (!AppPath.isEmpty()) add(AppPath + QStringLiteral("Backup"));
  add(ResolvedBackupFolder(AutoBackPath));
  if (!IniFileName.isEmpty()) add(ResolvedBackupFolder(IniRead(IniKeys::AutoBackPath)));
  return folders;
}

bool IsInBackupFolder(const QString& file) {
  const QString folder = WithTrailingSlash(QFileInfo(Clean(file)).absolutePath());
  if (BackupFolders().contains(folder)) return true;
  // Another data folder's backups are backups too.
  return IsOtherDefaultBackupFolder(folder);
}
