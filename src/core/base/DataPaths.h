#pragma once
// Paths the program stores in a set (SysParam) or in the settings, kept so that a data folder is
// self-contained: a place inside the data folder (AppPath) is stored relative to it and resolved
// against the folder in use, so a copied data folder uses its own files; a place the user chose
// outside it is kept as chosen.

#include <QString>
#include <QStringList>

// The path as it is stored: relative to AppPath when it lies inside it ("Backup/"), else as it
// is. A trailing "/" is kept.
QString StoredDataPath(const QString& path);
// And back: a relative path made full against AppPath; a full one as it is.
QString ResolvedDataPath(const QString& stored);

// The data folder of another start of this program that the path lies in, when it is not AppPath:
// the nearest folder above it (or itself) that holds an account-set list "AccountCover.DB", or
// that is named as the program names a user's data folder (".../DREVAN/VARLO"). Empty when none.
QString OtherDataFolderOf(const QString& path);

// The default automatic backup folder, stored as this: the data folder's "Backup/".
inline constexpr const char* DefaultBackupFolder = "Backup/";
// The automatic backup folder as a set and the settings store it. A folder inside another data
// folder, as earlier versions stored it in full ("<that folder>/Backup/", or any folder chosen in
// it), is read as the same place inside this one and stored relative ("Backup/"); a folder inside
// AppPath is relative; any other folder is kept as chosen. Empty stays empty.
QString StoredBackupFolder(const QString& folder);
// A folder the user picked for the automatic backups, as the set and the settings store it: as
// picked, with a trailing "/", relative when it lies inside AppPath ("./" for AppPath itself).
// Nothing is mapped: the caller refuses a pick inside another data folder (OtherDataFolderOf).
// Empty stays empty.
QString StoredPickedBackupFolder(const QString& folder);
// The folder to use, with a trailing "/": a place of another data folder and every relative folder
// are taken inside AppPath. Empty stays empty.
QString ResolvedBackupFolder(const QString& stored);
// Whether the path (cleaned, not resolved) is AppPath or lies inside it.
bool IsInsideDataFolder(const QString& path);

// The folders whose files are backups, never live sets: AppPath + "Backup/" (where the backup
// dialog proposes and the restore keeps the set it replaces), the automatic backup folder in use
// and the one the settings name. Full paths with a trailing "/", without duplicates; the data
// folder's Data/ is never one of them.
QStringList BackupFolders();
// Whether the file lies in one of them or in a folder below it, or in or below another data
// folder's Backup/, however it is named: through a symlinked folder or data folder, a symlink to
// it, or a hard link (the same device and inode as a file there). A backup folder above this data
// folder's Data/ (the data folder itself, say) does not make the sets in Data/ backups.
bool IsInBackupFolder(const QString& file);
