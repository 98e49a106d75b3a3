// The backup, restore and data initialisation dialogs: reached from the main window by the rights
// that enable them, what they do on real data, and pictures of the three.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>

#include "core/base/Clock.h"
#include "core/base/Common.h"
#include "core/maintenance/BackupRestore.h"
#include "core/shell/Rights.h"
#include "gui/controls/KtEdit.h"
#include "gui/maintenance/Backup.h"
#include "gui/maintenance/DataInit.h"
#include "gui/maintenance/Restore.h"
#include "gui/shell/Login.h"
#include "gui/shell/MdiWallPaper.h"
#include "gui/shell/Skin.h"
#include "support/gui/MainWindowFixture.h"
#include "support/core/OtherProgram.h"
#include "support/core/StockFixture.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Everything RegisterMaintenanceWindows registers, removed again after each test.
const QStringList OwnKeys{"ShowBackup", "ShowRestore", "ShowDataInit", "ShowDBUpSet", "TFm_ExecSQL", "ShowOnlineUpdate"};

// ASSERT_NE only returns from this helper, so a missing button fails the test but the caller goes
// on.
void Click(QWidget* parent, const char* name) {
  auto* button = parent->findChild<QAbstractButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  button->click();
}

// Runs a show procedure or command; the action gets the modal dialog it opens, which is closed
// afterwards when the action left it open. The class name of what opened, empty when nothing did.
QString RunModal(const std::function<void()>& open, const std::function<void(QDialog&)>& action = {}) {
  // Set by the modal hook to the class name of the first modal dialog that appears; it stays empty
  // when none appears.
  QString opened;
  // The hook is installed before open() so that a modal exec started inside open() is caught.
  WhenModalShown([&](QWidget* modal) {
    opened = QString::fromLatin1(modal->metaObject()->className());
    auto* dialog = static_cast<QDialog*>(modal);
    if (action) action(*dialog);
    // Rejecting ends the exec inside open(), so open() can return.
    if (dialog->isVisible()) dialog->reject();
  });
  open();
  if (opened.isEmpty()) {
    // Nothing opened: a dialog of our own takes the waiting action.
    QDialog standIn;
    standIn.exec();
    return QString();
  }
  return opened;
}

// Registers the maintenance windows and lists their keys in f.registered. It fixes the account
// name so that proposed file names can be predicted, for example "默认账套20240305.MDB".
class BackupDialogs : public ::testing::Test {
 protected:
  BackupDialogs() {
    RegisterMaintenanceWindows();
    for (const QString& key : OwnKeys) f.registered.push_back(key);
    AccountCoverName = QStringLiteral("默认账套");
  }

  MainWindowFixture f;
  MessageRecorder messages;
};

}  // namespace

// In these rows, backup and restore are enabled for user type 0 or by the matching right.
// Initialisation is enabled only for user 1, whatever the type or rights.
TEST_F(BackupDialogs, TheCommandsFollowTheRightsAndTheShowProceduresCheckAgain) {
  const struct {
    int userId;
    int userType;
    std::set<int> rights;
    bool backup, restore, init;
  } cases[] = {
      {1, 0, {}, true, true, true},
      {2, 1, {RightBackup}, true, false, false},
      {2, 1, {RightRestore}, false, true, false},
      {1, 1, {}, false, false, true},
      {2, 0, {}, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "user " << c.userId << " type " << c.userType);
    f.SignIn(c.userId, c.userType, c.rights);
    EXPECT_EQ(f.Main().MenuAction("M_DBBackup")->isEnabled(), c.backup);
    EXPECT_EQ(f.Main().MenuAction("M_DBRestore")->isEnabled(), c.restore);
    EXPECT_EQ(f.Main().MenuAction("N_DataInit")->isEnabled(), c.init);
    EXPECT_EQ(f.Main().MenuAction("M_DBBackup")->text(), "数据库备份(&B)");
    EXPECT_EQ(f.Main().MenuAction("M_DBRestore")->text(), "数据库恢复(&R)");
    EXPECT_EQ(f.Main().MenuAction("N_DataInit")->text(), "数据初始化");
  }
  // Without the right in the database (user 2 has no roles), the show procedures open nothing,
  // whatever enabled the command; the user with key 1 gets the initialisation only.
  f.SignIn(2, 1, {RightBackup, RightRestore});
  // An empty result means the show procedure opened no dialog.
  EXPECT_EQ(RunModal(ShowBackup), "");
  EXPECT_EQ(RunModal(ShowRestore), "");
  EXPECT_EQ(RunModal(ShowDataInit), "");
  f.SignIn(1, 1, {});
  EXPECT_EQ(RunModal(ShowBackup), "");
  EXPECT_EQ(RunModal(ShowDataInit), "TFm_DataInit");
  // Signed out, even user 1 gets no initialisation dialog.
  LoggedIn = false;
  EXPECT_EQ(RunModal(ShowDataInit), "");
}

TEST_F(BackupDialogs, TheBackupDialogProposesTheDaysFileAndAsksBeforeReplacingIt) {
  // The pinned date gives the "20240305" in the proposed file name.
  FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
  f.SignIn(1, 0);
  // The proposed name is AppPath + "Backup/" + account name + yyyyMMdd + ".MDB".
  const QString proposed = AppPath + "Backup/默认账套20240305.MDB";
  EXPECT_EQ(RunModal([&] { f.Main().MenuAction("M_DBBackup")->trigger(); },
                     [&](QDialog& d) {
                       auto& backup = static_cast<TFm_BackUp&>(d);
                       EXPECT_EQ(backup.windowTitle(), "数据备份");
                       EXPECT_EQ(backup.FileEdit()->Text(), proposed);
                       // The dialog is sized to its hint so that the picture has a steady size.
                       backup.resize(backup.sizeHint());
                       KeepScreenshot(&backup, "Fm_BackUp.png");
                       // BitBtn1 writes the backup and closes the dialog on success.
                       Click(&backup, "BitBtn1");
                       EXPECT_FALSE(backup.isVisible());
                     }),
            "TFm_BackUp");
  EXPECT_EQ(messages.Texts(), QStringList{"文件备份成功!"});
  const QByteArray first = ReadFileBytes(proposed);
  // A SQLite database file starts with this header text, so the copy is a real database.
  ASSERT_TRUE(first.startsWith("SQLite format 3"));

  // The same day again: "否" keeps the first copy and the dialog.
  messages.Clear();
  // The queued No answers the overwrite question.
  messages.QueueAnswer(MsgAnswer::No);
  // The database changes, so a rewritten file would differ from first; the equality at the end of
  // this block shows it was kept.
  f.Db().Exec("INSERT INTO GoodsInfo (GoodsName, IsValid) VALUES ('新商品', 1)");
  // Shown without exec, so the dialog staying open can be checked directly after the click.
  TFm_BackUp again;
  again.show();
  Click(&again, "BitBtn1");
  EXPECT_TRUE(again.isVisible());
  EXPECT_EQ(messages.Texts(), QStringList{"文件名为\"默认账套20240305.MDB\"的备份文件已经存在,是否覆盖?"});
  EXPECT_EQ(ReadFileBytes(proposed), first);

  // The browse button puts the chosen file into the box.
  FileChooserRecorder chooser;
  const QString chosen = AppPath + "Elsewhere/copy.MDB";
  chooser.QueueAnswer(chosen);
  // Browse asks for a Save file, proposing the box's current name, with the MDB filter only.
  Click(&again, "BtnBrowse");
  ASSERT_EQ(chooser.Requests().size(), 1u);
  EXPECT_EQ(chooser.Requests()[0].kind, FileChoice::Save);
  EXPECT_EQ(chooser.Requests()[0].proposedName, proposed);
  EXPECT_EQ(chooser.Requests()[0].filters, QStringList{"数据库备份文件(*.MDB)"});
  EXPECT_EQ(again.FileEdit()->Text(), chosen);
  // An empty answer stands for a cancelled chooser; the box keeps the earlier choice.
  chooser.QueueAnswer("");
  Click(&again, "BtnBrowse");
  EXPECT_EQ(again.FileEdit()->Text(), chosen);
}

TEST_F(BackupDialogs, TheRestoreDialogListsTheBackupsAndRefusesAnEmptyBox) {
  f.SignIn(1, 0);
  QDir().mkpath(BackupFolder());
  // Two backups whose extensions differ in case, plus a text file. The list holds 2, so ".mdb"
  // matches and ".txt" does not.
  for (const char* name : {"默认账套20240301.MDB", "默认账套20240302.mdb", "readme.txt"}) {
    QFile file(BackupFolder() + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(RunModal([&] { f.Main().MenuAction("M_DBRestore")->trigger(); },
                     [&](QDialog& d) {
                       auto& restore = static_cast<TFm_Restore&>(d);
                       EXPECT_EQ(restore.windowTitle(), "数据恢复");
                       EXPECT_EQ(restore.LblDir()->text(), "\"" + AppPath + "Backup\"下的备份文件:");
                       ASSERT_EQ(restore.FileList()->count(), 2);
                       EXPECT_EQ(restore.FileList()->item(0)->text(), BackupFolder() + "/默认账套20240301.MDB");
                       restore.FileList()->setCurrentRow(1);
                       // Emitting the signal stands in for a double click on row 1, which copies
                       // that full path into the box.
                       emit restore.FileList()->itemDoubleClicked(restore.FileList()->currentItem());
                       EXPECT_EQ(restore.FileEdit()->Text(), BackupFolder() + "/默认账套20240302.mdb");
                       restore.resize(560, 360);
                       KeepScreenshot(&restore, "Fm_Restore.png");
                       FileChooserRecorder chooser;
                       // For Open, the chooser is pointed at the backup folder with the MDB
                       // filter.
                       chooser.QueueAnswer(BackupFolder() + "/默认账套20240301.MDB");
                       Click(&restore, "BtnBrowse");
                       ASSERT_EQ(chooser.Requests().size(), 1u);
                       EXPECT_EQ(chooser.Requests()[0].kind, FileChoice::Open);
                       EXPECT_EQ(chooser.Requests()[0].folder, BackupFolder());
                       EXPECT_EQ(chooser.Requests()[0].filters, QStringList{"数据库备份文件(*.MDB)"});
                       EXPECT_EQ(restore.FileEdit()->Text(), BackupFolder() + "/默认账套20240301.MDB");
                       // An emptied box makes BitBtn1 refuse with a message while the dialog stays
                       // open.
                       restore.FileEdit()->SetText("");
                       Click(&restore, "BitBtn1");
                       EXPECT_TRUE(restore.isVisible());
                     }),
            "TFm_Restore");
  EXPECT_EQ(messages.Texts(), QStringList{"请选择备份文件!"});
  // The refusal leaves the session signed in and the database connected.
  EXPECT_TRUE(LoggedIn);
  EXPECT_TRUE(f.Db().Module()->IsConnected());
}

TEST_F(BackupDialogs, TheInitialisationAsksMakesTheAutomaticCopyAndEmptiesTheBills) {
  FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
  f.SignIn(1, 0);
  // The automatic copy made by initialisation goes into this folder.
  AutoBackPath = AppPath + "Auto/";
  StockFixture fx(f.Db());
  const qint64 goods = fx.AddGoods("螺丝");
  const qint64 room = fx.AddRoom("一号库");
  // One shipment bill gives the initialisation something to empty.
  fx.AddShipmentBill(2, "2024-03-02", {{goods, room, 3, 4}});

  // run queues the answer to the confirmation, opens initialisation from the menu and presses
  // BitBtn1. The dialog should close only when closes is set, and the picture is taken in the No
  // run only.
  const auto run = [&](MsgAnswer answer, bool closes) {
    messages.Clear();
    messages.QueueAnswer(answer);
    EXPECT_EQ(RunModal([&] { f.Main().MenuAction("N_DataInit")->trigger(); },
                       [&](QDialog& d) {
                         EXPECT_EQ(d.windowTitle(), "数据初始化");
                         if (answer == MsgAnswer::No) {
                           d.resize(d.sizeHint());
                           KeepScreenshot(&d, "Fm_DataInit.png");
                         }
                         Click(&d, "BitBtn1");
                         EXPECT_EQ(d.isVisible(), !closes);
                       }),
              "TFm_DataInit");
  };
  run(MsgAnswer::No, false);
  EXPECT_EQ(messages.Texts(), QStringList{"您确认执行数据初始化操作吗,执行后数据不能恢复!"});
  EXPECT_EQ(f.Db().Count("ShipmentBill"), 1);
  EXPECT_FALSE(QFileInfo::exists(AppPath + "Auto/默认账套20240305.MDB"));

  // Yes writes the dated automatic copy, then empties the bills and keeps the goods.
  run(MsgAnswer::Yes, true);
  EXPECT_EQ(messages.Texts(), (QStringList{"您确认执行数据初始化操作吗,执行后数据不能恢复!", "数据初始化操作完成！"}));
  EXPECT_EQ(f.Db().Count("ShipmentBill"), 0);
  EXPECT_EQ(f.Db().Count("GoodsInfo"), 1);
  // The copy is read as a separate file. Its one bill shows the copy was taken before the bills
  // were deleted.
  OtherProgram copy(AppPath + "Auto/默认账套20240305.MDB");
  EXPECT_EQ(copy.Scalar("SELECT count(*) FROM ShipmentBill").toInt(), 1);
}

// The whole program: signed in on the default set with windows open, restored from a backup an
// earlier version made, signed out with every window closed, and signed in again on the restored
// data.
TEST(RestoreFromTheMainWindow, TheUserSignsInAgainOnTheRestoredData) {
  // Restoring closes windows; this stops the application from quitting when the last one goes.
  QApplication::setQuitOnLastWindowClosed(false);
  TempFolder dir;
  // All paths point into a temporary folder, so the database, backups and copies stay inside it.
  InitAppPaths(dir.Path());
  RegWriteString("LoginName", "");
  TestDatabase db;  // DM_Main
  RegisterMaintenanceWindows();
  // Held by a pointer so that reset() can destroy the main window before the global cleanup at the
  // end.
  auto main = std::make_unique<TFm_Main>();
  ASSERT_TRUE(main->FormCreate());
  // signIn fills the login dialog with Admin and an empty password and presses OK from the modal
  // hook, then returns what LoginAndSetup returns.
  const auto signIn = [&] {
    WhenModalShown([](QWidget* w) {
      auto* login = qobject_cast<TFm_Login*>(w);
      ASSERT_NE(login, nullptr);
      login->UserBox()->setCurrentText("Admin");
      login->PassBox()->setText("");
      login->BitBtn1Click();
    });
    return main->LoginAndSetup();
  };
  ASSERT_TRUE(signIn());
  ASSERT_TRUE(LoggedIn);
  // The path and the bytes before the restore, to compare with the saved pre-restore copy.
  const QString database = DBPath;
  const QByteArray before = ReadFileBytes(database);
  main->show();
  // Two MDI children, deleted when closed, which the restore has to close.
  for (const char* caption : {"一", "二"}) {
    auto* child = new QWidget;
    child->setWindowTitle(caption);
    main->MdiArea()->addSubWindow(child)->setAttribute(Qt::WA_DeleteOnClose);
    child->show();
  }
  ASSERT_EQ(main->MdiArea()->subWindowList().size(), 2);

  // A backup of the template's (older) shape holding one goods.
  const QString backup = BackupFolder() + "/旧备份.MDB";
  QDir().mkpath(BackupFolder());
  ASSERT_TRUE(QFile::copy(TestDatabase::TemplatePath(), backup));
  MakeFilePrivate(backup);
  {
    // The scope closes the writer before the restore reads the file.
    OtherProgram writer(backup);
    ASSERT_EQ(writer.Exec("INSERT INTO GoodsInfo (GoodsName, IsValid) VALUES ('恢复的商品', 1)"), "");
  }

  FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(16, 0)));
  MessageRecorder messages;
  EXPECT_EQ(RunModal([&] { main->MenuAction("M_DBRestore")->trigger(); },
                     [&](QDialog& d) {
                       auto& restore = static_cast<TFm_Restore&>(d);
                       ASSERT_EQ(restore.FileList()->count(), 1);
                       restore.FileEdit()->SetText(backup);
                       // No to the question: nothing changes and the dialog stays.
                       messages.QueueAnswer(MsgAnswer::No);
                       // First click: the question is answered No.
                       Click(&restore, "BitBtn1");
                       EXPECT_TRUE(restore.isVisible());
                       EXPECT_TRUE(LoggedIn);
                       EXPECT_EQ(ReadFileBytes(database), before);
                       // Second click, with no answer queued: the restore goes ahead and the
                       // dialog closes.
                       Click(&restore, "BitBtn1");
                       EXPECT_FALSE(restore.isVisible());
                     }),
            "TFm_Restore");
  // The pre-restore copy is named after the account and the date with "恢复前".
  const QString kept = BackupFolder() + "/默认账套20240305恢复前.MDB";
  ASSERT_EQ(messages.Texts().size(), 3);
  EXPECT_TRUE(messages.Texts()[0].startsWith("将用 ")) << messages.Texts()[0].toStdString();
  EXPECT_EQ(messages.Texts()[2], "数据恢复完毕,请重新登录系统!\n恢复前的账套已保存为:\n" + kept);
  EXPECT_FALSE(LoggedIn);
  EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
  EXPECT_TRUE(main->MenuAction("N_Login")->isEnabled());
  // Signed out after the restore: login is enabled and restore is disabled.
  EXPECT_FALSE(main->MenuAction("M_DBRestore")->isEnabled());
  EXPECT_EQ(ReadFileBytes(kept), before);
  // No files matching Varlo*.MDB are left in AppPath.
  EXPECT_TRUE(QDir(AppPath).entryList({"Varlo*.MDB"}, QDir::Files).isEmpty());
  // Connected again, and upgraded.
  ASSERT_TRUE(DM_Main->IsConnected());
  EXPECT_EQ(DBPath, database);
  // The older-shaped file now has the StockInit table.
  EXPECT_EQ(ScalarSql("SELECT count(*) FROM sqlite_master WHERE name = 'StockInit'").toInt(), 1);

  ASSERT_TRUE(signIn());
  EXPECT_TRUE(LoggedIn);
  // The one goods row is the one written into the backup.
  EXPECT_EQ(ScalarSql("SELECT GoodsName FROM GoodsInfo").toString(), "恢复的商品");
  // The kept set is listed by the restore dialog.
  EXPECT_EQ(RunModal([&] { main->MenuAction("M_DBRestore")->trigger(); },
                     [&](QDialog& d) {
                       auto& restore = static_cast<TFm_Restore&>(d);
                       ASSERT_EQ(restore.FileList()->count(), 2);
                       EXPECT_EQ(restore.FileList()->item(1)->text(), kept);
                       d.reject();
                     }),
            "TFm_Restore");
  // The main window is destroyed before the global state below is reset.
  main.reset();
  // Showing the main window put on the skin; later tests of this process start without it.
  SetSkinActive(false);
  LoggedIn = false;
  MainShown = false;
  // This test has no fixture, so it unregisters the keys itself.
  for (const QString& key : OwnKeys) ShowRegistry::Instance().Unregister(key);
}
