// The shell's own dialogs opened from the main window: the password change, the About box, the
// options and the tool-bar settings.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include "core/base/Common.h"
#include "core/base/Password.h"
#include "gui/controls/KtEdit.h"
#include "gui/shell/About.h"
#include "gui/shell/EditPass.h"
#include "gui/shell/MainWindowFixture.h"
#include "support/gui/GuiTestSupport.h"

namespace {

void Click(QWidget* parent, const char* name) {
  auto* button = parent->findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  button->click();
}

// A main window with the shell's dialogs registered.
class ShellDialogs : public ::testing::Test {
 protected:
  ShellDialogs() {
    RegisterShellWindows();
    for (const char* key : {"ShowAbout", "ShowEditPass", "ShowOption", "TFm_ToolBarSet", "ShowUsers", "ShowRoles"})
      f.registered.push_back(key);
  }

  // Runs the main window's command; the action gets the modal dialog it opens, which is closed
  // afterwards when the action left it open. False when no dialog of the class opened.
  template <class Dialog>
  bool RunCommand(const char* command, std::function<void(Dialog&)> action) {
    QString opened;
    WhenModalShown([&](QWidget* modal) {
      opened = QString::fromLatin1(modal->metaObject()->className());
      if (auto* dialog = qobject_cast<Dialog*>(modal)) action(*dialog);
      if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();
    });
    f.Main().MenuAction(command)->trigger();
    if (opened.isEmpty()) {
      QDialog standIn;
      standIn.exec();
    }
    return opened == QString::fromLatin1(Dialog::staticMetaObject.className());
  }

  QString StoredPassword(int userId) {
    return f.Db().Scalar("SELECT PassWord FROM UserInfo WHERE UserID = ?", {userId}).toString();
  }

  MainWindowFixture f;
};

}  // namespace

TEST_F(ShellDialogs, ChangingTheOwnPassword) {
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
  const Step steps[] = {
      {"bad", "new", "new", "旧密码输入有误，请重新输入！", false},
      {"old", "new", "neu", "新密码与确认新密码不一致，请重新输入！", false},
      {" old", "new ", " new", "密码修改成功！", true},
  };
  for (const Step& s : steps) {
    MessageRecorder messages;
    ASSERT_TRUE(RunCommand<TFm_EditPass>("M_EditPass", [&](TFm_EditPass& d) {
      EXPECT_EQ(d.windowTitle(), "修改密码");
      EXPECT_EQ(d.Edt_UserName()->Text(), "张三");
      d.Edt_OldPass()->SetText(s.oldPw);
      d.Edt_NewPass()->SetText(s.newPw);
      d.Edt_NewPass2()->SetText(s.confirm);
      EXPECT_EQ(d.Edt_NewPass()->displayText(), QString(static_cast<int>(strlen(s.newPw)), '*'));
      Click(&d, "BtnOK");
      EXPECT_EQ(d.isVisible(), !s.closes) << s.message;
    }));
    EXPECT_EQ(messages.Texts(), QStringList{QString::fromUtf8(s.message)});
  }
  EXPECT_TRUE(VerifyPassword("new", StoredPassword(7)));
  EXPECT_FALSE(VerifyPassword("old", StoredPassword(7)));

  // Deleted meanwhile by an administrator: nothing is written.
  f.Db().Exec("UPDATE UserInfo SET IsValid = 0 WHERE UserID = 7");
  const QString before = StoredPassword(7);
  MessageRecorder messages;
  ASSERT_TRUE(RunCommand<TFm_EditPass>("M_EditPass", [&](TFm_EditPass& d) {
    d.Edt_OldPass()->SetText("new");
    d.Edt_NewPass()->SetText("x");
    d.Edt_NewPass2()->SetText("x");
    Click(&d, "BtnOK");
  }));
  EXPECT_EQ(messages.Texts(), QStringList{"用户不存在或已被删除!"});
  EXPECT_EQ(StoredPassword(7), before);
}

TEST_F(ShellDialogs, AboutShowsTitleAndVersion) {
  f.Main().show();
  ASSERT_TRUE(f.Main().MenuAction("M_About")->isEnabled());  // also signed out
  ASSERT_TRUE(RunCommand<TFm_About>("M_About", [&](TFm_About& d) {
    EXPECT_EQ(d.windowTitle(), AppTitle);
    EXPECT_EQ(d.findChild<QLabel*>("Lbl_Title")->text(), AppTitle);
    EXPECT_EQ(d.findChild<QLabel*>("Lbl_Version")->text(), "版本 " + GetShortVersion());
    KeepScreenshot(&d, "Fm_About.png");
    Click(&d, "BtnOK");
    EXPECT_FALSE(d.isVisible());
  }));
}
