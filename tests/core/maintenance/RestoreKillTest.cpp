// A restore killed at each of its steps, in a process of its own: the next start finds the books
// whole (the former set, or the restored one once the rename is done) and no stray copy of them.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include "core/base/Common.h"
#include "core/base/ScratchFiles.h"
#include "core/maintenance/BackupRestore.h"
#include "core/shell/DataModule.h"
#include "support/core/DamagedFiles.h"
#include "support/core/OtherProgram.h"
#include "support/core/TestDatabase.h"

namespace {

// A template copy holding one goods of that name.
void MakeSet(const QString& path, const QString& goodsName) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  ASSERT_TRUE(QFile::copy(TestDatabase::TemplatePath(), path));
  MakeFilePrivate(path);
  OtherProgram writer(path);
  ASSERT_EQ(writer.Exec("INSERT INTO GoodsInfo (GoodsName, IsValid) VALUES (?, 1)", {goodsName}), "");
}

QStringList ScratchFilesIn(const QString& folder) {
  QStringList found;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (IsScratchFileName(path) || path.contains("/Temp/Scratch/")) found << path;
  }
  return found;
}

}  // namespace

TEST(RestoreKill, TheBooksAreWholeAfterAKillAtAnyStep) {
  const struct {
    TRestoreStep step;
    const char* books;  // what the set holds after the next start
  } cases[] = {
      {TRestoreStep::Confirmed, "原来的商品"},     {TRestoreStep::CopyingBackup, "原来的商品"},
      {TRestoreStep::BackupChecked, "原来的商品"}, {TRestoreStep::KeepingCurrent, "原来的商品"},
      {TRestoreStep::CurrentKept, "原来的商品"},   {TRestoreStep::Disconnected, "原来的商品"},
      {TRestoreStep::Replaced, "备份的商品"},
  };
  const QString savedAppPath = AppPath;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    TempFolder app;
    const QString set = app.File("Data/默认账套.MDB");
    const QString backup = app.File("Backup/备份.MDB");
    MakeSet(set, "原来的商品");
    MakeSet(backup, "备份的商品");
    // Big enough that the copies are killed half way.
    OtherProgram(backup).Exec("CREATE TABLE Filler AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < 3000) SELECT printf('%0200d', i) AS t FROM n");

    QProcess helper;
    helper.start(BinDir() + "varlo_test_helper",
                 {"restore", app.Path(), set, backup, QString::number(static_cast<int>(c.step))});
    ASSERT_TRUE(helper.waitForFinished(60000));
    EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit) << helper.readAll().toStdString();

    // The next start.
    InitAppPaths(app.Path());
    const QStringList notes = RemoveStaleScratchFiles();
    EXPECT_TRUE(ScratchFilesIn(app.Path()).isEmpty()) << ScratchFilesIn(app.Path()).join(" ").toStdString();
    ASSERT_TRUE(QFile::exists(set));
    {
      TDM_Main module;
      DBPath = set;
      MessageRecorder messages;
      ASSERT_TRUE(module.Connect()) << messages.Texts().join("|").toStdString();
      EXPECT_EQ(module.LookupValue("SELECT group_concat(GoodsName) FROM GoodsInfo"), c.books);
      EXPECT_EQ(module.LookupValue("PRAGMA quick_check"), "ok");
    }
    // A copy stopped before its rename is said to have been left unfinished.
    const bool copyLeft = c.step != TRestoreStep::Confirmed && c.step != TRestoreStep::Replaced;
    EXPECT_EQ(notes.size(), copyLeft ? 1 : 0) << notes.join("|").toStdString();
    if (copyLeft) {
      EXPECT_TRUE(notes.value(0).startsWith("上次的数据恢复没有完成"));
    }
  }
  AppPath = savedAppPath;
}

// A restore's complete copy whose set file went missing (a run of an earlier version killed
// between its two renames) is put back at the next start, with a message; a half copy is not, nor
// a complete one that only the full check finds damaged (an index page changed in place: the quick
// check calls it ok). Those go, and their sets stay missing.
TEST(RestoreKill, AMissingSetIsRecoveredFromItsCompleteRestoreCopy) {
  const QString savedAppPath = AppPath;
  TempFolder app;
  InitAppPaths(app.Path());
  const QString set = app.File("Data/默认账套.MDB");
  const QString copy = app.File("Data/.默认账套.MDB.0123456789abcdef0123456789abcdef.restoring");
  MakeSet(copy, "备份的商品");
  const QString halfCopy = app.File("Data/.分店.MDB.0123456789abcdef0123456789abcdef.restoring");
  QByteArray half = ReadFileBytes(copy);
  half.truncate(half.size() / 2);
  ASSERT_TRUE(WriteFileBytes(halfCopy, half));
  const QString damagedCopy = app.File("Data/.二店.MDB.0123456789abcdef0123456789abcdef.restoring");
  MakeSet(damagedCopy, "备份的商品");
  {
    OtherProgram writer(damagedCopy);
    for (int i = 0; i < 5; ++i)
      ASSERT_EQ(writer.Exec("INSERT INTO DeptInfo (DeptName) VALUES (?)", {QStringLiteral("部门%1").arg(i)}), "");
  }
  ChangeIndexKeyInPlace(damagedCopy, "IX_DeptInfo_DeptName", "部门3", "部门7");
  {
    OtherProgram reader(damagedCopy);
    ASSERT_EQ(reader.Scalar("PRAGMA quick_check").toString(), "ok");
    ASSERT_NE(reader.Scalar("PRAGMA integrity_check").toString(), "ok");
  }

  const QStringList notes = RemoveStaleScratchFiles();
  ASSERT_EQ(notes.size(), 1) << notes.join("|").toStdString();
  EXPECT_TRUE(notes[0].contains(set)) << notes[0].toStdString();
  EXPECT_FALSE(QFile::exists(copy));
  EXPECT_FALSE(QFile::exists(halfCopy));
  EXPECT_FALSE(QFile::exists(app.File("Data/分店.MDB")));
  EXPECT_FALSE(QFile::exists(damagedCopy));
  EXPECT_FALSE(QFile::exists(app.File("Data/二店.MDB")));
  TDM_Main module;
  DBPath = set;
  ASSERT_TRUE(module.Connect());
  EXPECT_EQ(module.LookupValue("SELECT GoodsName FROM GoodsInfo"), "备份的商品");
  EXPECT_EQ(module.LookupValue("PRAGMA integrity_check"), "ok");
  AppPath = savedAppPath;
}
