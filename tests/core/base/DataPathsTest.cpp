// Paths the program stores in a set or in the settings: relative inside the data folder, as chosen
// outside it, and the default backup folder another data folder's program wrote taken as this
// folder's own.

#include <gtest/gtest.h>

#include <QDir>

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
      // Written by a program on D (an earlier version stored the full path): D's default.
      {original + "/Backup/", "Backup/", home + "/Backup/"},
      // A user's data folder that is not on this machine (the copy came from another one).
      {"/home/anderer/.local/share/DREVAN/VARLO/Backup/", "Backup/", home + "/Backup/"},
      // Places the user chose stay as chosen, even one named Backup.
      {"/media/usb/Backup/", "/media/usb/Backup/", "/media/usb/Backup/"},
      {original + "/Backup/月底/", original + "/Backup/月底/", original + "/Backup/月底/"},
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

// The folders whose files are backups: the data folder's Backup/, the automatic backup folder in
// use and the one of the settings; Data/ never, though a user may point the automatic backup there.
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
  EXPECT_FALSE(IsInBackupFolder(home.File("Backup/旧/默认账套.MDB")));
  AutoBackPath = saved;
}
