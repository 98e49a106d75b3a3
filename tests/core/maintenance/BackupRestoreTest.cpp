// Backup and restore without their dialogs: the proposed and listed files, a backup that replaces
// an old one only when complete, and a restore that never leaves a half-replaced database.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <cstdio>

#include "core/base/Common.h"
#include "core/base/SetLock.h"
#include "core/base/Storage.h"
#include "core/maintenance/BackupRestore.h"
#include "core/shell/DataModule.h"
#include "support/core/DamagedFiles.h"
#include "support/core/OtherProgram.h"
#include "support/core/StockFixture.h"
#include "support/core/TestDatabase.h"

namespace {

// Every table of a database file with its row count, and the result of its integrity check.
struct FileContents {
  // Each entry is "table=rows", tables sorted by name, so two files compare as plain lists.
  QStringList counts;
  // Holds the first line of the integrity check ("ok" for a sound file), or the open error when
  // the file does not open.
  QString integrity;
};
FileContents ReadContents(const QString& path) {
  // Each call uses a new connection name, so it never picks up a connection registered by an
  // earlier read.
  static int serial = 0;
  const QString connection = QStringLiteral("Contents%1").arg(++serial);
  FileContents contents;
  QString error;
  // A file that fails to open leaves counts empty and puts the error in integrity, so a test
  // expecting "ok" fails with the reason shown.
  if (!OpenDatabaseFile(connection, path, true, &error)) {
    contents.integrity = error;
  } else {
    // Looks up the connection just opened without asking it to open again.
    const QSqlDatabase db = QSqlDatabase::database(connection, false);
    QStringList tables;
    QSqlQuery names(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), db);
    while (names.next()) tables << names.value(0).toString();
    for (const QString& table : tables) {
      // The name is quoted so any table found in the file can be counted.
      QSqlQuery count(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table), db);
      count.next();
      contents.counts << table + QLatin1Char('=') + count.value(0).toString();
    }
    // Only the first row of the check is kept; a sound file gives the single row "ok".
    QSqlQuery check(QStringLiteral("PRAGMA integrity_check"), db);
    check.next();
    contents.integrity = check.value(0).toString();
  }
  // Removed whether or not the open succeeded.
  RemoveConnection(connection);
  return contents;
}

// Names in a folder, hidden ones included.
QStringList Entries(const QString& folder) {
  // Hidden files are listed too, so a hidden leftover beside the database fails an exact
  // comparison of names.
  return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Each test gets its own application folder and a test database with one goods received into one
// room and partly shipped. The global application path and set name are replaced for the test and
// put back afterwards.
class BackupRestore : public ::testing::Test {
 protected:
  // The globals are saved in the initializer list, before the body overwrites them.
  BackupRestore() : savedAppPath_(AppPath), savedSetName_(AccountCoverName) {
    AppPath = app_.Path();
    AccountCoverName = QStringLiteral("默认账套");
    const qint64 goods = fx.AddGoods("螺丝");
    const qint64 room = fx.AddRoom("一号库");
    fx.AddReceivedLot(goods, room, 10, 2.5, "2024-03-01");
    fx.AddShipmentBill(2, "2024-03-02", {{goods, room, 3, 4}});
  }
  // Both injected file hooks are reset before the globals are restored, so a test that stops early
  // leaves no failing copier or replacer behind.
  ~BackupRestore() override {
    SetFileReplacer({});
    SetRestoreFileCopier({});
    AppPath = savedAppPath_;
    AccountCoverName = savedSetName_;
  }

  // An account set of the template's (older) shape with one goods of that name: a backup made by
  // an earlier version.
  QString OldShapedBackup(const QString& name, const QString& goodsName) {
    // The target is removed first because QFile::copy does not overwrite an existing file.
    const QString path = AppPath + QStringLiteral("Backup/") + name;
    QDir().mkpath(AppPath + QStringLiteral("Backup"));
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(TestDatabase::TemplatePath(), path));
    MakeFilePrivate(path);
    // Written through a separate connection; an empty string from Exec means success here and in
    // the tests below.
    OtherProgram writer(path);
    EXPECT_EQ(writer.Exec("INSERT INTO GoodsInfo (GoodsName, IsValid) VALUES (?, 1)", {goodsName}), "");
    return path;
  }

  TempFolder app_;
  QString savedAppPath_;
  QString savedSetName_;
  // Declared before fx, which takes it, because members are built in declaration order.
  TestDatabase db;
  StockFixture fx{db};
  // Collects every message shown and hands out the answers queued for confirmations.
  MessageRecorder messages;
};

}  // namespace

// ---- Backup files ----

TEST_F(BackupRestore, TheBackupIsProposedInTheBackupFolderUnderTheSetAndTheDay) {
  // The set name and the day, as eight digits with the year first, make up the file name; a name
  // with a path in it ("a/../b") comes out as "a___b" inside the backup folder.
  const struct {
    const char* set;
    QDate day;
    const char* file;
  } cases[] = {
      {"默认账套", QDate(2024, 3, 5), "Backup/默认账套20240305.MDB"},
      {"分店", QDate(2023, 12, 31), "Backup/分店20231231.MDB"},
      {"a/../b", QDate(2024, 1, 2), "Backup/a___b20240102.MDB"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProposedBackupFile(QString::fromUtf8(c.set), c.day), AppPath + QString::fromUtf8(c.file));
  // The folder is given without a trailing slash, while the proposed files join it with one.
  EXPECT_EQ(BackupFolder(), AppPath + "Backup");
}

TEST_F(BackupRestore, TheListHoldsEveryMdbFileInAnyCaseByName) {
  // Only ".mdb" in any letter case counts as a backup: "notes.txt" and "d.MDB.bak" are left out.
  for (const char* name : {"b.MDB", "a.mdb", "c.Mdb", "notes.txt", "d.MDB.bak"})
    ASSERT_TRUE(WriteFileBytes(AppPath + "Backup/" + name, "x"));
  // A folder that carries the extension must not be listed either.
  QDir().mkpath(AppPath + "Backup/folder.MDB");
  const QString folder = AppPath + "Backup";
  // Full paths, sorted by name regardless of the extension's case.
  EXPECT_EQ(ListBackupFiles(folder), (QStringList{folder + "/a.mdb", folder + "/b.MDB", folder + "/c.Mdb"}));
  EXPECT_TRUE(ListBackupFiles(AppPath + "Missing").isEmpty());
}

// ---- Backup ----

TEST_F(BackupRestore, ABackupMadeWhileAnotherProgramReadsIsACompleteDatabase) {
  // The other connection keeps a read transaction open while the backup runs, so the copy is taken
  // while the file is being read.
  OtherProgram reader(db.Path());
  ASSERT_EQ(reader.Exec("BEGIN"), "");
  ASSERT_EQ(reader.Scalar("SELECT count(*) FROM GoodsInfo").toInt(), 1);

  const QString target = ProposedBackupFile(AccountCoverName, QDate(2024, 3, 5));
  // The backup folder does not exist yet, so the backup has to create it.
  ASSERT_FALSE(QFileInfo::exists(AppPath + "Backup"));
  const TBackupResult result = BackupDatabaseTo(target);
  EXPECT_EQ(result.outcome, TBackupOutcome::Done) << result.reason.toStdString();
  EXPECT_EQ(messages.Texts(), QStringList{"文件备份成功!"});
  reader.Exec("ROLLBACK");

  const FileContents copy = ReadContents(target);
  EXPECT_EQ(copy.integrity, "ok");
  // The copy has the same tables with the same row counts as the database; the fixture's single
  // shipment line shows up as ShipmentDetail=1.
  EXPECT_EQ(copy.counts, ReadContents(db.Path()).counts);
  EXPECT_TRUE(copy.counts.contains("ShipmentDetail=1"));
  // Neither the group nor others may read the copy.
  EXPECT_EQ(QFile::permissions(target) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
  // Only the backup is left in the folder.
  EXPECT_EQ(Entries(AppPath + "Backup"), QStringList{"默认账套20240305.MDB"});
}

TEST_F(BackupRestore, AnExistingBackupIsReplacedOnlyAfterYesAndOnlyByACompleteCopy) {
  const QString target = AppPath + "Backup/默认账套20240305.MDB";
  const QByteArray old = "an older backup";
  // Each case starts from an old backup at the target and answers the overwrite question. The
  // middle case also makes the final replace fail.
  const struct {
    const char* name;
    MsgAnswer answer;
    bool failRename;
    TBackupOutcome outcome;
  } cases[] = {
      {"No", MsgAnswer::No, false, TBackupOutcome::Declined},
      {"Yes, the rename fails", MsgAnswer::Yes, true, TBackupOutcome::Failed},
      {"Yes", MsgAnswer::Yes, false, TBackupOutcome::Done},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileBytes(target, old));
    messages.Clear();
    messages.QueueAnswer(c.answer);
    // Only the failing case injects a replacer; the others pass an empty one, as the destructor
    // does when it resets.
    SetFileReplacer(c.failRename ? FileReplacer([](const QString&, const QString&, QString* error) {
      *error = "disk gone";
      return false;
    })
                                 : FileReplacer());
    EXPECT_EQ(BackupDatabaseTo(target).outcome, c.outcome);
    // Reset right after the call so the next case starts without the failing hook.
    SetFileReplacer({});
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_EQ(messages.Messages()[0].kind, MsgKind::Confirmation);
    EXPECT_EQ(messages.Messages()[0].text, "文件名为\"默认账套20240305.MDB\"的备份文件已经存在,是否覆盖?");
    // Only a completed overwrite changes the target; a declined or failed one keeps the old bytes
    // exactly.
    if (c.outcome == TBackupOutcome::Done) {
      EXPECT_EQ(ReadContents(target).integrity, "ok");
      EXPECT_TRUE(messages.Texts().contains("文件备份成功!"));
    } else {
      EXPECT_EQ(ReadFileBytes(target), old);
      EXPECT_FALSE(messages.Texts().contains("文件备份成功!"));
    }
    if (c.failRename) {
      EXPECT_EQ(messages.Texts(MsgKind::Error), QStringList{"数据库备份失败:disk gone"});
    }
    // In every case the folder holds just the target, so no partial copy is left beside it.
    EXPECT_EQ(Entries(AppPath + "Backup"), QStringList{"默认账套20240305.MDB"});
  }
}

TEST_F(BackupRestore, TheCurrentDatabaseFileIsRefusedAsTarget) {
  const QString folder = db.Folder().Path();
  // The first call creates the link. The assert's second call returns false once the link exists,
  // so the isSymLink check is what passes.
  QFile::link(db.Path(), AppPath + "link.MDB");
  ASSERT_TRUE(QFile::link(db.Path(), AppPath + "link.MDB") || QFileInfo(AppPath + "link.MDB").isSymLink());
  const QByteArray before = ReadFileBytes(db.Path());
  // The same path, a path with a "./" segment, the path padded with spaces, and a link to it all
  // name the current file, and each is refused.
  for (const QString& target : {db.Path(), folder + "./Test.MDB", QString("  %1  ").arg(db.Path()), AppPath + "link.MDB"}) {
    messages.Clear();
    EXPECT_EQ(BackupDatabaseTo(target).outcome, TBackupOutcome::Refused) << target.toStdString();
    EXPECT_EQ(messages.Texts(), QStringList{"不能备份到当前数据库文件!"});
  }
  messages.Clear();
  // Input that is blank after trimming gets a message of its own.
  EXPECT_EQ(BackupDatabaseTo("  ").outcome, TBackupOutcome::Refused);
  EXPECT_EQ(messages.Texts(), QStringList{"请输入备份文件名!"});
  // The refusals leave the database's bytes and the module's connection as they were.
  EXPECT_EQ(ReadFileBytes(db.Path()), before);
  EXPECT_TRUE(db.Module()->IsConnected());
}

// ---- Restore ----

TEST_F(BackupRestore, ARestoreRefusedByItsChecksChangesNothing) {
  // A file with the right extension but text content, which only a check of the content can catch.
  ASSERT_TRUE(WriteFileBytes(AppPath + "Backup/text.MDB", "这不是数据库\n"));
  const struct {
    QString file;
    const char* message;
  } cases[] = {
      {"", "请选择备份文件!"},
      {"   ", "请选择备份文件!"},
      {AppPath + "Backup/missing.MDB", "您输入的备份文件不存在,请重新选择!"},
      {AppPath + "Backup", "您输入的备份文件不存在,请重新选择!"},
      {AppPath + "Backup/text.MDB", "该备份文件无法使用!"},
      {db.Path(), "不能用当前数据库文件恢复!"},
  };
  const QByteArray before = ReadFileBytes(db.Path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    messages.Clear();
    const TRestoreResult result = RestoreDatabaseFrom(c.file);
    EXPECT_EQ(result.outcome, TRestoreOutcome::Refused);
    ASSERT_EQ(messages.Texts().size(), 1);
    // Only the first line is compared, so whatever detail follows may vary.
    EXPECT_EQ(messages.Texts()[0].section('\n', 0, 0), QString::fromUtf8(c.message));
    EXPECT_EQ(ReadFileBytes(db.Path()), before);
    EXPECT_TRUE(db.Module()->IsConnected());
  }
  // No refusal leaves a Varlo*.MDB file in the application folder.
  EXPECT_TRUE(QDir(AppPath).entryList({"Varlo*.MDB"}, QDir::Files).isEmpty());
}

// The restore asks first (default No); No changes nothing. Yes keeps the former set in the backup
// folder under a dated name the restore lists, says where, and that kept set restores back.
TEST_F(BackupRestore, ARestoreAsksKeepsTheFormerSetInTheBackupFolderAndCanBeUndone) {
  // The clock is fixed so the kept set's name carries a known day.
  FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(16, 0)));
  const QString backup = OldShapedBackup("old.MDB", "恢复的商品");
  {
    // The backup's modification time is set so the confirmation can state when the backup was
    // made.
    QFile file(backup);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 3, 1), QTime(9, 30)), QFileDevice::FileModificationTime));
  }
  const QByteArray before = ReadFileBytes(db.Path());
  const QByteArray backupBytes = ReadFileBytes(backup);

  // The first attempt is answered No, and the second takes the recorder's default answer.
  messages.QueueAnswer(MsgAnswer::No);
  EXPECT_EQ(RestoreDatabaseFrom(backup).outcome, TRestoreOutcome::Refused);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].kind, MsgKind::Confirmation);
  EXPECT_TRUE(messages.Messages()[0].defaultNo);
  EXPECT_EQ(messages.Messages()[0].text.section('\n', 0, 0), "将用 2024-03-01 09:30 的备份覆盖当前账套 默认账套, 是否继续?");
  EXPECT_EQ(ReadFileBytes(db.Path()), before);
  EXPECT_TRUE(db.Module()->IsConnected());
  // A declined restore keeps nothing aside, so the backup folder lists only the backup.
  EXPECT_EQ(ListBackupFiles(BackupFolder()), QStringList{backup});

  messages.Clear();
  const TRestoreResult result = RestoreDatabaseFrom(backup);
  ASSERT_EQ(result.outcome, TRestoreOutcome::Restored) << result.reason.toStdString();
  // The kept name is the set name, the day and a fixed suffix, in the backup folder.
  const QString kept = AppPath + "Backup/默认账套20240305恢复前.MDB";
  EXPECT_EQ(result.setAside, kept);
  EXPECT_EQ(messages.Texts().last(), "数据恢复完毕,请重新登录系统!\n恢复前的账套已保存为:\n" + kept);
  // The kept file is the former database byte for byte, the database is the backup's bytes, and
  // the backup itself is unchanged.
  EXPECT_EQ(ReadFileBytes(kept), before);
  EXPECT_EQ(ReadFileBytes(db.Path()), backupBytes);
  EXPECT_EQ(ReadFileBytes(backup), backupBytes);
  // The restore leaves the module disconnected, and its message asks the user to log in again.
  EXPECT_FALSE(db.Module()->IsConnected());
  EXPECT_EQ(QFile::permissions(db.Path()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
  EXPECT_EQ(QFile::permissions(kept) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
  EXPECT_TRUE(ListBackupFiles(BackupFolder()).contains(kept));
  // Nothing of the copies is left beside the database or in the backup folder.
  EXPECT_EQ(Entries(db.Folder().Path()), QStringList{"Test.MDB"});
  EXPECT_EQ(Entries(BackupFolder()), (QStringList{"old.MDB", "默认账套20240305恢复前.MDB"}));

  // Connecting upgrades the restored file.
  ASSERT_TRUE(db.Module()->Connect());
  EXPECT_EQ(db.Scalar("SELECT GoodsName FROM GoodsInfo").toString(), "恢复的商品");
  // The upgraded file holds exactly one StockInit table.
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM sqlite_master WHERE name = 'StockInit'").toInt(), 1);

  // The kept set restores back; the second keeping on the day counts up.
  messages.Clear();
  const TRestoreResult back = RestoreDatabaseFrom(kept);
  ASSERT_EQ(back.outcome, TRestoreOutcome::Restored) << back.reason.toStdString();
  // A second keeping on the same day gets "1" appended, so the first kept file is not overwritten.
  EXPECT_EQ(back.setAside, AppPath + "Backup/默认账套20240305恢复前1.MDB");
  EXPECT_EQ(ReadFileBytes(db.Path()), before);
  ASSERT_TRUE(db.Module()->Connect());
  EXPECT_EQ(db.Scalar("SELECT GoodsName FROM GoodsInfo").toString(), "螺丝");
}

// A backup that is damaged is refused before anything is moved, and the set stays byte for byte;
// one copied together with a crash's journal is played back first and restored as it was committed.
TEST_F(BackupRestore, ADamagedBackupIsNeverPutInPlace) {
  const QString sound = OldShapedBackup("sound.MDB", "x");
  const struct {
    const char* name;
    std::function<QString()> make;
  } damaged[] = {
      {"cut by 1000 bytes",
       [&] {
         const QString path = AppPath + "Backup/cut.MDB";
         QByteArray bytes = ReadFileBytes(sound);
         // Dropping the file's last 1000 bytes leaves its start intact but its pages incomplete.
         bytes.chop(1000);
         EXPECT_TRUE(WriteFileBytes(path, bytes));
         return path;
       }},
      {"a damaged page",
       [&] {
         const QString path = AppPath + "Backup/page.MDB";
         QFile::copy(sound, path);
         CorruptTablePage(path, "GoodsInfo");
         return path;
       }},
      // Only the full check sees it: the quick check says ok, and a restored set would find another
      // row by the key.
      {"an index page changed in place",
       [&] {
         const QString path = AppPath + "Backup/index.MDB";
         QFile::copy(sound, path);
         {
           OtherProgram writer(path);
           for (int i = 0; i < 5; ++i)
             EXPECT_EQ(writer.Exec("INSERT INTO DeptInfo (DeptName) VALUES (?)", {QStringLiteral("部门%1").arg(i)}), "");
         }
         // One key in the department index is rewritten in place, so the index and the table
         // disagree.
         ChangeIndexKeyInPlace(path, "IX_DeptInfo_DeptName", "部门3", "部门7");
         return path;
       }},
  };
  const QByteArray before = ReadFileBytes(db.Path());
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.name);
    const QString file = c.make();
    // Snapshot of the backup folder, compared whole after the refusal.
    const auto backupsBefore = FolderContents(BackupFolder());
    messages.Clear();
    const TRestoreResult result = RestoreDatabaseFrom(file);
    EXPECT_EQ(result.outcome, TRestoreOutcome::Refused);
    EXPECT_FALSE(messages.Texts().contains("数据恢复完毕,请重新登录系统!"));
    // Named as the backup, not as the set, and without sending the user to restore from a backup.
    const QString text = messages.Texts().last();
    EXPECT_TRUE(text.startsWith("该备份文件无法使用!\n备份文件已损坏(")) << text.toStdString();
    EXPECT_TRUE(text.contains("不能使用。请选用另一个备份文件。")) << text.toStdString();
    EXPECT_FALSE(text.contains("账套文件已损坏") || text.contains("请用备份恢复")) << text.toStdString();
    EXPECT_EQ(ReadFileBytes(db.Path()), before);
    EXPECT_TRUE(db.Module()->IsConnected());
    EXPECT_EQ(Entries(db.Folder().Path()), QStringList{"Test.MDB"});
    EXPECT_TRUE(FolderContents(BackupFolder()) == backupsBefore);
  }

  // A set copied with the journal of a crash beside it.
  const QString crashed = AppPath + "Backup/crashed.MDB";
  // The sound file gets one department committed before the crash copy is made from it.
  OtherProgram(sound).Exec("INSERT INTO DeptInfo (DeptName) VALUES ('销售部')");
  CrashInTheMiddleOfACommit(sound, crashed);
  // The crash leaves a non-empty journal beside the copied file.
  ASSERT_FALSE(ReadFileBytes(crashed + "-journal").isEmpty());
  messages.Clear();
  ASSERT_EQ(RestoreDatabaseFrom(crashed).outcome, TRestoreOutcome::Restored) << messages.Texts().join("|").toStdString();
  // The journal is played back, not carried along: none is left beside the database, and the file
  // checks ok with only the committed department.
  EXPECT_FALSE(QFileInfo::exists(db.Path() + "-journal"));
  EXPECT_EQ(ReadContents(db.Path()).integrity, "ok");
  ASSERT_TRUE(db.Module()->Connect());
  EXPECT_EQ(db.Scalar("SELECT group_concat(DeptName) FROM DeptInfo").toString(), "销售部");
}

TEST_F(BackupRestore, AFailureAtAnyStepLeavesTheDatabaseAsItWas) {
  const QString backup = OldShapedBackup("old.MDB", "x");
  const QString database = QFileInfo(db.Path()).absoluteFilePath();
  const struct {
    const char* step;
    // Picks the source whose copy fails, and failRename picks the rename that fails; each case
    // injects one of them.
    std::function<bool(const QString& from)> failCopy;
    std::function<bool(const QString&, const QString&)> failRename;
  } cases[] = {
      {"copy of the backup", [&](const QString& from) { return from == backup; }, {}},
      {"copy of the current set", [&](const QString& from) { return from == database; }, {}},
      {"name of the kept set", {}, [&](const QString&, const QString& to) { return to.contains("恢复前"); }},
      {"final rename", {}, [&](const QString&, const QString& to) { return to == database; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    ASSERT_TRUE(db.Module()->Connect());
    const QByteArray before = ReadFileBytes(database);
    messages.Clear();
    // The copier writes the target itself. For the chosen source it writes only the first bytes of
    // a database header and reports failure, leaving a partial file for the restore to deal with.
    SetRestoreFileCopier([when = c.failCopy](const QString& from, const QString& to, QString* error) {
      QFile target(to);
      target.open(QIODevice::WriteOnly);
      if (when && when(from)) {
        // A part of the file written, then the disk fails.
        target.write("SQLite format 3");
        *error = "injected";
        return false;
      }
      target.write(ReadFileBytes(from));
      return true;
    });
    if (c.failRename) {
      // Every rename except the chosen one goes through the C library's rename; the chosen one
      // fails with "injected".
      SetFileReplacer([when = c.failRename](const QString& from, const QString& to, QString* error) {
        if (!when(from, to)) return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
        *error = "injected";
        return false;
      });
    }
    const TRestoreResult result = RestoreDatabaseFrom(backup);
    // Both hooks are reset at once, so the checks and the next case use the defaults.
    SetFileReplacer({});
    SetRestoreFileCopier({});
    EXPECT_EQ(result.outcome, TRestoreOutcome::Failed);
    // Whatever step fails, the database keeps its bytes, a single error names the injected reason,
    // no copy remains in either folder, and no kept set is reported.
    EXPECT_EQ(ReadFileBytes(database), before);
    ASSERT_EQ(messages.Texts(MsgKind::Error).size(), 1);
    EXPECT_TRUE(messages.Texts(MsgKind::Error)[0].startsWith("数据恢复失败:")) << messages.Texts().join("|").toStdString();
    EXPECT_TRUE(messages.Texts(MsgKind::Error)[0].endsWith("injected"));
    EXPECT_FALSE(messages.Texts().join("|").contains("数据恢复完毕"));
    EXPECT_EQ(Entries(db.Folder().Path()), QStringList{"Test.MDB"});
    EXPECT_EQ(Entries(BackupFolder()), QStringList{"old.MDB"});
    EXPECT_EQ(result.setAside, "");
  }
}

TEST_F(BackupRestore, ARestoreWaitsForNoOtherProgramButIsRefusedWhileOneHoldsTheSet) {
  // A short busy timeout keeps each refusal quick instead of waiting on the other connection's
  // lock.
  BusyTimeoutScope shortWait(50);
  const QString backup = OldShapedBackup("old.MDB", "x");
  const QByteArray before = ReadFileBytes(db.Path());
  // Each hold is an open transaction on another connection: a read, or a write that changes no
  // values.
  for (const char* hold : {"reads", "writes"}) {
    SCOPED_TRACE(hold);
    OtherProgram other(db.Path());
    ASSERT_EQ(other.Exec("BEGIN"), "");
    if (QByteArray(hold) == "reads")
      ASSERT_TRUE(other.Scalar("SELECT count(*) FROM GoodsInfo").isValid());
    else
      ASSERT_EQ(other.Exec("UPDATE GoodsInfo SET GoodsName = GoodsName"), "");
    messages.Clear();
    EXPECT_EQ(RestoreDatabaseFrom(backup).outcome, TRestoreOutcome::Refused);
    // Only the in-use warning is shown, and the database keeps its bytes once the hold ends.
    EXPECT_EQ(messages.Texts(MsgKind::Warning), QStringList{SetInUseMessage});
    other.Exec("ROLLBACK");
    EXPECT_EQ(ReadFileBytes(db.Path()), before);
    EXPECT_TRUE(db.Module()->IsConnected());
  }
  // The program's own idle connection does not hold the set.
  OtherProgram other(db.Path());
  // With the other connection idle, the exclusive lock is granted. While it is held, the other
  // connection's query reports an error, and after release the query succeeds.
  ExclusiveSetLock lock;
  QString reason;
  EXPECT_TRUE(lock.Acquire(db.Path(), &reason)) << reason.toStdString();
  EXPECT_NE(other.Exec("SELECT count(*) FROM GoodsInfo"), "");
  lock.Release();
  EXPECT_EQ(other.Exec("SELECT count(*) FROM GoodsInfo"), "");
}
