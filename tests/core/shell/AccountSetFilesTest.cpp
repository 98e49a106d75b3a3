// Account-set files the data module meets besides healthy ones: damaged, foreign, empty, locked or
// read-only files, journals left by a crash, and a second program on the same file.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>
#include <functional>

#include "core/base/CommandGuard.h"
#include "core/base/Common.h"
#include "core/base/ScratchFiles.h"
#include "core/shell/AccountSetCheck.h"
#include "core/shell/DataModule.h"
#include "support/core/DamagedFiles.h"
#include "support/core/OtherProgram.h"
#include "support/core/SignalCounter.h"
#include "support/core/TestDatabase.h"

namespace {

// An account set as users have it: the template upgraded by a connect and closed cleanly.
QString UpgradedSet(const TempFolder& folder, const QString& name) {
  const QString saved = DBPath;
  DBPath = TestDatabase::CopyTemplate(folder, name);
  {
    TDM_Main module;
    MessageRecorder quiet;
    EXPECT_TRUE(module.Connect());
    TransactionGuard guard;
    ExecSql("INSERT INTO DeptInfo (DeptName) VALUES ('销售部')");
    guard.CommitOrThrow();
  }
  const QString path = DBPath;
  DBPath = saved;
  return path;
}

// DBPath for the lifetime of the object.
class DbPathScope {
 public:
  DbPathScope() : saved_(DBPath) {}
  ~DbPathScope() { DBPath = saved_; }

 private:
  QString saved_;
};

}  // namespace

TEST(AccountSetOpen, BaseTablesAreTheTemplatesTables) {
  const QString connection = "TemplateTables";
  QString error;
  ASSERT_TRUE(OpenDatabaseFile(connection, TestDatabase::TemplatePath(), true, &error)) << error.toStdString();
  QStringList tables;
  {
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.exec("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY rowid");
    while (q.next()) tables << q.value(0).toString();
  }
  RemoveConnection(connection);
  EXPECT_EQ(tables, AccountSetBaseTables());
}

// Each file is refused before anything is written into it, with a message that says why.
TEST(AccountSetOpen, ConnectRefusesWhatIsNoSoundAccountSetAndChangesNothing) {
  TempFolder folder;
  DbPathScope pathScope;
  BusyTimeoutScope shortWait(100);
  const QString good = UpgradedSet(folder, "好账套.MDB");
  const auto copyOf = [&](const QString& name) {
    const QString path = folder.File(name);
    EXPECT_TRUE(QFile::copy(good, path));
    return path;
  };

  QFile(folder.File("empty.MDB")).open(QIODevice::WriteOnly);
  {
    QFile text(folder.File("notes.MDB"));
    text.open(QIODevice::WriteOnly);
    text.write(QByteArray("This is a text file that happens to end in .MDB\n").repeated(100));
  }
  {
    OtherProgram other(copyOf("foreign.MDB"));
    other.Exec("CREATE TABLE Notes (NoteID INTEGER PRIMARY KEY, Body TEXT)");
    other.Exec("CREATE TABLE GoodsInfo (Name TEXT)");  // a name alone does not make an account set
    for (const QString& table : AccountSetBaseTables()) other.Exec("DROP TABLE " + table);
    other.Exec("CREATE TABLE GoodsInfo (Name TEXT)");
    OtherProgram noBalance(copyOf("noBalance.MDB"));
    noBalance.Exec("DROP TABLE Balance");
  }
  const QString truncated = copyOf("truncated.MDB");
  QFile::resize(truncated, QFileInfo(truncated).size() / 2);
  const QString corrupt = copyOf("corrupt.MDB");
  CorruptTablePage(corrupt, "DeptInfo");
  SetSessionMarker(corrupt);  // the last session on it ended in a crash
  const QString locked = copyOf("locked.MDB");
  OtherProgram holder(locked);

  struct Case {
    const char* name;
    QString path;
    QString reason;  // the line after "数据库无法连接!" starts with it
  };
  const Case cases[] = {
      {"zero-length file", folder.File("empty.MDB"), "该文件是空的,不是账套文件。"},
      {"text file", folder.File("notes.MDB"), "该文件不是账套文件。"},
      {"foreign SQLite file", folder.File("foreign.MDB"), "该文件不是完整的账套文件,缺少数据表:UserInfo, RoleInfo"},
      {"missing base table", folder.File("noBalance.MDB"), "该文件不是完整的账套文件,缺少数据表:Balance。"},
      {"truncated", truncated, "账套文件已损坏(database disk image is malformed"},
      {"corrupt page after a crash", corrupt, "账套文件已损坏("},
      {"locked by another program", locked, "账套文件正被其他程序使用,请稍后再试。"},
      {"missing", folder.File("absent.MDB"), "账套文件不存在:"},
  };
  TDM_Main module;
  for (const Case& c : cases) {
    const QByteArray before = ReadFileBytes(c.path);
    const bool lock = c.path == locked;
    if (lock) {
      ASSERT_EQ(holder.Exec("BEGIN EXCLUSIVE"), "");
    }
    MessageRecorder messages;
    DBPath = c.path;
    EXPECT_FALSE(module.Connect()) << c.name;
    if (lock) holder.Exec("ROLLBACK");
    ASSERT_EQ(messages.Texts().size(), 1) << c.name;
    const QStringList lines = messages.Texts().first().split('\n');
    EXPECT_EQ(lines.first(), "数据库无法连接!") << c.name;
    EXPECT_TRUE(lines.value(1).startsWith(c.reason)) << c.name << ": " << messages.Texts().first().toStdString();
    EXPECT_FALSE(module.IsConnected()) << c.name;
    EXPECT_EQ(ReadFileBytes(c.path), before) << c.name;
    EXPECT_FALSE(QFileInfo::exists(c.path + "-journal")) << c.name;
  }
  EXPECT_FALSE(QFileInfo::exists(folder.File("absent.MDB")));
  // A damaged file says where the backups are, and is checked again next time.
  MessageRecorder messages;
  DBPath = corrupt;
  EXPECT_FALSE(module.Connect());
  EXPECT_TRUE(messages.Texts().value(0).contains("请用备份恢复账套")) << messages.Texts().value(0).toStdString();
  EXPECT_TRUE(SessionMarkerExists(corrupt));
  ClearSessionMarker(corrupt);

  // The good set opens, and the other program's lock did not harm the locked copy.
  for (const QString& path : {good, locked}) {
    DBPath = path;
    EXPECT_TRUE(module.Connect());
    EXPECT_EQ(module.LookupValue("SELECT DeptName FROM DeptInfo"), "销售部");
    module.Disconnect();
  }
}

// A marker left by a session that did not end cleanly makes the next connect check the file; a
// clean close removes it.
TEST(AccountSetOpen, SessionMarkerLivesFromConnectToACleanClose) {
  TempFolder folder;
  DbPathScope pathScope;
  DBPath = UpgradedSet(folder, "账套.MDB");
  EXPECT_FALSE(SessionMarkerExists(DBPath));
  // Without a data folder the marker goes to the user's data folder, never the working folder
  // (a tool or a test run from a source tree would leave it there).
  const QString savedAppPath = AppPath;
  AppPath.clear();
  EXPECT_FALSE(SessionMarkerPath(DBPath).startsWith(QDir::currentPath() + "/")) << SessionMarkerPath(DBPath).toStdString();
  EXPECT_TRUE(QFileInfo(SessionMarkerPath(DBPath)).isAbsolute());
  AppPath = savedAppPath;
  MessageRecorder messages;
  {
    TDM_Main module;
    ASSERT_TRUE(module.Connect());
    EXPECT_TRUE(SessionMarkerExists(DBPath));
    module.Disconnect();
    EXPECT_FALSE(SessionMarkerExists(DBPath));
    ASSERT_TRUE(module.Connect());
  }
  EXPECT_FALSE(SessionMarkerExists(DBPath));  // the module's end is a clean close too

  // After a crash the file is checked; a sound one opens.
  SetSessionMarker(DBPath);
  TDM_Main module;
  EXPECT_TRUE(module.Connect());
  EXPECT_TRUE(messages.Texts().isEmpty());
  // The same file damaged meanwhile while the program was away is refused.
  module.Disconnect();
  SetSessionMarker(DBPath);
  CorruptTablePage(DBPath, "GoodsInfo");
  EXPECT_FALSE(module.Connect());
  EXPECT_TRUE(messages.Texts().value(0).contains("账套文件已损坏")) << messages.Texts().value(0).toStdString();
}

// A damaged set is refused whenever the file is not the one this program closed cleanly, with no
// session marker to say so: copied, or damaged after the clean close. Neither connect nor the test
// connection writes a byte into it.
TEST(AccountSetOpen, ADamagedSetIsRefusedWithoutAMarkerAndNeverWritten) {
  TempFolder folder;
  DbPathScope pathScope;
  BusyTimeoutScope shortWait(100);
  const auto cut = [](const QString& path) { ASSERT_TRUE(QFile::resize(path, QFileInfo(path).size() - 1000)); };
  const auto corrupt = [](const QString& path) { CorruptTablePage(path, "DeptInfo"); };
  struct Case {
    const char* name;
    bool copied;  // a copy of a set closed cleanly, or that set itself
    std::function<void(const QString&)> damage;
  };
  const Case cases[] = {{"copy cut by 1,000 bytes", true, cut},
                        {"copy with a corrupt page", true, corrupt},
                        {"closed cleanly, then cut by 1,000 bytes", false, cut},
                        {"closed cleanly, then a corrupt page", false, corrupt}};
  int serial = 0;
  for (const Case& c : cases) {
    const QString set = UpgradedSet(folder, QStringLiteral("账套%1.MDB").arg(++serial));
    QString path = set;
    if (c.copied) {
      path = folder.File(QStringLiteral("副本%1.MDB").arg(serial));
      ASSERT_TRUE(QFile::copy(set, path));
    }
    ASSERT_FALSE(NeedsSoundnessCheck(set)) << c.name;  // as the program left it
    c.damage(path);
    ASSERT_FALSE(SessionMarkerExists(path)) << c.name;
    const QByteArray before = ReadFileBytes(path);

    TDM_Main module;
    MessageRecorder messages;
    DBPath = path;
    EXPECT_FALSE(module.Connect()) << c.name;
    EXPECT_FALSE(module.IsConnected()) << c.name;
    EXPECT_FALSE(module.TestConnect(path)) << c.name;
    ASSERT_EQ(messages.Texts().size(), 2) << c.name;
    EXPECT_TRUE(messages.Texts()[0].startsWith("数据库无法连接!\n账套文件已损坏(")) << messages.Texts()[0].toStdString();
    EXPECT_TRUE(messages.Texts()[1].startsWith("该数据库无法正确连接!\n账套文件已损坏(")) << messages.Texts()[1].toStdString();
    EXPECT_EQ(ReadFileBytes(path), before) << c.name;
    EXPECT_FALSE(QFileInfo::exists(path + "-journal")) << c.name;
    // Refused again next time: a refusal vouches for nothing.
    messages.Clear();
    EXPECT_FALSE(module.Connect()) << c.name;
    EXPECT_TRUE(NeedsSoundnessCheck(path)) << c.name;
  }
}

// Only a file exactly as this program closed it is spared the check: a copy, another program's
// write, a journal beside it, a session that did not end cleanly or a lost record all bring it back.
TEST(AccountSetOpen, OnlyTheFileAsThisProgramClosedItSkipsTheCheck) {
  TempFolder folder;
  DbPathScope pathScope;
  const QString set = UpgradedSet(folder, "账套.MDB");
  EXPECT_FALSE(NeedsSoundnessCheck(set));
  EXPECT_EQ(QFileInfo(CleanCloseRecordPath(set)).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

  const QString copy = folder.File("副本.MDB");
  ASSERT_TRUE(QFile::copy(set, copy));
  EXPECT_TRUE(NeedsSoundnessCheck(copy));
  {
    // Checked once and closed cleanly, the copy is spared too.
    TDM_Main module;
    MessageRecorder messages;
    DBPath = copy;
    ASSERT_TRUE(module.Connect());
  }
  EXPECT_FALSE(NeedsSoundnessCheck(copy));

  SetSessionMarker(set);
  EXPECT_TRUE(NeedsSoundnessCheck(set));
  ClearSessionMarker(set);
  EXPECT_FALSE(NeedsSoundnessCheck(set));
  {
    QFile journal(set + "-journal");
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("x");
  }
  EXPECT_TRUE(NeedsSoundnessCheck(set));
  QFile::remove(set + "-journal");
  {
    OtherProgram other(set);
    EXPECT_EQ(other.Exec("INSERT INTO DeptInfo (DeptName) VALUES ('另一台电脑')"), "");
  }
  EXPECT_TRUE(NeedsSoundnessCheck(set));
  RememberCleanClose(set);
  EXPECT_FALSE(NeedsSoundnessCheck(set));
  QFile::remove(CleanCloseRecordPath(set));
  EXPECT_TRUE(NeedsSoundnessCheck(set));
}

// A session that met a damaged page does not vouch for the file when it closes.
TEST(AccountSetOpen, ASessionThatMetDamageVouchesForNothing) {
  TempFolder folder;
  DbPathScope pathScope;
  DBPath = UpgradedSet(folder, "账套.MDB");
  MessageRecorder messages;
  {
    TDM_Main module;
    ASSERT_TRUE(module.Connect());
    CorruptTablePage(DBPath, "DeptInfo");
    EXPECT_FALSE(RunGuarded([] { ExecSql("SELECT * FROM DeptInfo"); }));
  }
  EXPECT_TRUE(NeedsSoundnessCheck(DBPath));
  messages.Clear();
  TDM_Main module;
  EXPECT_FALSE(module.Connect());
  EXPECT_TRUE(messages.Texts().value(0).contains("账套文件已损坏")) << messages.Texts().value(0).toStdString();
}

// The restore and the account-set list test a file before they use it.
TEST(AccountSetOpen, TestConnectAcceptsAJournalLeftByACrashAndChangesNothing) {
  TempFolder folder;
  DbPathScope pathScope;
  const QString good = UpgradedSet(folder, "好账套.MDB");
  const QString crashed = folder.File("crashed.MDB");
  CrashInTheMiddleOfACommit(good, crashed);
  const QByteArray before = ReadFileBytes(crashed);
  const QByteArray journal = ReadFileBytes(crashed + "-journal");
  ASSERT_FALSE(journal.isEmpty());

  TDM_Main module;
  MessageRecorder messages;
  EXPECT_TRUE(module.TestConnect(crashed));
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(' ').toStdString();
  EXPECT_EQ(ReadFileBytes(crashed), before);
  EXPECT_EQ(ReadFileBytes(crashed + "-journal"), journal);

  // Connecting plays the journal back: the unfinished rows are gone, the committed one is there.
  DBPath = crashed;
  ASSERT_TRUE(module.Connect());
  EXPECT_EQ(module.LookupValue("SELECT group_concat(DeptName) FROM DeptInfo"), "销售部");
  EXPECT_FALSE(QFileInfo::exists(crashed + "-journal"));
}

// The copy on which the check plays a crash's journal back is a scratch copy of the data folder:
// it and its journal private from the first byte, gone after the check, and what a killed check
// left is removed at the next start. Without a data folder it lies in a private temporary folder.
TEST(AccountSetOpen, TheCheckCopyOfACrashedSetIsAPrivateScratchCopy) {
  TempFolder folder;
  DbPathScope pathScope;
  const QString crashed = folder.File("crashed.MDB");
  CrashInTheMiddleOfACommit(UpgradedSet(folder, "好账套.MDB"), crashed);
  const QByteArray journal = ReadFileBytes(crashed + "-journal");
  const auto isPrivate = [](const QString& path) {
    return QFileInfo::exists(path) && (QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther |
                                                                   QFile::WriteGroup | QFile::WriteOther)) == 0;
  };

  for (const bool withDataFolder : {true, false}) {
    SCOPED_TRACE(withDataFolder ? "data folder" : "no data folder");
    TempFolder home;
    AppPathScope appScope(withDataFolder ? home.Path() : QString());
    QString copy;
    QMap<QString, QByteArray> leftByAKill;  // what a kill in the middle of the check leaves
    const CheckCopyHook previous = SetCheckCopyHook([&](const QString& path) {
      copy = path;
      EXPECT_TRUE(isPrivate(copy));
      EXPECT_TRUE(isPrivate(copy + "-journal"));
      EXPECT_EQ(ReadFileBytes(copy + "-journal"), journal);
      if (!withDataFolder) {
        EXPECT_EQ(QFile::permissions(QFileInfo(copy).absolutePath()) & (QFile::ReadOther | QFile::ReadGroup), 0);
        return;
      }
      EXPECT_EQ(QFileInfo(copy).absolutePath() + "/", home.File("Temp/"));
      EXPECT_TRUE(IsScratchFileName(copy));
      QDirIterator files(home.File("Temp"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (files.hasNext()) leftByAKill.insert(files.next(), ReadFileBytes(files.filePath()));
      EXPECT_EQ(leftByAKill.size(), 3);  // the copy, its journal and the record of them
    });
    QString reason;
    EXPECT_TRUE(CheckAccountSetFile(crashed, &reason)) << reason.toStdString();
    SetCheckCopyHook(previous);
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(copy + "-journal"));
    EXPECT_EQ(ReadFileBytes(crashed + "-journal"), journal);
    if (!withDataFolder) {
      EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).absolutePath()));
      continue;
    }
    QDirIterator after(home.File("Temp"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(after.hasNext()) << after.next().toStdString();

    for (auto it = leftByAKill.cbegin(); it != leftByAKill.cend(); ++it) ASSERT_TRUE(WriteFileBytes(it.key(), it.value()));
    EXPECT_TRUE(RemoveStaleScratchFiles().isEmpty());
    for (const QString& path : leftByAKill.keys()) EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
  }
}

TEST(Compaction, KeepsEveryRowShrinksInPlace) {
  TestDatabase db;
  MessageRecorder messages;
  {
    TransactionGuard guard;
    for (int i = 0; i < 2000; ++i)
      ExecSql("INSERT INTO TBGoodsPicture (GoodsID, Picture) VALUES (?, zeroblob(2000))", {i});
    ExecSql("INSERT INTO DeptInfo (DeptName) VALUES ('留下')");
    ASSERT_TRUE(guard.Commit());
  }
  {
    TransactionGuard guard;
    ExecSql("DELETE FROM TBGoodsPicture WHERE GoodsID >= 10");
    guard.CommitOrThrow();
  }
  const qint64 sizeBefore = QFileInfo(db.Path()).size();
  SignalCounter closing(DM_Main, &TDM_Main::ConnectionClosing);
  SignalCounter reopened(DM_Main, &TDM_Main::ConnectionReopened);

  EXPECT_TRUE(DM_Main->CompactDatabase());
  EXPECT_TRUE(messages.Texts().isEmpty());
  EXPECT_LT(QFileInfo(db.Path()).size(), sizeBefore);
  EXPECT_EQ(QDir(db.Folder().Path()).entryList(QDir::Files), QStringList{"Test.MDB"});  // no copy beside it
  EXPECT_EQ(closing.count(), 1);
  EXPECT_EQ(reopened.count(), 1);
  EXPECT_TRUE(DM_Main->IsConnected());
  EXPECT_EQ(db.Count("TBGoodsPicture"), 10);
  EXPECT_EQ(DM_Main->LookupValue("SELECT DeptName FROM DeptInfo"), "留下");
  EXPECT_EQ(QFileInfo(db.Path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

// Two programs on one file: compaction never takes the file from under the other program. While
// the other holds a write or a read, compaction is refused and changes nothing; the other's commit
// stands. An idle second program goes on working on the compacted file.
TEST(Compaction, ASecondProgramNeverLosesACommit) {
  BusyTimeoutScope shortWait(100);
  TestDatabase db;
  OtherProgram other(db.Path());
  MessageRecorder messages;
  const QString locked = "数据库压缩失败!\n账套文件正被其他程序使用,请稍后再试。";

  // A write pending in the other program.
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), "");
  ASSERT_EQ(other.Exec("INSERT INTO DeptInfo (DeptName) VALUES ('另一台电脑')"), "");
  EXPECT_FALSE(DM_Main->CompactDatabase());
  EXPECT_EQ(other.Exec("COMMIT"), "");
  EXPECT_EQ(messages.Texts(), QStringList{locked});

  // A read in progress in the other program (a statement not yet at its end).
  messages.Clear();
  {
    QSqlQuery reading(other.Db());
    reading.setForwardOnly(true);
    ASSERT_TRUE(reading.exec("SELECT * FROM SysRight"));
    ASSERT_TRUE(reading.next());
    EXPECT_FALSE(DM_Main->CompactDatabase());
  }
  EXPECT_EQ(messages.Texts(), QStringList{locked});

  // The other program idle: compaction runs; both go on and see each other's rows.
  messages.Clear();
  EXPECT_TRUE(DM_Main->CompactDatabase());
  EXPECT_TRUE(messages.Texts().isEmpty());
  EXPECT_EQ(other.Exec("INSERT INTO DeptInfo (DeptName) VALUES ('压缩以后')"), "");
  {
    TransactionGuard guard;
    ExecSql("INSERT INTO DeptInfo (DeptName) VALUES ('本机')");
    guard.CommitOrThrow();
  }
  EXPECT_EQ(DM_Main->LookupValue("SELECT group_concat(DeptName) FROM (SELECT DeptName FROM DeptInfo ORDER BY DeptID)"),
            "另一台电脑,压缩以后,本机");
  EXPECT_EQ(other.Scalar("SELECT count(*) FROM DeptInfo").toInt(), 3);
  EXPECT_EQ(QuickCheckDatabase(QString::fromLatin1(MainConnectionName)), "");
}

TEST(Compaction, RefusedInsideATransactionAndOnADamagedSet) {
  TestDatabase db;
  MessageRecorder messages;
  {
    TransactionGuard guard;
    ExecSql("INSERT INTO DeptInfo (DeptName) VALUES ('pending')");
    EXPECT_FALSE(DM_Main->CompactDatabase());
    EXPECT_TRUE(guard.Commit());
  }
  EXPECT_EQ(messages.Texts(), QStringList{"数据库压缩失败!"});
  EXPECT_EQ(db.Count("DeptInfo"), 1);

  messages.Clear();
  CorruptTablePage(db.Path(), "DeptInfo");
  const QByteArray before = ReadFileBytes(db.Path());
  EXPECT_FALSE(DM_Main->CompactDatabase());
  ASSERT_EQ(messages.Texts().size(), 1);
  EXPECT_TRUE(messages.Texts().first().startsWith("数据库压缩失败!\n账套文件已损坏(")) << messages.Texts().first().toStdString();
  EXPECT_EQ(ReadFileBytes(db.Path()), before);
}

// A backup of a damaged set would push a sound backup out of the folder: it is refused.
TEST(Backup, SnapshotOfADamagedSetIsRefusedAndLeavesNoCopy) {
  TempFolder folder;
  DbPathScope pathScope;
  const QString set = UpgradedSet(folder, "账套.MDB");
  QString error;
  ASSERT_TRUE(SnapshotDatabase(set, folder.File("sound.MDB"), &error)) << error.toStdString();
  {
    TDM_Main module;
    MessageRecorder messages;
    EXPECT_TRUE(module.TestConnect(folder.File("sound.MDB")));
  }
  CorruptTablePage(set, "DeptInfo");
  bool damaged = false;
  EXPECT_FALSE(SnapshotDatabase(set, folder.File("damaged.MDB"), &error, &damaged));
  EXPECT_TRUE(damaged);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(folder.File("damaged.MDB")));
  // Another failure is no damage.
  EXPECT_FALSE(SnapshotDatabase(folder.File("absent.MDB"), folder.File("none.MDB"), &error, &damaged));
  EXPECT_FALSE(damaged);
}

// A file that can only be read (marked read-only, an archive copy, a read-only share) opens
// read-only with a notice; nothing can be saved into it and it stays byte for byte as it was.
TEST(AccountSetOpen, AReadOnlySetOpensForLookingOnly) {
  TempFolder folder;
  DbPathScope pathScope;
  DBPath = UpgradedSet(folder, "只读.MDB");
  ASSERT_TRUE(QFile::setPermissions(DBPath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  const QByteArray before = ReadFileBytes(DBPath);
  MessageRecorder messages;
  {
    TDM_Main module;
    ASSERT_TRUE(module.Connect()) << messages.Texts().join(' ').toStdString();
    EXPECT_TRUE(module.IsReadOnly());
    EXPECT_EQ(messages.Texts(), QStringList{"账套文件是只读的,只能查看数据,不能保存任何修改。"});
    EXPECT_EQ(module.LookupValue("SELECT DeptName FROM DeptInfo"), "销售部");

    messages.Clear();
    EXPECT_FALSE(RunGuarded([] {
      TransactionGuard guard;
      ExecSql("INSERT INTO DeptInfo (DeptName) VALUES ('新部门')");
      guard.CommitOrThrow();
    }));
    EXPECT_FALSE(module.CompactDatabase());
    EXPECT_EQ(messages.Texts(), (QStringList{"账套文件是只读的,不能保存数据!", "数据库压缩失败!\n账套文件是只读的,不能保存数据!"}));
    EXPECT_FALSE(SessionMarkerExists(DBPath));  // nothing to check after a crash
  }
  EXPECT_EQ(ReadFileBytes(DBPath), before);

  // A read-only set that still needs an upgrade step cannot open; it says which step.
  const QString old = folder.File("旧.MDB");
  ASSERT_TRUE(QFile::copy(TestDatabase::TemplatePath(), old));
  ASSERT_TRUE(QFile::setPermissions(old, QFile::ReadOwner));
  const QByteArray oldBefore = ReadFileBytes(old);
  messages.Clear();
  DBPath = old;
  TDM_Main module;
  EXPECT_FALSE(module.Connect());
  EXPECT_EQ(messages.Texts(),
            QStringList{"数据库无法连接!\n账套文件是只读的,但需要升级(第1步:initial-stock table)。请把账套复制到可写的位置再打开。"});
  EXPECT_FALSE(module.IsConnected());
  EXPECT_EQ(ReadFileBytes(old), oldBefore);
}

// Connecting only reads when there is nothing to upgrade: a set another program is saving into
// or reading from opens at once, and the other program's work is not disturbed.
TEST(AccountSetOpen, ASetAnotherProgramIsUsingOpens) {
  TempFolder folder;
  DbPathScope pathScope;
  BusyTimeoutScope shortWait(100);
  DBPath = UpgradedSet(folder, "共享.MDB");
  OtherProgram other(DBPath);
  MessageRecorder messages;
  TDM_Main module;

  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), "");
  ASSERT_EQ(other.Exec("INSERT INTO DeptInfo (DeptName) VALUES ('其他电脑')"), "");
  EXPECT_TRUE(module.Connect()) << messages.Texts().join(' ').toStdString();
  EXPECT_EQ(module.LookupValue("SELECT count(*) FROM DeptInfo"), "1");  // not yet committed
  module.Disconnect();
  EXPECT_EQ(other.Exec("COMMIT"), "");

  {
    QSqlQuery reading(other.Db());
    reading.setForwardOnly(true);
    ASSERT_TRUE(reading.exec("SELECT * FROM SysRight"));
    ASSERT_TRUE(reading.next());
    EXPECT_TRUE(module.Connect()) << messages.Texts().join(' ').toStdString();
  }
  EXPECT_EQ(module.LookupValue("SELECT count(*) FROM DeptInfo"), "2");
  EXPECT_TRUE(messages.Texts().isEmpty());
}
