// The shell's own dialogs opened from the main window: the password change, the About box, the
// options and the tool-bar settings.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include "core/base/Common.h"
#include "core/base/IniKeys.h"
#include "core/base/Password.h"
#include "core/controls/MemoryGridModel.h"
#include "gui/controls/CheckListGrid.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtEdit.h"
#include "gui/shell/About.h"
#include "gui/shell/EditPass.h"
#include "support/gui/MainWindowFixture.h"
#include "gui/shell/MdiWallPaper.h"
#include "gui/shell/Option.h"
#include "gui/shell/ToolBarSet.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// An ASSERT inside a void helper only returns from the helper; the failure is recorded, but the
// calling test goes on.
void Click(QWidget* parent, const char* name) {
  auto* button = parent->findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  button->click();
}

// A main window with the shell's dialogs registered.
class ShellDialogs : public ::testing::Test {
 protected:
  // Calls RegisterShellWindows and then pushes six command keys into f.registered before any test
  // body runs.
  ShellDialogs() {
    RegisterShellWindows();
    for (const char* key : {"ShowAbout", "ShowEditPass", "ShowOption", "TFm_ToolBarSet", "ShowUsers", "ShowRoles"})
      f.registered.push_back(key);
  }

  // The column holds a hash written through HashPassword, so callers compare it with
  // VerifyPassword, not with plain text.
  QString StoredPassword(int userId) {
    return f.Db().Scalar("SELECT PassWord FROM UserInfo WHERE UserID = ?", {userId}).toString();
  }

  MainWindowFixture f;
};

}  // namespace

TEST_F(ShellDialogs, ChangingTheOwnPassword) {
  // User 7 starts valid, with the hash of "old" as its password.
  f.Db().Exec("INSERT INTO UserInfo (UserID, UserName, LoginName, PassWord, UserType, IsValid) VALUES (7, '张三', 'zhang', ?, 1, 1)",
              {HashPassword("old")});
  f.SignIn(7, 1);
  UserName = "张三";
  f.Main().show();
  ASSERT_TRUE(f.Main().MenuAction("M_EditPass")->isEnabled());

  struct Step {
    const char* oldPw; const char* newPw; const char* confirm;
    const char* message;
    bool closes;
  };
  // The steps run in order against the same user: a wrong old password, a confirmation that
  // differs, and then padded entries. The last step passes, so " old" is taken as "old" and "new "
  // matches " new"; the hash then verifies "new".
  const Step steps[] = {
      {"bad", "new", "new", "旧密码输入有误，请重新输入！", false},
      {"old", "new", "neu", "新密码与确认新密码不一致，请重新输入！", false},
      {" old", "new ", " new", "密码修改成功！", true},
  };
  for (const Step& s : steps) {
    MessageRecorder messages;
    ASSERT_TRUE(f.RunCommand<TFm_EditPass>("M_EditPass", [&](TFm_EditPass& d) {
      EXPECT_EQ(d.windowTitle(), "修改密码");
      EXPECT_EQ(d.Edt_UserName()->Text(), "张三");
      d.Edt_OldPass()->SetText(s.oldPw);
      d.Edt_NewPass()->SetText(s.newPw);
      d.Edt_NewPass2()->SetText(s.confirm);
      // The box is masked with one '*' per character, e.g. "new" gives "***".
      EXPECT_EQ(d.Edt_NewPass()->displayText(), QString(static_cast<int>(strlen(s.newPw)), '*'));
      Click(&d, "BtnOK");
      // Each error keeps the dialog open, and success closes it.
      EXPECT_EQ(d.isVisible(), !s.closes) << s.message;
    }));
    // Each step must raise exactly one message, and it must be an information message.
    EXPECT_EQ(messages.Texts(MsgKind::Information), QStringList{QString::fromUtf8(s.message)});
    EXPECT_EQ(messages.Texts().size(), 1);
  }
  EXPECT_TRUE(VerifyPassword("new", StoredPassword(7)));
  EXPECT_FALSE(VerifyPassword("old", StoredPassword(7)));

  // Deleted meanwhile by an administrator: nothing is written.
  f.Db().Exec("UPDATE UserInfo SET IsValid = 0 WHERE UserID = 7");
  // Keeps the hash from before the attempt, so the last check proves that nothing was written for
  // the invalid user.
  const QString before = StoredPassword(7);
  MessageRecorder messages;
  ASSERT_TRUE(f.RunCommand<TFm_EditPass>("M_EditPass", [&](TFm_EditPass& d) {
    d.Edt_OldPass()->SetText("new");
    d.Edt_NewPass()->SetText("x");
    d.Edt_NewPass2()->SetText("x");
    Click(&d, "BtnOK");
  }));
  EXPECT_EQ(messages.Texts(MsgKind::Information), QStringList{"用户不存在或已被删除!"});
  EXPECT_EQ(messages.Texts().size(), 1);
  EXPECT_EQ(StoredPassword(7), before);
}

TEST_F(ShellDialogs, AboutShowsTitleAndVersion) {
  f.Main().show();
  ASSERT_TRUE(f.Main().MenuAction("M_About")->isEnabled());  // also signed out
  ASSERT_TRUE(f.RunCommand<TFm_About>("M_About", [&](TFm_About& d) {
    EXPECT_EQ(d.windowTitle(), AppTitle);
    EXPECT_EQ(d.findChild<QLabel*>("Lbl_Title")->text(), AppTitle);
    // The version label is "版本 " followed by the short version.
    EXPECT_EQ(d.findChild<QLabel*>("Lbl_Version")->text(), "版本 " + GetShortVersion());
    KeepScreenshot(&d, "Fm_About.png");
    Click(&d, "BtnOK");
    EXPECT_FALSE(d.isVisible());
  }));
}

namespace {

// The seven option check boxes. On a fresh installation only Cbx_PreAlert is expected to be
// ticked.
const char* const OptionChecks[] = {"Cbx_ShipmentDetailListShowGain", "Cbx_ShipmentAmount", "Cbx_TrayOn", "CBx_Exit",
                                    "Cbx_PreAlert", "Cbx_AutoBack", "Cbx_BackByMail"};

}  // namespace

TEST_F(ShellDialogs, OptionsOfAFreshInstallationAndWhatOkWrites) {
  f.SignIn(1, 0);
  f.Main().show();
  ASSERT_TRUE(f.Main().MenuAction("M_Option")->isEnabled());
  FileChooserRecorder files;
  // The queued answer is used by the Btn_DirName click below. It is a folder inside the data
  // folder.
  files.QueueAnswer(f.Folder().Path() + "Auto");
  ASSERT_TRUE(f.RunCommand<TFm_Option>("M_Option", [&](TFm_Option& d) {
    EXPECT_EQ(d.windowTitle(), "选项");
    EXPECT_EQ(d.Pages()->currentIndex(), 0);
    for (const char* name : OptionChecks)
      EXPECT_EQ(d.CheckBox(name)->isChecked(), QString(name) == "Cbx_PreAlert") << name;
    EXPECT_EQ(d.Edt_ProgramName()->Text(), AppTitle);
    EXPECT_EQ(d.Edt_DBPath()->Text(), DBPath);
    EXPECT_TRUE(d.DecimalGroup()->isEnabled());
    EXPECT_TRUE(d.CheckBox("Cbx_ShipmentDetailListShowGain")->isEnabled());  // user 1
    EXPECT_EQ(d.SpinEdit(2)->maximum(), 8);
    d.resize(460, 380);
    for (int page = 0; page < 3; ++page) {
      d.Pages()->setCurrentIndex(page);
      KeepScreenshot(&d, QString("Fm_Option_%1.png").arg(page + 1));
    }
    d.CheckBox("CBx_Exit")->setChecked(true);
    d.CheckBox("Cbx_ShipmentDetailListShowGain")->setChecked(true);
    // SpinEdit(3) drives the money decimals: 4 here shows up as MoneyLength 4, both in
    // DecimaLengthSet and in the variable.
    d.SpinEdit(3)->setValue(4);
    d.findChild<QToolButton*>("Btn_DirName")->click();
    // The chosen folder comes back with a trailing slash.
    EXPECT_EQ(d.Edt_DirName()->Text(), f.Folder().Path() + "Auto/");
    Click(&d, "BtnOK");
    EXPECT_FALSE(d.isVisible());
  }));
  ASSERT_EQ(files.Requests().size(), 1u);
  EXPECT_EQ(files.Requests()[0].caption, "请选择文件自动备份目录");
  // Ticking CBx_Exit stores "1" under ExitTip, which makes the close below ask for confirmation.
  EXPECT_EQ(IniRead(IniKeys::ExitTip), "1");
  // Inside the data folder: kept relative to it.
  EXPECT_EQ(IniRead(IniKeys::AutoBackPath), "Auto/");
  EXPECT_EQ(f.Db().Scalar("SELECT ParamValue FROM SysParam WHERE ParamName = 'AutoBackPath'").toString(), "Auto/");
  // The stored value is relative ("Auto/"), and the variable holds it resolved against the data
  // folder.
  EXPECT_EQ(AutoBackPath, f.Folder().Path() + "Auto/");
  EXPECT_EQ(f.Db().Scalar("SELECT ParamValue FROM SysParam WHERE ParamName = 'ShipmentDetailListShowGain'").toString(), "1");
  EXPECT_EQ(f.Db().Scalar("SELECT MoneyLength FROM DecimaLengthSet").toInt(), 4);
  EXPECT_EQ(MoneyLength, 4);
  // Resets the program-wide value so that the 4 does not carry into later tests.
  MoneyLength = 2;

  // The next exit asks.
  MessageRecorder answers(MsgAnswer::No);
  // The recorder answers No to the exit question. The test checks only the question's text.
  f.Main().close();
  EXPECT_EQ(answers.Texts(), QStringList{"您确认退出本系统吗?"});
}

TEST_F(ShellDialogs, OptionsSignedOutOrDisconnectedLeaveTheAccountSetAlone) {
  // Decimals are editable only when signed in and connected. The gain box is also limited to user
  // 1.
  struct Case { const char* what; bool signedIn; int user; bool connected; bool decimals; bool gain; };
  const Case cases[] = {
      {"user 1", true, 1, true, true, true},
      {"another user", true, 2, true, true, false},
      {"signed out", false, 1, true, false, false},
      {"disconnected", true, 1, false, false, false},
  };
  for (const Case& c : cases) {
    // The second argument is 0 for user 1 and 1 for everyone else.
    if (c.signedIn) f.SignIn(c.user, c.user == 1 ? 0 : 1); else LoggedIn = false;
    // Disconnects before the dialog is built, so the dialog sees no open account set.
    if (!c.connected) DM_Main->Disconnect();
    {
      // The block destroys the dialog before the test reconnects and reads the table.
      TFm_Option d;
      EXPECT_EQ(d.DecimalGroup()->isEnabled(), c.decimals) << c.what;
      EXPECT_EQ(d.CheckBox("Cbx_ShipmentDetailListShowGain")->isEnabled(), c.gain) << c.what;
      // The backup folder belongs to the set: no box to choose it in while none can be written,
      // and a hint that says why.
      const bool folder = c.signedIn && c.connected;
      EXPECT_EQ(d.findChild<QWidget*>("Btn_DirName")->isEnabled(), folder) << c.what;
      EXPECT_EQ(d.findChild<QWidget*>("Lbl_DirNameHint")->isHidden(), folder) << c.what;
      // Sets the amount decimals to 5. The value must reach DecimaLengthSet only in the cases with
      // decimals enabled; otherwise it stays 2.
      d.SpinEdit(1)->setValue(5);
      d.BtnOKClick();
    }
    if (!c.connected) {
      ASSERT_TRUE(DM_Main->Connect());
    }
    EXPECT_EQ(f.Db().Scalar("SELECT AmountLength FROM DecimaLengthSet").toInt(), c.decimals ? 5 : 2) << c.what;
    // Restores both the table and the variable so that each case starts from 2.
    f.Db().Exec("UPDATE DecimaLengthSet SET AmountLength = 2");
    AmountLength = 2;
  }
}

TEST_F(ShellDialogs, TheBackupFolderStaysWithTheAccountSetItWasChosenIn) {
  const QString setA = DBPath;
  const QString setB = TestDatabase::CopyTemplate(f.Folder(), "B.MDB");
  // Switches the open account set by disconnecting, changing DBPath and reconnecting. An ASSERT
  // inside the lambda only leaves the lambda.
  const auto open = [](const QString& path) {
    DM_Main->Disconnect();
    DBPath = path;
    ASSERT_TRUE(DM_Main->Connect());
  };
  open(setB);
  DM_Main->GetSysParam("AutoBackPath");
  // Gives set B its own absolute folder before set A is edited.
  ASSERT_TRUE(DM_Main->SetSysParam("AutoBackPath", "/b/backup/"));
  open(setA);

  f.SignIn(1, 0);
  FileChooserRecorder files;
  files.QueueAnswer(f.Folder().Path() + "ForA");
  {
    TFm_Option d;
    d.findChild<QToolButton*>("Btn_DirName")->click();
    d.BtnOKClick();
  }
  // The pick lies inside the data folder, so it is stored relative to it.
  const QString chosen = "ForA/";  // inside the data folder
  EXPECT_EQ(IniRead(IniKeys::AutoBackPath), chosen);
  EXPECT_EQ(DM_Main->GetSysParam("AutoBackPath"), chosen);

  // Set B keeps its own folder; the settings file only stands in for a set without one.
  open(setB);
  // Reloading after each switch shows that every set keeps its own value: B's absolute folder, and
  // A's relative one resolved against the data folder.
  f.Main().LoadAutoBackPath();
  EXPECT_EQ(AutoBackPath, "/b/backup/");
  EXPECT_EQ(DM_Main->GetSysParam("AutoBackPath"), "/b/backup/");
  open(setA);
  f.Main().LoadAutoBackPath();
  EXPECT_EQ(AutoBackPath, f.Folder().Path() + chosen);
}

// A folder picked inside another data folder is refused at once with that folder named, and again
// at OK; the box keeps what it showed and the set keeps its folder. Another pick is taken as picked.
TEST_F(ShellDialogs, ABackupFolderInAnotherDataFolderIsRefusedWhenPicked) {
  TempFolder usb;
  // The account list file makes vh1 count as another data folder, so a pick inside it must be
  // refused.
  ASSERT_TRUE(WriteFileBytes(usb.File("vh1/AccountCover.DB"), "a list"));
  f.SignIn(1, 0);
  DM_Main->GetSysParam("AutoBackPath");
  ASSERT_TRUE(DM_Main->SetSysParam("AutoBackPath", "/srv/backup/"));
  AutoBackPath = "/srv/backup/";
  FileChooserRecorder files;
  // The first answer lies inside vh1 and is refused; the second, at the root of the usb folder, is
  // accepted.
  files.QueueAnswer(usb.File("vh1/mine"));
  files.QueueAnswer(usb.File("mine"));
  MessageRecorder messages;
  {
    TFm_Option d;
    d.findChild<QToolButton*>("Btn_DirName")->click();
    // After the refusal the box still shows the folder it held before.
    EXPECT_EQ(d.Edt_DirName()->Text(), "/srv/backup/");
    ASSERT_EQ(messages.Texts(MsgKind::Information).size(), 1);
    // The message names the refused folder on a line of its own.
    EXPECT_TRUE(messages.Texts(MsgKind::Information)[0].contains("另一个数据文件夹\n" + usb.File("vh1") + "\n"))
        << messages.Texts(MsgKind::Information)[0].toStdString();
    EXPECT_EQ(DM_Main->GetSysParam("AutoBackPath"), "/srv/backup/");
    d.findChild<QToolButton*>("Btn_DirName")->click();
    EXPECT_EQ(d.Edt_DirName()->Text(), usb.File("mine/"));
    d.BtnOKClick();
  }
  // Only the refusal was reported; the accepted pick raised nothing at OK.
  EXPECT_EQ(messages.Texts().size(), 1);
  // A folder outside the data folder is stored absolute, with a trailing slash.
  EXPECT_EQ(DM_Main->GetSysParam("AutoBackPath"), usb.File("mine/"));
  EXPECT_EQ(IniRead(IniKeys::AutoBackPath), usb.File("mine/"));
  EXPECT_EQ(AutoBackPath, usb.File("mine/"));
  // Clears the program-wide value so it does not reach later tests.
  AutoBackPath.clear();
}

TEST_F(ShellDialogs, DeletingTheWallpaperStaysAfterCancel) {
  const QString picture = f.Folder().File("wall.JPG");
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  ASSERT_TRUE(image.save(picture, "JPEG"));
  IniWrite(IniKeys::BackGroundFile, picture);
  // Mode "2" is expected to appear in the dialog as "拉伸".
  IniWrite(IniKeys::BackGroundMode, "2");
  f.Main().LoadWallpaper();
  ASSERT_FALSE(f.Main().MdiArea()->Picture().isNull());

  FileChooserRecorder files;
  // This answer is used by the Btn_FileName click after the delete.
  files.QueueAnswer(picture);
  TFm_Option d;
  EXPECT_EQ(d.BEdt_FileName()->Text(), picture);
  EXPECT_EQ(d.CBX_BGMode()->currentText(), "拉伸");
  EXPECT_FALSE(d.Preview()->pixmap().isNull());
  // Delete empties the name, clears the preview and leaves no mode selected (index -1).
  d.findChild<QPushButton*>("Btn_DeleteBG")->click();
  EXPECT_EQ(d.BEdt_FileName()->Text(), "");
  EXPECT_TRUE(d.Preview()->pixmap().isNull());
  EXPECT_EQ(d.CBX_BGMode()->currentIndex(), -1);
  d.findChild<QToolButton*>("Btn_FileName")->click();  // chosen again, then cancelled
  EXPECT_EQ(d.BEdt_FileName()->Text(), picture);
  ASSERT_EQ(files.Requests().size(), 1u);
  EXPECT_TRUE(files.Requests()[0].filters.join(";").contains("*.JPG"));
  // Cancel does not undo the delete: afterwards the settings hold an empty file and mode -1, and
  // the MDI area shows no picture.
  Click(&d, "BtnCancel");
  EXPECT_EQ(IniRead(IniKeys::BackGroundFile), "");
  EXPECT_EQ(IniRead(IniKeys::BackGroundMode), "-1");
  EXPECT_TRUE(f.Main().MdiArea()->Picture().isNull());
}

TEST_F(ShellDialogs, ToolBarSettingsHideButtonsNowAndAfterARestart) {
  // Right 1 missing: the rights hide "入库登记" whatever the settings say.
  f.SignIn(5, 1, {2, 11, 12, 22, 23, 28});
  // TB_Stock also starts hidden in the stored configuration.
  f.Db().Exec("UPDATE ToolBarConfig SET Visible = 0 WHERE ButtonName = 'TB_Stock'");
  f.Main().show();
  f.Main().LoadToolBarConfig();
  ASSERT_TRUE(f.Main().ToolAction("TB_Update")->isVisible());
  auto* customise = f.Main().findChild<QAction*>("M_ToolBarSet");
  ASSERT_NE(customise, nullptr);

  // Installs a handler for the next modal window, runs the action only when that window is a
  // TFm_ToolBarSet, and rejects whatever is still visible so that trigger returns. It reports
  // whether the settings dialog appeared.
  const auto run = [&](std::function<void(TFm_ToolBarSet&)> action) {
    bool opened = false;
    WhenModalShown([&](QWidget* modal) {
      if (auto* d = qobject_cast<TFm_ToolBarSet*>(modal)) {
        opened = true;
        action(*d);
      }
      if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();
    });
    customise->trigger();
    return opened;
  };
  // Maps a row title to its record id, or -1 when absent. SetTicked and RowOf take that id, not a
  // grid row.
  const auto rowOf = [](TFm_ToolBarSet& d, const char* title) {
    for (int row = 0; row < d.Buttons()->Count(); ++row)
      if (d.Buttons()->Model()->Value(row, "ItemName").toString() == title) return d.Buttons()->IdAt(row);
    return -1;
  };

  ASSERT_TRUE(run([&](TFm_ToolBarSet& d) {
    EXPECT_EQ(d.windowTitle(), "工具栏设置");
    // Row 0, "入库登记", starts unticked because its stored Visible is 0.
    EXPECT_EQ(d.Buttons()->Count(), 12);
    EXPECT_EQ(d.Buttons()->Model()->Value(0, "ItemName").toString(), "入库登记");
    EXPECT_FALSE(d.Buttons()->TickedAt(0));
    d.resize(360, 400);
    KeepScreenshot(&d, "Fm_ToolBarSet.png");
    EXPECT_TRUE(d.Buttons()->SetTicked(rowOf(d, "入库登记"), true));
    EXPECT_TRUE(d.Buttons()->SetTicked(rowOf(d, "在线升级"), false));
    Click(&d, "BtnOK");
  }));
  // TB_Stock stays hidden although its stored Visible becomes 1, because the missing right 1
  // overrides the setting.
  EXPECT_FALSE(f.Main().ToolAction("TB_Update")->isVisible());
  EXPECT_FALSE(f.Main().ToolAction("TB_Stock")->isVisible());
  EXPECT_EQ(f.Db().Scalar("SELECT Visible FROM ToolBarConfig WHERE ButtonName = 'TB_Update'").toInt(), 0);
  EXPECT_EQ(f.Db().Scalar("SELECT Visible FROM ToolBarConfig WHERE ButtonName = 'TB_Stock'").toInt(), 1);

  // The next sign-in (as after a restart) reads the same rows.
  LoggedIn = false;
  // Signing out and back in stands in for a restart, so the load reads only the stored rows.
  f.Main().SetLoggedOutState();
  f.SignIn(5, 1, {2, 11, 12, 22, 23, 28});
  f.Main().LoadToolBarConfig();
  EXPECT_FALSE(f.Main().ToolAction("TB_Update")->isVisible());
  EXPECT_TRUE(f.Main().ToolAction("TB_Goods")->isVisible());

  // A row left is stored; the pending change of the current row goes with "取消(&C)".
  ASSERT_TRUE(run([&](TFm_ToolBarSet& d) {
    const int goods = rowOf(d, "商品管理");
    const int update = rowOf(d, "在线升级");
    // Moving the current record to the next row is what keeps the goods change. Cancel drops only
    // the update row's pending tick, so both buttons end at Visible 0.
    d.Buttons()->Grid()->SetCurrentRecord(d.Buttons()->RowOf(goods));
    d.Buttons()->SetTicked(goods, false);
    d.Buttons()->Grid()->SetCurrentRecord(d.Buttons()->RowOf(update));
    d.Buttons()->SetTicked(update, true);
    Click(&d, "BtnCancel");
  }));
  EXPECT_EQ(f.Db().Scalar("SELECT Visible FROM ToolBarConfig WHERE ButtonName = 'TB_Goods'").toInt(), 0);
  EXPECT_EQ(f.Db().Scalar("SELECT Visible FROM ToolBarConfig WHERE ButtonName = 'TB_Update'").toInt(), 0);
}
