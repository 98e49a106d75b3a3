// The employee list, the user editor, the administrator's name dialog, the role list and the role
// editor, opened from the main window.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "core/base/Common.h"
#include "core/base/Password.h"
#include "core/controls/GridGroupModel.h"
#include "core/controls/MemoryGridModel.h"
#include "core/controls/SqlGridModel.h"
#include "core/shell/Rights.h"
#include "core/shell/UserAdmin.h"
#include "gui/controls/CheckListGrid.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/KtEdit.h"
#include "gui/controls/ListWindow.h"
#include "gui/controls/MemoEdit.h"
#include "support/gui/MainWindowFixture.h"
#include "gui/shell/Roles.h"
#include "gui/shell/Users.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// A missing button fails the test with its name; the ASSERT returns from this helper only, so the
// caller goes on after the failure.
void Click(QWidget* parent, const char* name) {
  auto* button = parent->findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  button->click();
}

// Ticks or unticks an item of a checklist with a click on its box.
void ClickBox(CheckListGrid* list, int id) {
  // A negative row means the id is not in the checklist, and the helper stops before clicking at a
  // rectangle that does not exist.
  const int row = list->RowOf(id);
  ASSERT_GE(row, 0) << id;
  QTreeView* view = list->Grid()->View();
  // The view shows the grouping model, not the checklist's own model, so the source row and the
  // Checked column are mapped through IndexOfSourceRow first; clicking the centre of that cell
  // goes the way a user's click does.
  const QModelIndex cell = list->Grid()->GroupModel()->IndexOfSourceRow(row, list->Model()->FieldIndex("Checked"));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(cell).center());
}

QStringList Column(ListWindow* list, const char* field) {
  QStringList values;
  // Values are read in the model's row order, so the comparisons below also check the order the
  // list shows.
  for (int row = 0; row < list->Model()->rowCount(); ++row) values << list->Model()->Value(row, field).toString();
  return values;
}

// The administrator (1), an ordinary user (2) with the role "仓管" (1, right 3), a department.
class UsersAndRoles : public ::testing::Test {
 protected:
  // Runs before each test signs in. User 2 gets a hashed password, user 1 none and no department,
  // and the four shell commands are added to the fixture's registered list.
  UsersAndRoles() {
    RegisterShellWindows();
    for (const char* key : {"ShowAbout", "ShowEditPass", "ShowUsers", "ShowRoles"}) f.registered.push_back(key);
    f.Db().Exec("INSERT INTO DeptInfo (DeptID, DeptName) VALUES (4, '销售部')");
    f.Db().Exec("INSERT INTO UserInfo (UserID, UserName, LoginName, PassWord, UserType, IsValid, DeptID) VALUES "
                "(1, '系统管理员', 'Admin', '', 0, 1, NULL), (2, '张三', 'zhang', ?, 1, 1, 4)",
                {HashPassword("pw")});
    f.Db().Exec("INSERT INTO RoleInfo (RoleID, RoleName, Description) VALUES (1, '仓管', '库房')");
    f.Db().Exec("INSERT INTO RoleRight (RoleID, RightID) VALUES (1, 3)");
    f.Db().Exec("INSERT INTO UserRole (UserID, RoleID) VALUES (2, 1)");
  }

  // Runs a list command that opens an editor; the action gets the editor.
  template <class Editor>
  bool RunEditor(QAction* command, std::function<void(Editor&)> action) {
    bool opened = false;
    // The hook is set before the command fires because the editor runs modally: trigger() returns
    // only once the dialog is closed, so the editor can only be driven from inside the hook.
    WhenModalShown([&](QWidget* modal) {
      auto* editor = qobject_cast<Editor*>(modal);
      opened = editor != nullptr;
      if (editor) action(*editor);
      // Rejects only a dialog the action left open (a refused save, or no click at all); after
      // BtnOK or BtnCancel closed it there is nothing to close, and without this the modal loop
      // would never end.
      if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();
    });
    command->trigger();
    // No editor was shown, so the hook has not been called yet; an empty dialog gives it a modal
    // to fire on and reject, and opened stays false.
    if (!opened) {
      // Nothing opened: a dialog of our own takes the waiting action.
      QDialog standIn;
      standIn.exec();
    }
    return opened;
  }

  // Members are built before the constructor body runs, so the inserts above go into this
  // fixture's database.
  MainWindowFixture f;
};

}  // namespace

TEST_F(UsersAndRoles, AddingEditingAndDeletingEmployees) {
  MessageRecorder messages;
  f.SignIn(1, 0);
  f.Main().show();
  ASSERT_TRUE(f.Main().MenuAction("N_User")->isEnabled());
  ASSERT_TRUE(f.RunCommand<TFm_User>("N_User", [&](TFm_User& list) {
    // Activates the list so that its widgets can take focus while the test drives them without
    // real input.
    QApplication::setActiveWindow(&list);
    EXPECT_EQ(list.windowTitle(), "员工信息");
    EXPECT_EQ(Column(list.List(), "UserName"), (QStringList{"系统管理员", "张三"}));
    EXPECT_EQ(Column(list.List(), "DeptName"), (QStringList{"", "销售部"}));

    // Add: name, login name, password with blanks, department and a role.
    ASSERT_TRUE(RunEditor<TFm_UserInfo>(list.Command("TB_Add"), [&](TFm_UserInfo& d) {
      EXPECT_EQ(d.windowTitle(), "用户信息");
      EXPECT_EQ(d.Pages()->tabText(1), "角色设置");
      d.Edt_UserName()->SetText("王五");
      d.Edt_LoginName()->SetText("wang");
      // Five characters with the blanks; the mask below shows all five, and the hash checked
      // against "abc" after saving shows the blanks are dropped.
      d.Edt_PassWord()->SetText(" abc ");
      EXPECT_EQ(d.Edt_PassWord()->displayText(), "*****");
      // Item 1 is expected to be the one department inserted by the fixture, ID 4, as the stored
      // "wang,4" below confirms.
      d.Cbx_Dept()->SetItemIndex(1);
      d.Pages()->setCurrentIndex(1);
      // Resizing and processing events lays the roles grid out, so ClickBox gets a real rectangle
      // for the box.
      d.resize(440, 340);
      QApplication::processEvents();
      ClickBox(d.Roles(), 1);
      EXPECT_EQ(d.Roles()->Ticked(), QVector<int>{1});
      KeepScreenshot(&d, "Fm_UserInfo_Roles.png");
      d.Pages()->setCurrentIndex(0);
      KeepScreenshot(&d, "Fm_UserInfo.png");
      Click(&d, "BtnOK");
      EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(Column(list.List(), "UserName"), (QStringList{"系统管理员", "张三", "王五"}));
    // After adding, the list's current row is the new user, so its key is his UserID.
    const int wang = list.List()->CurrentKey();
    // SQLite's || joins the login name and the department ID into one text, here "wang,4".
    EXPECT_EQ(f.Db().Scalar("SELECT LoginName || ',' || DeptID FROM UserInfo WHERE UserID = ?", {wang}).toString(), "wang,4");
    EXPECT_TRUE(VerifyPassword("abc", f.Db().Scalar("SELECT PassWord FROM UserInfo WHERE UserID = ?", {wang}).toString()));
    EXPECT_EQ(UserRoleIds(wang), QVector<int>{1});

    // Edit: the roles come ticked; a login name another user has is refused, the box focused.
    ASSERT_TRUE(RunEditor<TFm_UserInfo>(list.Command("TB_Edit"), [&](TFm_UserInfo& d) {
      QApplication::setActiveWindow(&d);
      EXPECT_EQ(d.Edt_UserName()->Text(), "王五");
      // An existing password is never put back into the box, so the box starts empty.
      EXPECT_EQ(d.Edt_PassWord()->Text(), "");  // never shown
      EXPECT_EQ(d.Roles()->Ticked(), QVector<int>{1});
      d.Pages()->setCurrentIndex(1);
      d.Edt_LoginName()->SetText("zhang");
      Click(&d, "BtnOK");
      // A duplicate login name keeps the dialog open, switches back from the roles page to page 0
      // and puts the focus in the login name box.
      EXPECT_EQ(messages.Texts().last(), "该登录名已存在,请重新输入!");
      EXPECT_TRUE(d.isVisible());
      EXPECT_EQ(d.Pages()->currentIndex(), 0);
      EXPECT_TRUE(d.Edt_LoginName()->hasFocus());
      d.Edt_LoginName()->SetText("wang5");
      d.Roles()->SetTicked(1, false);
      Click(&d, "BtnOK");
      EXPECT_FALSE(d.isVisible());
    }));
    // Saving with no role ticked removes the user's UserRole rows.
    EXPECT_TRUE(UserRoleIds(wang).isEmpty());
    // The edit was saved with an empty password box and the old hash still verifies, so an empty
    // box keeps the stored password.
    EXPECT_TRUE(VerifyPassword("abc", f.Db().Scalar("SELECT PassWord FROM UserInfo WHERE UserID = ?", {wang}).toString()));

    // Cancel writes nothing.
    ASSERT_TRUE(RunEditor<TFm_UserInfo>(list.Command("TB_Edit"), [&](TFm_UserInfo& d) {
      d.Edt_UserName()->SetText("改了");
      Click(&d, "BtnCancel");
    }));
    EXPECT_EQ(f.Db().Scalar("SELECT UserName FROM UserInfo WHERE UserID = ?", {wang}).toString(), "王五");

    // The administrator: only his name, in the name dialog; never deleted.
    ASSERT_TRUE(list.List()->Locate(1));
    ASSERT_TRUE(RunEditor<TFm_EditUserName>(list.Command("N_Edit"), [&](TFm_EditUserName& d) {
      EXPECT_EQ(d.windowTitle(), "修改用户名");
      d.Edt_UserName()->SetText("老板");
      Click(&d, "BtnOK");
    }));
    EXPECT_EQ(f.Db().Scalar("SELECT UserName FROM UserInfo WHERE UserID = 1").toString(), "老板");
    messages.Clear();
    list.Command("TB_Delete")->trigger();
    // Deleting user 1 shows this single information message, with no question asked first.
    EXPECT_EQ(messages.Texts(MsgKind::Information), QStringList{"系统管理员记录不能被删除!"});
    EXPECT_EQ(messages.Texts().size(), 1);
    // The refused deletion leaves all three rows in the list.
    EXPECT_EQ(Column(list.List(), "UserName").size(), 3);

    // An ordinary user after Yes: gone from the list, his roles kept.
    ASSERT_TRUE(list.List()->Locate(2));
    messages.Clear();
    list.Command("TB_Delete")->trigger();
    // The question is the only message and the row is gone afterwards, so the recorded question
    // was answered Yes.
    EXPECT_EQ(messages.Texts(), QStringList{"您确认要删除当前记录吗?"});
    EXPECT_EQ(Column(list.List(), "UserName"), (QStringList{"老板", "王五"}));
    // The deleted user's UserRole row stays in the database.
    EXPECT_EQ(UserRoleIds(2), QVector<int>{1});
  }));
}

TEST_F(UsersAndRoles, TheListsOpenOnlyWithTheirRights) {
  // User 2 holds right 3 only: neither list opens, even when its procedure is called directly.
  f.SignIn(2, 1, {3});
  bool opened = false;
  WhenModalShown([&](QWidget* modal) {
    // Records whether either list was shown; any modal is rejected so nothing stays open.
    opened = qobject_cast<TFm_User*>(modal) || qobject_cast<TFm_RoleManage*>(modal);
    static_cast<QDialog*>(modal)->reject();
  });
  ShowUsers();
  ShowRoles();
  // When neither list opened, this empty dialog gives the waiting hook something to fire on and
  // reject.
  QDialog standIn;  // the waiting action closes it
  standIn.exec();
  EXPECT_FALSE(opened);

  // Given rights 20 and 21 through his role, both open.
  f.Db().Exec("INSERT INTO RoleRight (RoleID, RightID) VALUES (1, 20), (1, 21)");
  for (const auto& show : {std::function<void()>(ShowUsers), std::function<void()>(ShowRoles)}) {
    QString className;
    // A fresh hook for each procedure, and its class name is checked right after that call.
    WhenModalShown([&](QWidget* modal) {
      className = QString::fromLatin1(modal->metaObject()->className());
      static_cast<QDialog*>(modal)->reject();
    });
    show();
    EXPECT_TRUE(className == "TFm_User" || className == "TFm_RoleManage") << className.toStdString();
  }
}

TEST_F(UsersAndRoles, RolesWithTheirRights) {
  MessageRecorder messages;
  f.SignIn(1, 0);
  f.Main().show();
  ASSERT_TRUE(f.RunCommand<TFm_RoleManage>("N_Role", [&](TFm_RoleManage& list) {
    EXPECT_EQ(list.windowTitle(), "角色管理");
    EXPECT_EQ(Column(list.List(), "RoleName"), QStringList{"仓管"});

    ASSERT_TRUE(RunEditor<TFm_RoleInfo>(list.Command("TB_Add"), [&](TFm_RoleInfo& d) {
      EXPECT_EQ(d.windowTitle(), "角色信息");
      EXPECT_EQ(d.Pages()->tabText(1), "权限设置");
      // A new role starts with no rights ticked.
      EXPECT_TRUE(d.Rights()->Ticked().isEmpty());
      d.Memo_Description()->SetText("收银与出库");
      Click(&d, "BtnOK");
      // An empty role name is refused with this one message and the dialog stays open.
      EXPECT_EQ(messages.Texts(), QStringList{"请输入角色名称!"});
      EXPECT_TRUE(d.isVisible());
      d.Edt_RoleName()->SetText("收银");
      d.Pages()->setCurrentIndex(1);
      d.resize(440, 420);
      QApplication::processEvents();
      // One right is ticked by a click and one through SetTicked, so both ways of ticking end up
      // in the saved rows.
      ClickBox(d.Rights(), RightShipmentBill);
      d.Rights()->SetTicked(RightMemberManage, true);
      KeepScreenshot(&d, "Fm_RoleInfo_Rights.png");
      Click(&d, "BtnOK");
      EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(Column(list.List(), "RoleName"), (QStringList{"仓管", "收银"}));
    const int cashier = list.List()->CurrentKey();
    // The stored rights come back in this order, the shipment bill first.
    EXPECT_EQ(RoleRightIds(cashier), (QVector<int>{RightShipmentBill, RightMemberManage}));

    ASSERT_TRUE(RunEditor<TFm_RoleInfo>(list.Command("TB_Edit"), [&](TFm_RoleInfo& d) {
      EXPECT_EQ(d.Edt_RoleName()->Text(), "收银");
      EXPECT_EQ(d.Rights()->Ticked(), (QVector<int>{RightShipmentBill, RightMemberManage}));
      d.Rights()->SetTicked(RightShipmentBill, false);
      d.Rights()->SetTicked(RightMemberManage, false);
      KeepScreenshot(&d, "Fm_RoleInfo.png");
      Click(&d, "BtnOK");
    }));
    // Unticking both rights and saving removes all RoleRight rows of the role.
    EXPECT_TRUE(RoleRightIds(cashier).isEmpty());

    // Deleted without a question; the users keep their UserRole rows.
    ASSERT_TRUE(list.List()->Locate(1));
    messages.Clear();
    list.Command("TB_Delete")->trigger();
    // Role deletion asks nothing, so no message is recorded.
    EXPECT_TRUE(messages.Texts().isEmpty());
    EXPECT_EQ(Column(list.List(), "RoleName"), QStringList{"收银"});
    // Deleting the role removes its RoleRight rows, while user 2's UserRole row naming role 1
    // stays.
    EXPECT_EQ(f.Db().Scalar("SELECT count(*) FROM RoleRight WHERE RoleID = 1").toInt(), 0);
    EXPECT_EQ(UserRoleIds(2), QVector<int>{1});
  }));
}
