// Paths the program stores in a set or in the settings: relative inside the data folder, as chosen
// outside it, and the default backup folder another data folder's program wrote taken as this
// folder's own.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <unistd.h>

#include "core/base/Common.h"
#include "core/base/DataPaths.h"
#include "core/base/IniKeys.h"
#include "support/core/TestSupport.h"

TEST(DataPaths, TheBackupFolderIsStoredRelativeAndAnotherFoldersDefaultIsTheDefault) {
  TempFolder root;
  const QString home = root.File("C");  // the data folder in use, a copy of D
  const QString original = root.File("D");
  ASSERT_TRUE(WriteFileBytes(original + "/AccountCover.DB", "a list"));
  AppPathScope scope(home + "/");
  const struct {
    QString given;     // as typed, chosen or found in an older set
    QString stored;    // what the set and the settings keep
    QString resolved;  // the folder used
  } cases[] = {
      {"", "", ""},
      {"Backup/", "Backup/", home + "/Backup/"},
      {home + "/Backup/", "Backup/", home + "/Backup/"},
      {home + "/Backup", "Backup/", home + "/Backup/"},
      {home + "/备份/月底/", "备份/月底/", home + "/备份/月底/"},
      {home + "/", "./", home + "/"},
      // Written by a program on D (an earlier version stored the full path): the same place here,
      // D's default or any folder chosen in D.
      {original + "/Backup/", "Backup/", home + "/Backup/"},
      {original + "/Backup/月底/", "Backup/月底/", home + "/Backup/月底/"},
      {original + "/自动备份", "自动备份/", home + "/自动备份/"},
      {original + "/", "./", home + "/"},
      // A user's data folder that is not on this machine (the copy came from another one).
      {"/home/anderer/.local/share/DREVAN/VARLO/Backup/", "Backup/", home + "/Backup/"},
      {"/home/anderer/.local/share/DREVAN/VARLO/自动备份/", "自动备份/", home + "/自动备份/"},
      // Places the user chose outside any data folder stay as chosen, even one named Backup.
      {"/media/usb/Backup/", "/media/usb/Backup/", "/media/usb/Backup/"},
      {"/srv/backup", "/srv/backup/", "/srv/backup/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given.toStdString());
    EXPECT_EQ(StoredBackupFolder(c.given), c.stored);
    EXPECT_EQ(ResolvedBackupFolder(c.given), c.resolved);
    EXPECT_EQ(ResolvedBackupFolder(c.stored), c.resolved);
  }
  // Any other path: relative inside the folder, as it is outside.
  EXPECT_EQ(StoredDataPath(home + "/Cfg/wall.jpg"), "Cfg/wall.jpg");
  EXPECT_EQ(ResolvedDataPath("Cfg/wall.jpg"), home + "/Cfg/wall.jpg");
  EXPECT_EQ(StoredDataPath(original + "/Cfg/wall.jpg"), original + "/Cfg/wall.jpg");
  EXPECT_EQ(StoredDataPath(home + "2/x.jpg"), home + "2/x.jpg");
  EXPECT_EQ(OtherDataFolderOf(original + "/Data/默认账套.MDB"), original);
  EXPECT_EQ(OtherDataFolderOf(home + "/Data/默认账套.MDB"), "");
}

// The folders whose files, and those of their subfolders, are backups: the data folder's Backup/,
// the automatic backup folder in use and the one of the settings; Data/ never, though a user may
// point the automatic backup there or at a folder above it.
TEST(DataPaths, BackupFoldersAreKnownAndDataIsNeverOne) {
  TempFolder home;
  IniFileScope ini;
  AppPathScope scope(home.Path());
  const QString saved = AutoBackPath;
  AutoBackPath = "/srv/自动备份/";
  IniWrite(IniKeys::AutoBackPath, home.File("Data/"));
  EXPECT_EQ(BackupFolders(), (QStringList{home.File("Backup/"), "/srv/自动备份/"}));
  EXPECT_TRUE(IsInBackupFolder(home.File("Backup/默认账套20240301.MDB")));
  EXPECT_TRUE(IsInBackupFolder("/srv/自动备份/默认账套20240301.MDB"));
  EXPECT_FALSE(IsInBackupFolder(home.File("Data/默认账套.MDB")));
  EXPECT_TRUE(IsInBackupFolder(home.File("Backup/旧/默认账套.MDB")));
  EXPECT_TRUE(IsInBackupFolder("/srv/自动备份/2026/三月/默认账套20240301.MDB"));
  EXPECT_FALSE(IsInBackupFolder("/srv/自动备份2/默认账套.MDB"));
  // The data folder itself as the automatic backup folder: what lies in it and below is a backup,
  // the sets in Data/ (and below it) are not.
  AutoBackPath = home.File("");
  EXPECT_TRUE(IsInBackupFolder(home.File("备份.MDB")));
  EXPECT_TRUE(IsInBackupFolder(home.File("旧/备份.MDB")));
  EXPECT_FALSE(IsInBackupFolder(home.File("Data/默认账套.MDB")));
  EXPECT_FALSE(IsInBackupFolder(home.File("Data/分店/默认账套.MDB")));
  AutoBackPath = saved;
}

// A backup is a backup however it is named: through a data folder given as a symlink (and the file
// by its real path), a symlinked folder, a symlink to the file or a hard link to it.
TEST(DataPaths, ABackupReachedByAnotherPathIsStillABackup) {
  TempFolder root;
  const QString real = root.File("real");
  ASSERT_TRUE(QDir().mkpath(real + "/Backup"));
  ASSERT_TRUE(QDir().mkpath(real + "/Data"));
  ASSERT_TRUE(WriteFileBytes(real + "/Backup/默认账套20240301.MDB", "a backup"));
  ASSERT_TRUE(WriteFileBytes(real + "/Data/默认账套.MDB", "the set"));
  const QString linkedHome = root.File("linked");
  ASSERT_TRUE(QFile::link(real, linkedHome));
  ASSERT_TRUE(QFile::link(real + "/Backup", root.File("backups")));
  ASSERT_TRUE(QFile::link(real + "/Backup/默认账套20240301.MDB", root.File("symlink.MDB")));
  ASSERT_EQ(::link(QFile::encodeName(real + "/Backup/默认账套20240301.MDB").constData(),
                   QFile::encodeName(root.File("hardlink.MDB")).constData()),
            0);
  // And one kept in a subfolder of the backup folder, named as it lies, through a link to the
  // subfolder, and through a hard link.
  ASSERT_TRUE(QDir().mkpath(real + "/Backup/2026"));
  ASSERT_TRUE(WriteFileBytes(real + "/Backup/2026/b1.MDB", "a backup"));
  ASSERT_TRUE(QFile::link(real + "/Backup/2026", root.File("2026")));
  ASSERT_EQ(::link(QFile::encodeName(real + "/Backup/2026/b1.MDB").constData(),
                   QFile::encodeName(root.File("sub-hardlink.MDB")).constData()),
            0);
  IniFileScope ini;
  const QString saved = AutoBackPath;
  AutoBackPath.clear();
  for (const QString& home : {real, linkedHome}) {
    SCOPED_TRACE(home.toStdString());
    AppPathScope scope(home + "/");
    for (const QString& named : {real + "/Backup/默认账套20240301.MDB", linkedHome + "/Backup/默认账套20240301.MDB",
                                 root.File("backups/默认账套20240301.MDB"), root.File("symlink.MDB"),
                                 root.File("hardlink.MDB"), real + "/Backup/2026/b1.MDB",
                                 linkedHome + "/Backup/2026/b1.MDB", root.File("2026/b1.MDB"),
                                 root.File("sub-hardlink.MDB")})
      EXPECT_TRUE(IsInBackupFolder(named)) << named.toStdString();
    for (const QString& named : {real + "/Data/默认账套.MDB", linkedHome + "/Data/默认账套.MDB"})
      EXPECT_FALSE(IsInBackupFolder(named)) << named.toStdString();
  }
  AutoBackPath = saved;
}
