#include "core/base/DataPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <vector>
#include <sys/stat.h>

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

// What identifies a file or folder whatever path names it: its device and inode (symlinks followed).
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  nlink_t links = 0;
  bool SameAs(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

std::optional<FileIdentity> IdentityOf(const QString& path) {
  struct stat st {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, st.st_nlink};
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
  const QString path = QDir::fromNativeSeparators(folder.trimmed());
  if (!path.isEmpty() && !QDir::isRelativePath(path)) {
    // A place inside another data folder, stored in full by an earlier version (its default
    // Backup/ or a folder its user chose there): the same place inside this one, or a copied data
    // folder would go on writing into the original.
    const QString other = OtherDataFolderOf(path);
    if (!other.isEmpty()) {
      const QString cleaned = Clean(path);
      return cleaned == other ? QStringLiteral("./") : WithTrailingSlash(cleaned.mid(other.size() + 1));
    }
  }
  return StoredPickedBackupFolder(path);
}

QString StoredPickedBackupFolder(const QString& folder) {
  const QString trimmed = folder.trimmed();
  if (trimmed.isEmpty()) return QString();
  const QString stored = StoredDataPath(WithTrailingSlash(QDir::fromNativeSeparators(trimmed)));
  // The data folder itself: its own folder, not an empty setting.
  return stored.isEmpty() ? QStringLiteral("./") : stored;
}

bool IsInsideDataFolder(const QString& path) {
  const QString home = Home();
  if (home.isEmpty() || path.isEmpty()) return false;
  const QString cleaned = Clean(path);
  return cleaned == home || cleaned.startsWith(home + QLatin1Char('/'));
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

namespace {

// Whether the folder, or a folder above it, is a backup folder: by its text (one of this program's,
// another data folder's Backup/) or by its identity (the same folder under another name). The walk
// ends at this data folder's Data/: a backup folder above it (the data folder itself, say) does
// not make the live sets backups.
bool LiesUnderBackupFolder(const QString& folder, const QStringList& backups, const std::vector<FileIdentity>& backupIds,
                           const QString& data, const std::optional<FileIdentity>& dataId) {
  QString level = folder;
  while (true) {
    const auto id = IdentityOf(level);
    if (level == data || (id && dataId && id->SameAs(*dataId))) return false;
    if (backups.contains(WithTrailingSlash(level)) || IsOtherDefaultBackupFolder(level)) return true;
    if (id)
      for (const FileIdentity& backupId : backupIds)
        if (id->SameAs(backupId)) return true;
    const QString parent = QFileInfo(level).absolutePath();
    if (parent == level) return false;
    level = parent;
  }
}

// Whether a file with the given identity lies in the folder or below it, this data folder's Data/
// left out. Symlinks are not followed, nor folders on another device (a hard link never crosses one).
bool HoldsHardLinkOf(const QString& folder, const FileIdentity& file, const std::optional<FileIdentity>& dataId) {
  const auto id = IdentityOf(folder);
  if (!id || id->device != file.device || (dataId && id->SameAs(*dataId))) return false;
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QFileInfo& entry : entries) {
    if (entry.isDir()) {
      if (HoldsHardLinkOf(entry.filePath(), file, dataId)) return true;
    } else if (const auto entryId = IdentityOf(entry.filePath()); entryId && entryId->SameAs(file)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool IsInBackupFolder(const QString& file) {
  const QStringList backups = BackupFolders();
  std::vector<FileIdentity> backupIds;
  for (const QString& backup : backups)
    if (const auto id = IdentityOf(backup)) backupIds.push_back(*id);
  const QString data = Home() + QStringLiteral("/Data");
  const auto dataId = IdentityOf(data);
  // The folder as named and as reached through every symlink (of the file, its folders, or a
  // data folder given through a link): either under a backup folder makes it a backup.
  QStringList folders{QFileInfo(Clean(file)).absolutePath()};
  const QString real = QFileInfo(file).canonicalFilePath();
  if (!real.isEmpty()) folders << QFileInfo(real).absolutePath();
  for (const QString& folder : folders)
    if (LiesUnderBackupFolder(folder, backups, backupIds, data, dataId)) return true;
  // A hard link: the file itself lies under a backup folder under another name.
  const auto fileId = IdentityOf(file);
  if (!fileId || fileId->links < 2) return false;
  for (const QString& backup : backups)
    if (HoldsHardLinkOf(backup, *fileId, dataId)) return true;
  return false;
}
