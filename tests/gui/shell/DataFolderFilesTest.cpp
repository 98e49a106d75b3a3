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

// Every folder and file under a folder (the copy's subtree left out), files with their bytes.
std::map<QString, QByteArray> TreeOutside(const QString& root, const QString& leftOut) {
  std::map<QString, QByteArray> tree;
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path == leftOut || path.startsWith(leftOut + "/")) continue;
    tree[QDir(root).relativeFilePath(path)] = QFileInfo(path).isDir() ? QByteArray("<folder>") : ReadFileBytes(path);
  }
  return tree;
}

// A copy of a data folder ("cp -a") made after a session with automatic backups on is a data
// folder of its own: signed into, posted in and left with the automatic backup, it backs up into
// itself and writes or creates nothing outside itself, also when the original's set holds the
// backup folder as an earlier version stored it: the original's full path (its Backup/ or a folder
// chosen in it), or the default of a data folder that has since moved and is gone, which is not
// made again: the backup goes to the copy's Backup/ and the message says so.
TEST(DataFolderFiles, ACopiedDataFolderBacksUpIntoItselfAndLeavesTheOriginalAsItWas) {
  QApplication::setQuitOnLastWindowClosed(false);
  const QString savedAppPath = AppPath, savedCfg = CfgPath, savedIni = IniFileName, savedDb = DBPath;
  FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(18, 0)));
  const struct {
    const char* name;
    QString stored;        // in the original's set and settings, under root (empty: as this program stores it)
    QString copysStored;   // what the copy's set keeps afterwards ("%1" the root)
    QString copysBackup;   // the backup of the copy's session, under the copy
    bool told;             // whether the exit names where the backup went
  } cases[] = {
      {"stored by this program", "", "Backup/", "Backup/默认账套202403051.MDB", false},
      {"the original's Backup/ in full", "D/Backup/", "Backup/", "Backup/默认账套202403051.MDB", false},
      {"a folder chosen in the original, in full", "D/自动备份/", "自动备份/", "自动备份/默认账套20240305.MDB", false},
      {"the default of a data folder that moved", "gone/Backup/", "%1gone/Backup/", "Backup/默认账套202403051.MDB", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MessageRecorder messages;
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
    if (!c.stored.isEmpty()) {
      const QString full = root.Path() + c.stored;
      if (c.stored.startsWith("D/")) {
        ASSERT_TRUE(QDir().mkpath(full));
      }
      OtherProgram(originalSet).Exec("UPDATE SysParam SET ParamValue = ? WHERE ParamName = 'AutoBackPath'", {full});
      IniWrite(IniKeys::AutoBackPath, full);
    }

    ASSERT_EQ(QProcess::execute("cp", {"-a", original, copy}), 0);
    const auto before = TreeOutside(root.Path(), copy);
    messages.Clear();

    QString shownFolder;
    RunProgramOn(copy, [&] {
      EXPECT_EQ(DBPath, copy + "/Data/默认账套.MDB");
      shownFolder = ReadOptions(CurrentOptionAccess()).autoBackPath;
      ASSERT_NO_THROW(PostOneStockInBill("只在副本里的电缆"));
    });
    const QString copysStored = c.copysStored.contains("%1") ? c.copysStored.arg(root.Path()) : c.copysStored;
    // 选项 shows the folder in use, the set keeps it as the data folder's own.
    EXPECT_EQ(shownFolder, QDir::isRelativePath(copysStored) ? copy + "/" + copysStored : copysStored);
    EXPECT_EQ(OtherProgram(copy + "/Data/默认账套.MDB")
                  .Scalar("SELECT ParamValue FROM SysParam WHERE ParamName = 'AutoBackPath'")
                  .toString(),
              copysStored);

    EXPECT_TRUE(TreeOutside(root.Path(), copy) == before) << "something outside the copy changed";
    const QString copysBackup = copy + "/" + c.copysBackup;
    ASSERT_TRUE(QFile::exists(copysBackup)) << FilesUnder(copy).join(" ").toStdString();
    EXPECT_NE(ReadFileBytes(copysBackup).indexOf("只在副本里的电缆"), -1);
    EXPECT_EQ(ReadFileBytes(copy + "/Backup/默认账套20240305.MDB"), before.at("D/Backup/默认账套20240305.MDB"));
    const QStringList told = messages.Texts().filter("文件自动备份目录不存在");
    if (c.told) {
      ASSERT_EQ(told.size(), 1) << messages.Texts().join("|").toStdString();
      EXPECT_TRUE(told[0].contains(copysBackup)) << told[0].toStdString();
      EXPECT_TRUE(told[0].contains(root.Path() + c.stored)) << told[0].toStdString();
    } else {
      EXPECT_TRUE(told.isEmpty()) << told.join("|").toStdString();
    }
    EXPECT_TRUE(messages.Texts(MsgKind::Error).isEmpty()) << messages.Texts().join("|").toStdString();
  }
  AppPath = savedAppPath;
  CfgPath = savedCfg;
  IniFileName = savedIni;
  DBPath = savedDb;
}
