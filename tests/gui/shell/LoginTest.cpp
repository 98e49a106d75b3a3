#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include "core/base/Common.h"
#include "core/base/Password.h"
#include "gui/controls/KtComboBox.h"
#include "gui/shell/AccountCoverDialogs.h"
#include "gui/shell/Login.h"
#include "gui/shell/Main.h"
#include "support/core/OtherProgram.h"
#include "support/core/TestDatabase.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// The program's start in a fresh folder: the main window is created, the data module exists.
class SignIn : public ::testing::Test {
 protected:
  void SetUp() override {
    QApplication::setQuitOnLastWindowClosed(false);
    InitAppPaths(dir.Path());
    RegWriteString("LoginName", "");
    LoggedIn = false;
    MainShown = false;
    main = std::make_unique<TFm_Main>();
    ASSERT_TRUE(main->FormCreate());
  }
  void TearDown() override {
    main.reset();
    LoggedIn = false;
    MainShown = false;
  }

  // Answers the sign-in dialog with each (user, password) in turn, then cancels when told so.
  static void Answer(std::vector<std::pair<QString, QString>> tries, bool cancelAtEnd = false) {
    WhenModalShown([tries, cancelAtEnd](QWidget* w) {
      auto* login = qobject_cast<TFm_Login*>(w);
      ASSERT_NE(login, nullptr);
      for (const auto& [user, password] : tries) {
        if (user.isEmpty()) {
          login->UserBox()->setCurrentIndex(-1);
        } else {
          login->UserBox()->setCurrentText(user);
        }
        login->PassBox()->setText(password);
        login->BitBtn1Click();
        if (!login->isVisible()) return;
      }
      if (cancelAtEnd) login->reject();
    });
  }

  TempFolder dir;
  TestDatabase db;  // DM_Main
  std::unique_ptr<TFm_Main> main;
};

}  // namespace

TEST_F(SignIn, FirstStartSignsInTheFirstAdministrator) {
  EXPECT_EQ(DBPath, AppPath + "Data/默认账套.MDB");
  FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(8, 30, 5)));
  MessageRecorder messages;
  Answer({{"Admin", "wrong"}, {"Admin", ""}});
  ASSERT_TRUE(main->LoginAndSetup());
  EXPECT_EQ(messages.Texts(), QStringList{"密码错误！"});
  EXPECT_TRUE(LoggedIn);
  EXPECT_EQ(UserType, 0);
  EXPECT_EQ(UserName, "系统管理员");
  EXPECT_EQ(AccountCoverName, "默认账套");
  EXPECT_EQ(RegReadString("LoginName"), "Admin");
  EXPECT_EQ(main->StatusPane("SPLoginTime")->text(), "登录时间:2024-03-05 08:30:05");
  EXPECT_EQ(main->StatusPane("SPUser")->text(), "登录用户:系统管理员");
  EXPECT_EQ(main->StatusPane("SPDept")->text(), "所在部门:");
  EXPECT_EQ(main->StatusPane("SPDBPath")->text(), "当前数据库文件路径:" + DBPath);
  EXPECT_FALSE(main->MenuAction("N_Login")->isEnabled());
  EXPECT_TRUE(main->MenuAction("N_Logout")->isEnabled());
  EXPECT_FALSE(main->ToolBar()->isHidden());
  EXPECT_EQ(AutoBackPath, QString(AppPath + "Backup/"));
}

TEST_F(SignIn, CancellingTheFirstSignInEndsTheProgramALaterOneSignsOut) {
  Answer({}, true);
  EXPECT_FALSE(main->LoginAndSetup());
  EXPECT_FALSE(LoggedIn);

  MainShown = true;
  Answer({}, true);
  EXPECT_TRUE(main->LoginAndSetup());
  EXPECT_FALSE(LoggedIn);
  EXPECT_TRUE(main->MenuAction("N_Login")->isEnabled());
  EXPECT_TRUE(main->ToolBar()->isHidden());
}

TEST_F(SignIn, EmptyUserNameIsRefused) {
  MessageRecorder messages;
  Answer({{"", ""}}, true);
  EXPECT_FALSE(main->LoginAndSetup());
  EXPECT_EQ(messages.Texts(), QStringList{"请选择用户名！"});
}

TEST_F(SignIn, LogoutThenSignInAsAnotherUserWhoseNameIsRemembered) {
  Answer({{"Admin", ""}});
  ASSERT_TRUE(main->LoginAndSetup());
  db.Exec("INSERT INTO UserInfo (UserName, LoginName, PassWord, IsValid, UserType) VALUES ('王五', 'wang', ?, 1, 1)",
          {HashPassword("pw")});
  main->show();  // the main window has been shown: a cancelled sign-in no longer ends the program
  MessageRecorder answers(MsgAnswer::Yes);
  main->Logout();
  ASSERT_FALSE(LoggedIn);

  WhenModalShown([](QWidget* w) {
    auto* login = qobject_cast<TFm_Login*>(w);
    // The remembered login name is preselected.
    EXPECT_EQ(login->UserBox()->currentText(), "Admin");
    EXPECT_EQ(login->UserBox()->count(), 2);
    login->UserBox()->setCurrentText("wang");
    login->PassBox()->setText("pw");
    login->BitBtn1Click();
  });
  main->RunCommand("N_Login");
  EXPECT_TRUE(LoggedIn);
  EXPECT_EQ(UserName, "王五");
  EXPECT_EQ(UserType, 1);
  EXPECT_EQ(RegReadString("LoginName"), "wang");
  // An ordinary user without roles has no right: governed commands are off.
  EXPECT_FALSE(main->MenuAction("N_Company")->isEnabled());
  main->hide();
}

TEST_F(SignIn, KeysInTheAccountSetChooserOnlyOpenItsList) {
  TFm_Login login(main->AccountCovers());
  TKtDBComboBox* chooser = login.AccountCoverBox();
  EXPECT_EQ(chooser->text(), "默认账套");
  EXPECT_EQ(chooser->Buttons(), (QStringList{"新建账套 ", "选择账套 ", "管理帐套 "}));
  QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
  QApplication::sendEvent(chooser, &press);
  EXPECT_EQ(chooser->text(), "默认账套");
  EXPECT_TRUE(chooser->DroppedDown());
  chooser->CloseUp(false);
}

TEST_F(SignIn, NewSetFromTheChooserBecomesUsableAtOnce) {
  TFm_Login login(main->AccountCovers());
  WhenModalShown([](QWidget* w) {
    auto* d = qobject_cast<TFm_CreateAccountCover*>(w);
    ASSERT_NE(d, nullptr);
    d->findChild<QLineEdit*>("Edt_AccountCoverName")->setText("新店");
    d->findChild<QLineEdit*>("Edt_CorpName")->setText("新店贸易公司");
    d->findChild<QLineEdit*>("Edt_UserName")->setText("老王");
    d->findChild<QLineEdit*>("Edt_PassWord")->setText("pw");
    d->findChild<QLineEdit*>("Edt_ConfirmPass")->setText("pw");
    d->BitBtn1Click();
  });
  login.CBx_AccountCoverButtonClick(0);
  EXPECT_EQ(login.AccountCoverBox()->text(), "新店");
  EXPECT_EQ(login.AccountCoverBox()->ItemCount(), 2);
  EXPECT_EQ(login.UserBox()->currentText(), "老王");
  EXPECT_EQ(DBPath, AppPath + "Data/新店.MDB");
  EXPECT_EQ(ScalarSql("SELECT FullName FROM CompanyInfo").toString(), "新店贸易公司");
  login.PassBox()->setText("pw");
  login.BitBtn1Click();
  EXPECT_TRUE(LoggedIn);
  EXPECT_EQ(UserName, "老王");
  EXPECT_EQ(AccountCoverName, "新店");
  AccountCoverList saved;
  ASSERT_TRUE(saved.LoadFromFile(AccountCoverFileName()));
  ASSERT_EQ(saved.Count(), 2);
  EXPECT_EQ(saved.Row(1).IsDefault, 1);
  EXPECT_EQ(saved.Row(0).IsDefault, 0);
}

TEST_F(SignIn, FailedNewSetReturnsToTheSetChosenBefore) {
  TFm_Login login(main->AccountCovers());
  SetTemplateDBFile(dir.File("no-template.mdb"));
  MessageRecorder messages;
  WhenModalShown([](QWidget* w) {
    auto* d = qobject_cast<TFm_CreateAccountCover*>(w);
    d->findChild<QLineEdit*>("Edt_AccountCoverName")->setText("新店");
    d->findChild<QLineEdit*>("Edt_CorpName")->setText("公司");
    d->findChild<QLineEdit*>("Edt_UserName")->setText("老王");
    d->BitBtn1Click();
  });
  login.CBx_AccountCoverButtonClick(0);
  SetTemplateDBFile(QString());
  ASSERT_EQ(messages.Texts().size(), 1);
  EXPECT_TRUE(messages.Texts().first().startsWith("数据库无法连接!\n账套文件不存在:")) << messages.Texts().first().toStdString();
  EXPECT_EQ(login.AccountCoverBox()->text(), "默认账套");
  EXPECT_EQ(DBPath, AppPath + "Data/默认账套.MDB");
  EXPECT_TRUE(DM_Main->IsConnected());
  EXPECT_EQ(login.UserBox()->currentText(), "Admin");
  EXPECT_EQ(main->AccountCovers().Count(), 2);  // the row stays, shown red in the manager
}

TEST_F(SignIn, EnterInTheUserOrPasswordBoxSignsIn) {
  for (const char* box : {"Edt_User", "Edt_Pass"}) {
    LoggedIn = false;
    WhenModalShown([box](QWidget* w) {
      auto* login = qobject_cast<TFm_Login*>(w);
      QWidget* target = login->findChild<QWidget*>(box);
      target->setFocus();
      QTest::keyClick(target, Qt::Key_Return);
      if (login->isVisible()) login->reject();
    });
    MainShown = true;
    main->LoginAndSetup();
    EXPECT_TRUE(LoggedIn) << box;
    LoggedIn = false;
    main->SetLoggedOutState();
  }
}

// The sign-in dialog as the user meets it at start, with a password typed: one "*" per character.
// It is as tall as what it shows, with the set commands (a set that cannot be opened) and without.
TEST_F(SignIn, ATypedPasswordShowsAStarPerCharacterInADialogFittingItsButtons) {
  WhenModalShown([](QWidget* w) {
    auto* login = qobject_cast<TFm_Login*>(w);
    ASSERT_NE(login, nullptr);
    QLineEdit* pass = login->PassBox();
    pass->setFocus();
    QTest::keyClicks(pass, "pass123");
    EXPECT_EQ(pass->displayText(), "*******");
    KeepScreenshot(login, "Fm_Login_Password.png");
    const auto bottomMargin = [login] {
      QApplication::processEvents();
      const QWidget* buttons = login->findChild<QPushButton*>("BitBtn1")->parentWidget();
      return login->height() - (buttons->y() + buttons->height());
    };
    const int margin = bottomMargin();
    const int height = login->height();
    EXPECT_GE(margin, 8);
    EXPECT_EQ(login->width(), 400);
    login->SetCommands()->show();
    EXPECT_EQ(bottomMargin(), margin);
    EXPECT_GT(login->height(), height);
    login->SetCommands()->hide();
    EXPECT_EQ(bottomMargin(), margin);
    EXPECT_EQ(login->height(), height);
    login->reject();
  });
  main->LoginAndSetup();
}

// A default set that cannot be opened is no dead end: the connect message says where the backups
// are and how to restore, the dialog offers the account-set commands with the focus on them, and
// 选择账套 opens among the backups; the backup chosen is used through a copy in Data/ (so it stays
// a backup), becomes the dialog's set without the old error coming back, and signs in.
TEST_F(SignIn, ABrokenDefaultSetOffersTheSetCommands) {
  // A backup made while the set was sound, then the set's file emptied by a failing disk.
  db.Module()->Disconnect();
  QDir().mkpath(AppPath + "Backup");
  const QString backup = AppPath + "Backup/默认账套20240301.MDB";
  ASSERT_TRUE(QFile::copy(DBPath, backup));
  OtherProgram(backup).Exec(
      "INSERT INTO UserInfo (UserName, LoginName, PassWord, UserType, IsValid) VALUES ('系统管理员', 'Admin', '', 0, 1)");
  const QByteArray backupBytes = ReadFileBytes(backup);
  ASSERT_TRUE(WriteFileBytes(DBPath, QByteArray()));

  MessageRecorder messages;
  FileChooserRecorder chooser;
  chooser.QueueAnswer(backup);
  WhenModalShown([&](QWidget* w) {
    auto* login = qobject_cast<TFm_Login*>(w);
    ASSERT_NE(login, nullptr);
    ASSERT_FALSE(messages.Texts().isEmpty());
    const QString text = messages.Texts().first();
    EXPECT_TRUE(text.startsWith("数据库无法连接!\n该文件是空的,不是账套文件。\n账套的备份在:" + AppPath + "Backup/"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("选择账套"));
    EXPECT_EQ(login->UserBox()->count(), 0);
    ASSERT_FALSE(login->SetCommands()->isHidden());
    EXPECT_EQ(login->focusWidget(), static_cast<QWidget*>(login->SetCommands()->findChild<QPushButton*>("Btn_ChooseSet")));
    login->adjustSize();
    KeepScreenshot(login, "Fm_Login_BrokenSet.png");

    // 选择账套 starts among the backups and takes the backup through a copy; the dialog shows it.
    messages.Clear();
    login->SetCommands()->findChild<QPushButton*>("Btn_ChooseSet")->click();
    ASSERT_EQ(chooser.Requests().size(), 1u);
    EXPECT_EQ(chooser.Requests()[0].folder, AppPath + "Backup/");
    ASSERT_EQ(messages.Texts().size(), 1) << messages.Texts().join("|").toStdString();
    EXPECT_TRUE(messages.Texts()[0].contains("备份不能直接作为账套使用"));
    ASSERT_EQ(login->AccountCoverBox()->Items().size(), 2);
    EXPECT_EQ(login->AccountCoverBox()->ItemIndex(), 1);
    EXPECT_EQ(login->AccountCoverBox()->text(), "默认账套20240301");
    EXPECT_TRUE(login->SetCommands()->isHidden());
    EXPECT_EQ(login->UserBox()->currentText(), "Admin");
    KeepScreenshot(login, "Fm_Login_BrokenSetWayOut.png");
    login->BitBtn1Click();
    if (login->isVisible()) login->reject();
  });
  ASSERT_TRUE(main->LoginAndSetup());
  EXPECT_TRUE(LoggedIn);
  EXPECT_EQ(DBPath, AppPath + "Data/默认账套20240301.MDB");
  db.Module()->Disconnect();
  EXPECT_EQ(ReadFileBytes(backup), backupBytes);
}

// A listed set whose file is missing is not replaced by an empty one at start; the sign-in says it
// is missing and offers the commands.
TEST(SignInStart, AMissingSetFileIsNotReplacedByAnEmptyOne) {
  QApplication::setQuitOnLastWindowClosed(false);
  TempFolder dir;
  InitAppPaths(dir.Path());
  TestDatabase db;
  {
    AccountCoverList list;
    ChooseAccountSet(list);
  }
  ASSERT_TRUE(QFile::remove(dir.File("Data/默认账套.MDB")));
  LoggedIn = false;
  MainShown = false;
  auto main = std::make_unique<TFm_Main>();
  MessageRecorder messages;
  WhenModalShown([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });  // the manager opens first
  ASSERT_TRUE(main->FormCreate());
  EXPECT_FALSE(QFile::exists(dir.File("Data/默认账套.MDB")));
  WhenModalShown([&](QWidget* w) {
    auto* login = qobject_cast<TFm_Login*>(w);
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->SetCommands()->isHidden());
    login->reject();
  });
  main->LoginAndSetup();
  ASSERT_FALSE(messages.Texts().isEmpty());
  EXPECT_TRUE(messages.Texts().first().startsWith("数据库无法连接!\n账套文件不存在:")) << messages.Texts().first().toStdString();
  EXPECT_FALSE(QFile::exists(dir.File("Data/默认账套.MDB")));
  main.reset();
  MainShown = false;
}
