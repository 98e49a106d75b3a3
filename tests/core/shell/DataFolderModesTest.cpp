// A data folder is private to its user: after a session that does what leaves files behind (the
// start, a sign-in, settings and a column layout, an import, a mail password and mailed backups,
// a backup by hand, an automatic one and a restore), every folder in it is 0700 and every file 0600.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/base/IniFile.h"
#include "core/base/IniKeys.h"
#include "core/base/Storage.h"
#include "core/controls/ExcelImport.h"
#include "core/controls/GridLayout.h"
#include "core/maintenance/BackupRestore.h"
#include "core/masterdata/ExcelImports.h"
#include "core/shell/AccountCover.h"
#include "core/shell/DataHome.h"
#include "core/shell/LoginController.h"
#include "core/shell/MailBackup.h"
#include "support/core/SmtpTestServer.h"
#include "support/core/TestDatabase.h"
#include "support/core/WorkbookFixtures.h"

namespace {

// The globals a start and a sign-in set, put back afterwards.
class SessionGlobals {
 public:
  SessionGlobals()
      : appPath_(AppPath), cfgPath_(CfgPath), ini_(IniFileName), autoBackPath_(AutoBackPath), setName_(AccountCoverName) {}
  ~SessionGlobals() {
    AppPath = appPath_;
    CfgPath = cfgPath_;
    IniFileName = ini_;
    AutoBackPath = autoBackPath_;
    AccountCoverName = setName_;
  }

 private:
  QString appPath_, cfgPath_, ini_, autoBackPath_, setName_;
};

}  // namespace

TEST(DataFolderModes, EverythingASessionLeavesInTheDataFolderIsPrivate) {
  TestDatabase db;  // DM_Main
  SessionGlobals globals;
  MessageRecorder messages;  // Yes to every question
  FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
  SmtpTestServer server(SmtpTestServer::Tls::StartTls);
  ASSERT_EQ(server.Error(), "");
  TempFolder root;
  const QString home = root.File("VARLO");

  // The start.
  QString inUse;
  const auto lock = LockDataFolder(home, &inUse);
  ASSERT_TRUE(lock) << inUse.toStdString();
  const DataHomeSetup setup = PrepareDataHome(root.File("program"), home);
  ASSERT_TRUE(setup.ok) << setup.message.toStdString();
  InitAppPaths(setup.folder);
  AccountCoverList list;
  DBPath = ChooseAccountSet(list);
  TLoginController login(list);
  login.FillAccountSets(0);
  ASSERT_TRUE(login.Connected());
  login.EnsureFirstAdministrator();
  ASSERT_TRUE(login.SignIn("Admin", ""));
  AutoBackPath = AppPath + "Backup/";

  // Settings and a column layout.
  IniWrite(IniKeys::AutoBack, QStringLiteral("1"));
  ASSERT_TRUE(IniReadBool(IniKeys::AutoBack));
  GridLayout layout;
  layout.sortField = QStringLiteral("GoodsName");
  ASSERT_TRUE(SaveGridLayout(GridLayoutFileName("TFm_GoodsManage"), layout));

  // An import from a workbook the user keeps elsewhere.
  const QString sheet = root.File("客户.xlsx");
  ASSERT_TRUE(WriteSheetFile(sheet, {{"名称", "联系电话"}, {"甲公司", "111"}}));
  TPartnerImporter importer(2, 0);
  TImportScheme scheme(importer);
  ASSERT_TRUE(scheme.ReadHeader(sheet)) << scheme.ReadError().toStdString();
  EXPECT_EQ(scheme.Import().imported, 1);

  // The mail password, a mailed backup the server refuses, whose zip goes, and one it takes.
  UseTestMailServer(server.Address(), "wrong");
  EXPECT_FALSE(MailDatabaseBackup());
  EXPECT_EQ(QDir(AppPath + "Temp").entryList({"*.zip"}, QDir::Files), QStringList());
  UseTestMailServer(server.Address());
  ASSERT_TRUE(MailDatabaseBackup()) << messages.Texts().join('|').toStdString();

  // A backup by hand, the automatic one at exit, and a restore from the first.
  const QString backup = ProposedBackupFile(AccountCoverName, Clock::Today());
  ASSERT_EQ(BackupDatabaseTo(backup).outcome, TBackupOutcome::Done);
  ASSERT_FALSE(AutoBackupDatabase(AutoBackPath, Clock::Today()).isEmpty());
  ASSERT_EQ(RestoreDatabaseFrom(backup).outcome, TRestoreOutcome::Restored) << messages.Texts().join('|').toStdString();
  ASSERT_TRUE(db.Module()->Connect());
  db.Module()->Disconnect();
  LoggedIn = false;

  // The walk: "mode name" for everything, the data folder first.
  QStringList listing{QStringLiteral("%1 .").arg(ModeOf(home), 4, 8, QLatin1Char('0'))};
  QStringList wrong;
  if (ModeOf(home) != 0700) wrong << listing.first();
  QDirIterator it(home, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info(path);
    const int mode = ModeOf(path);
    const QString line = QStringLiteral("%1 %2%3").arg(mode, 4, 8, QLatin1Char('0')).arg(QDir(home).relativeFilePath(path), info.isDir() ? QStringLiteral("/") : QString());
    listing << line;
    if (info.isSymLink() || mode != (info.isDir() ? 0700 : 0600)) wrong << line;
  }
  EXPECT_EQ(wrong, QStringList()) << listing.join('\n').toStdString();
  // What the session left, among the rest.
  for (const char* expected :
       {"0600 Varlo.lock", "0600 AccountCover.DB", "0600 Varlo.ini", "0600 Registry.ini", "0600 MailPasswords.json",
        "0700 Data/", "0600 Data/默认账套.MDB", "0700 Backup/", "0600 Backup/默认账套20240305.MDB",
        "0600 Backup/默认账套202403051.MDB", "0600 Backup/默认账套20240305恢复前.MDB", "0700 Cfg/",
        "0600 Cfg/TFm_GoodsManageMainCfg.Ini", "0700 Temp/", "0600 Temp/Varlo202403050930.zip"})
    EXPECT_TRUE(listing.contains(QString::fromUtf8(expected))) << expected << "\n" << listing.join('\n').toStdString();
}
