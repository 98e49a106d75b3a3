// A damaged set never reaches a backup. The set is damaged after a clean close, as a failing disk
// or a network share leaves it, and then met by every way into it and every way a backup is made:
// no backup is written, every backup already there keeps its bytes, and each refusal says what to do.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "core/maintenance/BackupRestore.h"
#include "core/shell/AccountSetCheck.h"
#include "core/shell/MailBackup.h"
#include "support/core/DamagedFiles.h"
#include "support/core/OtherProgram.h"
#include "support/core/SmtpTestServer.h"
#include "support/core/TestDatabase.h"

namespace {

const QDate Today(2024, 3, 5);

// A data folder with one set in Data/ that was used and closed cleanly, a backup made by hand
// and an automatic one of today in Backup/, and mail settings pointing at a test server.
class DamagedSet : public ::testing::Test {
 protected:
  DamagedSet()
      : savedAppPath_(AppPath), savedCfgPath_(CfgPath), savedIni_(IniFileName), savedAutoBackPath_(AutoBackPath),
        savedSetName_(AccountCoverName) {
    InitAppPaths(home_.Path());
    AutoBackPath = AppPath + QStringLiteral("Backup/");
    AccountCoverName = QStringLiteral("默认账套");
  }
  ~DamagedSet() override {
    AppPath = savedAppPath_;
    CfgPath = savedCfgPath_;
    IniFileName = savedIni_;
    AutoBackPath = savedAutoBackPath_;
    AccountCoverName = savedSetName_;
  }

  // The set, used and closed cleanly, with its backups; returns its path (DBPath).
  QString UsedSetWithBackups(const SmtpTestServer& server) {
    MessageRecorder quiet;
    DBPath = AppPath + QStringLiteral("Data/默认账套.MDB");
    EXPECT_TRUE(MakePrivateFolder(AppPath + QStringLiteral("Data")));
    EXPECT_TRUE(QFile::copy(TestDatabase::TemplatePath(), DBPath));
    MakeFilePrivate(DBPath);
    EXPECT_TRUE(db_.Module()->Connect());
    {
      TransactionGuard guard;
      for (int i = 0; i < 5; ++i) ExecSql(QStringLiteral("INSERT INTO DeptInfo (DeptName) VALUES (?)"), {QStringLiteral("部门%1").arg(i)});
      guard.CommitOrThrow();
    }
    UseTestMailServer(server.Address());
    EXPECT_EQ(BackupDatabaseTo(ProposedBackupFile(AccountCoverName, Today)).outcome, TBackupOutcome::Done);
    EXPECT_FALSE(AutoBackupDatabase(AutoBackPath, Today).isEmpty());
    db_.Module()->Disconnect();
    EXPECT_FALSE(NeedsSoundnessCheck(DBPath));  // as the program left it
    return DBPath;
  }

  TempFolder home_;
  QString savedAppPath_, savedCfgPath_, savedIni_, savedAutoBackPath_, savedSetName_;
  TestDatabase db_;
};

}  // namespace

TEST_F(DamagedSet, NoBackupEverReceivesADamagedSet) {
  SmtpTestServer server(SmtpTestServer::Tls::StartTls);
  ASSERT_EQ(server.Error(), "");
  BusyTimeoutScope shortWait(100);

  enum class Open {
    Refused,           // the connect refuses it, naming the damage and the backups
    ToldAtFirstRead,   // opens unchecked (closed cleanly, size and time kept); the first read of the
                       // damaged table is refused (the connect's own upgrade may be that read)
    Unseen,            // opens, and nothing it reads is damaged: only the full check finds it
  };
  const struct {
    const char* name;
    std::function<void(const QString&)> damage;
    Open open;
    bool testConnectRefuses;
  } cases[] = {
      {"an index page changed in place, size and time kept",
       [](const QString& path) { ChangeIndexKeyInPlace(path, "IX_DeptInfo_DeptName", "部门3", "部门7"); }, Open::Unseen,
       false},
      {"a table page changed in place, size and time kept",
       [](const QString& path) { DamagePageInPlace(path, "DeptInfo", PageDamage::Garbage); }, Open::ToldAtFirstRead, true},
      {"a zeroed page, size and time kept",
       [](const QString& path) { DamagePageInPlace(path, "DeptInfo", PageDamage::Zeroed); }, Open::ToldAtFirstRead, true},
      {"a cut file", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, QFileInfo(path).size() - 3 * 4096)); },
       Open::Refused, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh data folder for each damage.
    InitAppPaths(home_.File(c.name));
    AutoBackPath = AppPath + QStringLiteral("Backup/");
    const QString set = UsedSetWithBackups(server);
    const auto backupsBefore = FolderContents(AppPath + QStringLiteral("Backup"));
    ASSERT_EQ(backupsBefore.size(), 2u);
    const std::size_t mailsBefore = server.Messages().size();
    ASSERT_NO_FATAL_FAILURE(c.damage(set));
    if (c.open != Open::Refused) {
      ASSERT_FALSE(NeedsSoundnessCheck(set));  // the clean close still vouches for it
    }
    // Each refusal names the damage and the way back from a backup.
    const auto saysWhatToDo = [](const QString& text) {
      return text.contains(QStringLiteral("账套文件已损坏(")) && text.contains(QStringLiteral("恢复")) &&
             text.contains(QDir::toNativeSeparators(AppPath + QStringLiteral("Backup/")));
    };
    MessageRecorder messages;

    // Connect.
    const bool connected = db_.Module()->Connect();
    if (c.open == Open::Refused) {
      EXPECT_FALSE(connected);
      ASSERT_EQ(messages.Texts().size(), 1u);
      EXPECT_TRUE(saysWhatToDo(messages.Texts()[0])) << messages.Texts()[0].toStdString();
    } else if (c.open == Open::Unseen) {
      EXPECT_TRUE(connected);
      EXPECT_TRUE(RunGuarded([] { ExecSql(QStringLiteral("SELECT * FROM DeptInfo")); }));
      EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('|').toStdString();
    } else {
      if (connected) {
        EXPECT_FALSE(RunGuarded([] { ExecSql(QStringLiteral("SELECT * FROM DeptInfo")); }));
      }
      ASSERT_EQ(messages.Texts().size(), 1u);
      EXPECT_TRUE(saysWhatToDo(messages.Texts()[0])) << messages.Texts()[0].toStdString();
    }

    // The test connection (a set chosen or added in the sign-in, a backup offered to the restore).
    messages.Clear();
    EXPECT_EQ(db_.Module()->TestConnect(set), !c.testConnectRefuses);
    if (c.testConnectRefuses) {
      ASSERT_EQ(messages.Texts().size(), 1u);
      EXPECT_TRUE(saysWhatToDo(messages.Texts()[0])) << messages.Texts()[0].toStdString();
    }

    // A backup by hand, over the one of today, which the user agrees to replace.
    messages.Clear();
    const TBackupResult byHand = BackupDatabaseTo(ProposedBackupFile(AccountCoverName, Today));
    EXPECT_EQ(byHand.outcome, TBackupOutcome::Refused);
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_EQ(messages.Messages().back().kind, MsgKind::Error);
    EXPECT_TRUE(messages.Texts().back().startsWith(QStringLiteral("数据库备份失败:账套文件已损坏(")))
        << messages.Texts().back().toStdString();
    EXPECT_TRUE(saysWhatToDo(messages.Texts().back()));
    EXPECT_TRUE(messages.Texts().back().contains(QStringLiteral("数据库恢复")));

    // The automatic backup at exit.
    messages.Clear();
    EXPECT_EQ(AutoBackupDatabase(AutoBackPath, Today), QString());
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_TRUE(messages.Texts()[0].startsWith(QStringLiteral("自动备份失败:账套文件已损坏("))) << messages.Texts()[0].toStdString();
    EXPECT_TRUE(saysWhatToDo(messages.Texts()[0]));

    // The mailed backup (at exit or "现在上传"). Its settings are in the set: a set that did not
    // open has none to mail with, and the connect has said why.
    messages.Clear();
    const QString mailed = RefusalText([] { MailDatabaseBackup(); });
    if (connected) {
      EXPECT_TRUE(mailed.startsWith(QStringLiteral("备份邮件没有发送:账套文件已损坏("))) << mailed.toStdString();
      EXPECT_TRUE(saysWhatToDo(mailed));
    } else {
      EXPECT_FALSE(mailed.isEmpty());
    }
    EXPECT_EQ(server.Messages().size(), mailsBefore);

    db_.Module()->Disconnect();
    // Whatever the session saw of the damage, the next start checks the set again.
    EXPECT_TRUE(NeedsSoundnessCheck(set));
    EXPECT_EQ(FolderContents(AppPath + QStringLiteral("Backup")), backupsBefore);
    EXPECT_EQ(QDir(AppPath + QStringLiteral("Temp")).entryList({QStringLiteral("*.zip"), QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
              QStringList());
  }
}
