// Where the program writes: started as main() starts it, in a home of its own, it signs in, posts a
// bill, saves the mail settings and exits with the automatic and the mailed backup, and every file
// it wrote lies in the data folder (the README says so).

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <map>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/bills/BillService.h"
#include "core/maintenance/MailSettings.h"
#include "core/shell/DataHome.h"
#include "core/shell/DataModule.h"
#include "core/shell/Options.h"
#include "core/shell/ShellHooks.h"
#include "gui/shell/Login.h"
#include "gui/shell/Main.h"
#include "gui/shell/Skin.h"
#include "support/core/OtherProgram.h"
#include "support/core/SmtpTestServer.h"
#include "support/gui/GuiTestSupport.h"

void RegisterMaintenanceWindows();

namespace {

// Points the user's folders (home, configuration, data, cache, temporary files) into one folder
// for a scope, as a fresh login would have them.
class HomeScope {
 public:
  explicit HomeScope(const QString& root) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR", "VARLO_HOME"})
      saved_.emplace_back(name, qgetenv(name));
    const QString dirs[] = {root + "home", root + "home/.config", root + "home/.local/share", root + "home/.cache",
                            root + "tmp"};
    for (const QString& dir : dirs) QDir().mkpath(dir);
    qputenv("HOME", dirs[0].toUtf8());
    qputenv("XDG_CONFIG_HOME", dirs[1].toUtf8());
    qputenv("XDG_DATA_HOME", dirs[2].toUtf8());
    qputenv("XDG_CACHE_HOME", dirs[3].toUtf8());
    qputenv("TMPDIR", dirs[4].toUtf8());
    qunsetenv("VARLO_HOME");
  }
  ~HomeScope() {
    for (const auto& [name, value] : saved_) {
      if (value.isNull())
        qunsetenv(name);
      else
        qputenv(name, value);
    }
  }

 private:
  std::vector<std::pair<const char*, QByteArray>> saved_;
};

QStringList FilesUnder(const QString& root) {
  QStringList files;
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  return files;
}

// A stock-in bill of one goods, posted.
void PostOneStockInBill(const QString& goodsName) {
  TransactionGuard guard;
  ExecSql("INSERT INTO GoodsInfo (GoodsName, GoodCode, IsValid) VALUES (?, 'G1', 1)", {goodsName});
  ExecSql("INSERT INTO StorageInfo (StorageCode, StorageName) VALUES ('K1', '一号库')");
  ExecSql("INSERT INTO StockBill (StockBillCode, ProviderID, StockDate, UserID, RealPay, StorageID, ShouldPay, "
          "StockTypeID, AddDate, IsSent, IsCancelImport) VALUES ('RK-1', 1, '2024-03-05', 1, 0, 1, 50, 1, "
          "'2024-03-05', 0, 0)");
  ExecSql("INSERT INTO StockDetail (StockBillID, GoodsID, Amount, UnitPrice, StorageID) VALUES (1, 1, 10, 5, 1)");
  guard.CommitOrThrow();
  DM_Main->Bills()->PostStockIn(1);
}

// One run of the program on a data folder, as main() runs it: start, sign in as Admin, the work,
// exit (with what the settings ask for at exit).
void RunProgramOn(const QString& folder, const std::function<void()>& work) {
  InitAppPaths(folder);
  LoggedIn = false;
  MainShown = false;
  auto main = std::make_unique<TFm_Main>();
  ASSERT_TRUE(main->FormCreate());
  {
    TDM_Main module;
    WhenModalShown([](QWidget* w) {
      auto* login = qobject_cast<TFm_Login*>(w);
      ASSERT_NE(login, nullptr);
      login->UserBox()->setCurrentText("Admin");
      login->PassBox()->setText("");
      login->BitBtn1Click();
    });
    ASSERT_TRUE(main->LoginAndSetup());
    ASSERT_TRUE(LoggedIn);
    work();
    main->show();
    EXPECT_TRUE(main->close());
    main.reset();
  }
  SetSkinActive(false);
  LoggedIn = false;
  MainShown = false;
}

}  // namespace

TEST(DataFolderFiles, EverythingTheProgramWritesLiesInTheDataFolder) {
  QApplication::setQuitOnLastWindowClosed(false);
  SmtpTestServer server(SmtpTestServer::Tls::StartTls);
  ASSERT_EQ(server.Error(), "");
  TempFolder root;
  const QString savedAppPath = AppPath, savedCfg = CfgPath, savedIni = IniFileName, savedDb = DBPath;
  {
    HomeScope home(root.Path());
    MessageRecorder messages;
    // As main() starts.
    const QString folder = DataHomeFolder();
    EXPECT_EQ(folder, root.Path() + "home/.local/share/DREVAN/VARLO");
    QString inUse;
    const auto instance = LockDataFolder(folder, &inUse);
    ASSERT_TRUE(instance) << inUse.toStdString();
    const DataHomeSetup setup = PrepareDataHome(QCoreApplication::applicationDirPath(), folder);
    ASSERT_TRUE(setup.ok) << setup.message.toStdString();
    RegisterMaintenanceWindows();
    RunProgramOn(setup.folder, [&] {
      ASSERT_NO_THROW(PostOneStockInBill("电缆")) << messages.Texts().join("|").toStdString();

      // The mail settings, with the password.
      bool kept = false;
      TMailSettings mail = LoadMailSettings(&kept);
      mail.mailServer = server.Address();
      mail.mailUser = "backup";
      mail.mailAddress = "sales@example.com";
      mail.receiveMailAddress = "boss@example.com";
      SaveMailSettings(mail, QString("s3cret-Pw"));
      IniWrite(IniKeys::MailCAFile, SharedTestCertificates().caFile);

      // Exit with both backups.
      IniWrite(IniKeys::AutoBack, "1");
      IniWrite(IniKeys::BackByMail, "1");
    });
    EXPECT_EQ(server.Messages().size(), 1u) << messages.Texts().join("|").toStdString();
    // The README's list.
    const QDir data(folder);
    for (const char* expected : {"AccountCover.DB", "Varlo.ini", "Registry.ini", "MailPasswords.json", "Varlo.lock",
                                 "Data/默认账套.MDB"})
      EXPECT_TRUE(data.exists(QString::fromUtf8(expected))) << expected;
    EXPECT_EQ(QDir(folder + "/Backup").entryList({"默认账套*.MDB"}, QDir::Files).size(), 1);
    EXPECT_FALSE(QDir(folder + "/Temp").entryList({"Varlo*.zip"}, QDir::Files).isEmpty());
  }
  QStringList outside;
  for (const QString& file : FilesUnder(root.Path()))
    if (!file.startsWith(root.Path() + "home/.local/share/DREVAN/VARLO/")) outside << file;
  EXPECT_TRUE(outside.isEmpty()) << outside.join("\n").toStdString();
  AppPath = savedAppPath;
  CfgPath = savedCfg;
  IniFileName = savedIni;
  DBPath = savedDb;
  LoggedIn = false;
  MainShown = false;
  ShellHooks::MailBackupAtShutdown = nullptr;
}

// A copy of a data folder ("cp -a") made after a session with automatic backups on is a data
// folder of its own: signed into, posted in and left with the automatic backup, it backs up into
// its own Backup/ and leaves every byte of the original as it was, also when the original's set
// holds the backup folder as an earlier version stored it (the original's full path).
TEST(DataFolderFiles, ACopiedDataFolderBacksUpIntoItselfAndLeavesTheOriginalAsItWas) {
  QApplication::setQuitOnLastWindowClosed(false);
  const QString savedAppPath = AppPath, savedCfg = CfgPath, savedIni = IniFileName, savedDb = DBPath;
  MessageRecorder messages;
  FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(18, 0)));
  for (const bool storedByEarlierVersion : {false, true}) {
    SCOPED_TRACE(storedByEarlierVersion ? "stored by an earlier version" : "stored by this program");
    TempFolder root;
    const QString original = root.File("D");
    const QString copy = root.File("C");
    // The session on D with automatic backups on.
    QDir().mkpath(original);
    InitAppPaths(original);
    IniWrite(IniKeys::AutoBack, "1");
    RunProgramOn(original, [] {});
    const QString originalSet = original + "/Data/默认账套.MDB";
    ASSERT_EQ(OtherProgram(originalSet).Scalar("SELECT ParamValue FROM SysParam WHERE ParamName = 'AutoBackPath'").toString(),
              "Backup/");
    ASSERT_TRUE(QFile::exists(original + "/Backup/默认账套20240305.MDB"));
    if (storedByEarlierVersion) {
      OtherProgram(originalSet).Exec("UPDATE SysParam SET ParamValue = ? WHERE ParamName = 'AutoBackPath'",
                                     {original + "/Backup/"});
      IniWrite(IniKeys::AutoBackPath, original + "/Backup/");
    }

    ASSERT_EQ(QProcess::execute("cp", {"-a", original, copy}), 0);
    const auto before = FolderContents(original);

    QString shownFolder;
    RunProgramOn(copy, [&] {
      EXPECT_EQ(DBPath, copy + "/Data/默认账套.MDB");
      EXPECT_EQ(AutoBackPath, copy + "/Backup/");
      shownFolder = ReadOptions(CurrentOptionAccess()).autoBackPath;
      ASSERT_NO_THROW(PostOneStockInBill("只在副本里的电缆"));
    });
    // 选项 shows the copy's folder, the set keeps it as the data folder's own.
    EXPECT_EQ(shownFolder, copy + "/Backup/");
    EXPECT_EQ(OtherProgram(copy + "/Data/默认账套.MDB")
                  .Scalar("SELECT ParamValue FROM SysParam WHERE ParamName = 'AutoBackPath'")
                  .toString(),
              "Backup/");

    EXPECT_TRUE(FolderContents(original) == before) << "the original folder changed";
    const QString copysBackup = copy + "/Backup/默认账套202403051.MDB";
    ASSERT_TRUE(QFile::exists(copysBackup)) << QDir(copy + "/Backup").entryList().join(" ").toStdString();
    EXPECT_NE(ReadFileBytes(copysBackup).indexOf("只在副本里的电缆"), -1);
    EXPECT_EQ(ReadFileBytes(copy + "/Backup/默认账套20240305.MDB"), before.at("Backup/默认账套20240305.MDB"));
  }
  EXPECT_TRUE(messages.Texts(MsgKind::Error).isEmpty()) << messages.Texts().join("|").toStdString();
  AppPath = savedAppPath;
  CfgPath = savedCfg;
  IniFileName = savedIni;
  DBPath = savedDb;
}
