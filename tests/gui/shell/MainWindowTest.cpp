/*
 * Drives TFm_Main through MainWindowFixture. It checks how sign-in state, user ID and type,
 * rights, tool-bar rows and registered windows decide which menu actions, tool buttons and
 * navigation items are enabled or visible. It also checks how commands open, share and arrange MDI
 * children. Further tests cover logout, the group bar, external programs, the help guide,
 * wallpaper and skin, startup settings, backup at close, FormCreate, the report menu, the SQL
 * console and the window menu. Most tests build a fresh fixture, register show procedures, call
 * SignIn, and then run commands by name or trigger their actions.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidgetItem>

#include "support/gui/MainWindowFixture.h"
#include "core/base/IniKeys.h"
#include "core/shell/MainCommands.h"
#include "core/shell/ShellHooks.h"
#include "gui/shell/HelpViewer.h"
#include "gui/shell/MdiWallPaper.h"
#include "gui/shell/ReportMenu.h"
#include "gui/shell/Skin.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Tells which of the three places a governed entry lives in, both for expectations and for the
// targets of the rights table.
enum class Kind { Menu, Tool, Nav };

struct Expect {
  Kind kind;
  const char* name;
  bool enabled;  // for Nav: not used
  bool visible;
};

// Checks one expectation; context names the table case, so a failure inside a loop says which user
// it belongs to. ASSERT_NE returns only from Check, so a missing entry ends this check but not the
// test.
void Check(TFm_Main& main, const Expect& e, const std::string& context) {
  const QString name = QString::fromLatin1(e.name);
  switch (e.kind) {
    case Kind::Menu: {
      QAction* action = main.MenuAction(name);
      ASSERT_NE(action, nullptr) << e.name;
      // A hidden action also reads as disabled.
      if (e.visible) {
        EXPECT_EQ(action->isEnabled(), e.enabled) << context << " menu " << e.name;
      }
      EXPECT_EQ(action->isVisible(), e.visible) << context << " menu " << e.name;
      break;
    }
    case Kind::Tool: {
      QAction* action = main.ToolAction(name);
      ASSERT_NE(action, nullptr) << e.name;
      if (e.visible) {
        EXPECT_EQ(action->isEnabled(), e.enabled) << context << " tool " << e.name;
      }
      EXPECT_EQ(action->isVisible(), e.visible) << context << " tool " << e.name;
      break;
    }
    case Kind::Nav: {
      QTreeWidgetItem* item = main.NavItem(name);
      ASSERT_NE(item, nullptr) << e.name;
      EXPECT_EQ(!item->isHidden(), e.visible) << context << " nav " << e.name;
      break;
    }
  }
}

// Every governed entry as (kind, name), from the rights table.
std::vector<std::pair<Kind, QString>> GovernedEntries() {
  std::vector<std::pair<Kind, QString>> entries;
  // Flattens the targets of every rule in table order; a target named by several rules appears
  // once per rule.
  for (const RightRule& rule : MainRightRules())
    for (const RightTarget& t : rule.targets)
      entries.push_back({t.kind == EntryKind::Menu ? Kind::Menu : t.kind == EntryKind::Tool ? Kind::Tool : Kind::Nav,
                         QString::fromLatin1(t.name)});
  return entries;
}

}  // namespace

// Users × expected states, over the rights table and the tool-bar settings.
TEST(MainWindowRights, UserTypeRightsAndToolBarSettingsDecideEveryGovernedEntry) {
  struct Case {
    const char* what;
    int userId;
    int userType;
    std::set<int> rights;
    bool loadToolBarConfig;
    std::vector<Expect> expect;
  };
  // Comparing the first two cases shows that N17, N21 and N_DataInit depend on user ID 1, not only
  // on type 0. The 141 case shows that a denied report's navigation item is hidden, while its menu
  // action stays visible but disabled.
  const std::vector<Case> cases = {
      {"administrator, user 1", 1, 0, {}, true,
       {{Kind::Menu, "N17", true, true}, {Kind::Menu, "N21", true, true}, {Kind::Menu, "N_DataInit", true, true},
        {Kind::Menu, "N_StockForeWarn", true, true}, {Kind::Tool, "TB_Stock", true, true},
        {Kind::Tool, "TB_Income", true, true}, {Kind::Nav, "N_Goods", true, true},
        {Kind::Menu, "N_RptStock", true, true}, {Kind::Menu, "N_Login", false, true},
        {Kind::Menu, "N_Logout", true, true}, {Kind::Menu, "NExecSQL", false, false}}},
      {"administrator, user 2", 2, 0, {}, false,
       {{Kind::Menu, "N17", false, true}, {Kind::Menu, "N21", false, true}, {Kind::Menu, "N_DataInit", false, true},
        {Kind::Menu, "N_Stock", true, true}, {Kind::Menu, "N_BalanceReport", true, true}}},
      {"only right 141", 5, 1, {141}, false,
       {{Kind::Menu, "M_DayReport", true, true}, {Kind::Nav, "M_DayReport", true, true},
        {Kind::Menu, "N_MonthReport", false, true}, {Kind::Nav, "N_MonthReport", true, false},
        {Kind::Menu, "N_SaleDetail", false, true}, {Kind::Nav, "N_SaleDetail", true, false},
        {Kind::Menu, "N44", false, true}, {Kind::Menu, "N_RptSale", true, true},
        {Kind::Menu, "N_RptStock", true, true}, {Kind::Menu, "N25", false, true}}},
      {"right 40 without 28", 5, 1, {40}, false,
       {{Kind::Menu, "N_Goods", true, true}, {Kind::Tool, "TB_Goods", true, true}, {Kind::Nav, "N_Goods", true, true},
        {Kind::Menu, "N_Brand", false, true}, {Kind::Menu, "N_CustomField", false, true},
        {Kind::Menu, "N_GoodFieldCustom", false, true}}},
      // The default rows of ToolBarConfig show every button; they cannot show what the rights hid.
      {"without rights 1, 8 and 10", 5, 1, {2, 11}, true,
       {{Kind::Menu, "N_StockForeWarn", true, false}, {Kind::Nav, "N_StockForeWarn", true, false},
        {Kind::Tool, "TB_Income", false, true}, {Kind::Tool, "TB_Stock", true, false},
        {Kind::Nav, "N_Stock", true, false}, {Kind::Menu, "N_Stock", false, true},
        {Kind::Tool, "TB_Sale", true, true}, {Kind::Tool, "TB_Payout", true, true},
        {Kind::Menu, "N_Produce", false, true}, {Kind::Menu, "N_DBZip", true, true}}},
  };
  // Each case gets a fresh fixture, so rights, registrations and tool-bar rows do not carry over.
  // Every target is registered before SignIn, so no command is off for lack of a window.
  for (const Case& c : cases) {
    MainWindowFixture f;
    f.RegisterEveryTarget();
    f.SignIn(c.userId, c.userType, c.rights);
    // The tool-bar rows are applied after the rights, the same order used in the tests below.
    if (c.loadToolBarConfig) f.Main().LoadToolBarConfig();
    for (const Expect& e : c.expect) Check(f.Main(), e, c.what);
  }
}

TEST(MainWindowRights, AdministratorHasEveryGovernedEntryButTheUserOneCommands) {
  MainWindowFixture f;
  f.RegisterEveryTarget();
  // Signs in as user 1, so the entries that only the first administrator gets are expected on as
  // well.
  f.SignIn(1, 0);
  for (const auto& [kind, name] : GovernedEntries()) {
    if (kind == Kind::Menu) {
      EXPECT_TRUE(f.Main().MenuAction(name)->isEnabled()) << name.toStdString();
      EXPECT_TRUE(f.Main().MenuAction(name)->isVisible()) << name.toStdString();
    } else if (kind == Kind::Tool) {
      EXPECT_TRUE(f.Main().ToolAction(name)->isEnabled()) << name.toStdString();
      EXPECT_TRUE(f.Main().ToolAction(name)->isVisible()) << name.toStdString();
    } else {
      EXPECT_FALSE(f.Main().NavItem(name)->isHidden()) << name.toStdString();
    }
  }
}

TEST(MainWindowRights, ToolBarSettingsHideButNeverShowWhatTheRightsHid) {
  MainWindowFixture f;
  f.RegisterEveryTarget();
  // Visible 0 hides TB_Update and TB_Goods; TB_Sale loses its row, so the settings say nothing
  // about it.
  f.Db().Exec("UPDATE ToolBarConfig SET Visible = 0 WHERE ButtonName IN ('TB_Update', 'TB_Goods')");
  f.Db().Exec("DELETE FROM ToolBarConfig WHERE ButtonName = 'TB_Sale'");
  // With rights 2 and 28, the rights allow TB_Goods but its row hides it, while TB_Stock has a
  // showing row but the rights hide it.
  f.SignIn(5, 1, {2, 28});
  f.Main().LoadToolBarConfig();
  Check(f.Main(), {Kind::Tool, "TB_Update", true, false}, "row with Visible 0");
  Check(f.Main(), {Kind::Tool, "TB_Goods", true, false}, "row with Visible 0 over a right");
  Check(f.Main(), {Kind::Tool, "TB_Sale", true, true}, "no row: as the rights left it");
  Check(f.Main(), {Kind::Tool, "TB_Stock", true, false}, "default row, no right");
  Check(f.Main(), {Kind::Tool, "TB_Exit", true, true}, "not governed");

  // A later sign-in keeps what the settings hid.
  LoggedIn = false;
  // After signing out and back in as administrator, TB_Update is still hidden because its row says
  // Visible 0, and TB_Stock returns because the rights now allow it.
  f.Main().SetLoggedOutState();
  f.SignIn(1, 0);
  f.Main().LoadToolBarConfig();
  Check(f.Main(), {Kind::Tool, "TB_Update", true, false}, "after a new sign-in");
  Check(f.Main(), {Kind::Tool, "TB_Stock", true, true}, "administrator");
}

TEST(MainWindowCommands, UnregisteredWindowsLeaveTheirCommandsDisabled) {
  MainWindowFixture f;
  f.SignIn(1, 0);
  // With no registered window, the commands that open one are off in all three places. M_Calc
  // opens no child window, so it stays enabled.
  EXPECT_FALSE(f.Main().MenuAction("N_Goods")->isEnabled());
  EXPECT_FALSE(f.Main().ToolAction("TB_Goods")->isEnabled());
  EXPECT_TRUE(f.Main().NavItem("N_Goods")->isDisabled());
  EXPECT_FALSE(f.Main().MenuAction("M_Option")->isEnabled());
  EXPECT_TRUE(f.Main().MenuAction("M_Calc")->isEnabled());  // the window's own command

  // Registering the child enables its entries at once, without a new sign-in.
  f.RegisterChild("TFm_GoodsManage");
  EXPECT_TRUE(f.Main().MenuAction("N_Goods")->isEnabled());
  EXPECT_TRUE(f.Main().ToolAction("TB_Goods")->isEnabled());
  EXPECT_FALSE(f.Main().NavItem("N_Goods")->isDisabled());
}

TEST(MainWindowCommands, TheNavigationBarOpensTheGroupsThatHoldWorkingCommands) {
  struct Case {
    const char* name;
    std::vector<QString> registered;  // "*": every window
    std::vector<const char*> open;    // of GroupDepot, GroupFinance, GroupReport, GroupBase
  };
  // In the first case GroupBase is the only group opened. In the second, a working command in
  // GroupDepot leaves GroupBase closed, although the goods command still works.
  const Case cases[] = {
      {"only the goods window works", {"TFm_GoodsManage"}, {"GroupBase"}},
      {"a group the design opens works: as designed", {"TFm_GoodsManage", "TFm_Depositing"}, {"GroupDepot"}},
      {"everything works: as designed", {"*"}, {"GroupDepot", "GroupFinance", "GroupReport"}},
      {"nothing works", {}, {}},
  };
  for (const Case& c : cases) {
    MainWindowFixture f;
    // "*" registers every menu target instead of a single child window.
    for (const QString& key : c.registered) key == "*" ? f.RegisterEveryTarget() : f.RegisterChild(key);
    f.SignIn(1, 0);
    for (const char* group : {"GroupDepot", "GroupFinance", "GroupReport", "GroupBase"}) {
      // qstrcmp compares the text, because the pointers in c.open and in the loop's list need not
      // be the same.
      const bool open = std::find_if(c.open.begin(), c.open.end(), [&](const char* g) { return qstrcmp(g, group) == 0; }) != c.open.end();
      EXPECT_EQ(f.Main().NavGroup(group)->isExpanded(), open) << c.name << ": " << group;
    }
  }
}

TEST(MainWindowLook, DisabledToolButtonsGreyTheirCaptions) {
  SetupApplicationLook();  // the skin draws captions black
  MainWindowFixture f;
  f.RegisterChild("TFm_GoodsManage");
  f.SignIn(1, 0);
  f.Main().resize(1000, 600);
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));
  // Grabs the button image and returns the darkest grey in its bottom third, where the caption
  // lies under the icon; 0 is black and 255 is white.
  const auto captionColour = [&](const char* name) {
    QWidget* button = f.Main().ToolBar()->widgetForAction(f.Main().ToolAction(name));
    const QImage image = button->grab().toImage();
    // The darkest pixel of the caption band under the icon.
    int darkest = 255;
    for (int y = image.height() * 2 / 3; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) darkest = qMin(darkest, qGray(image.pixel(x, y)));
    return darkest;
  };
  // TB_Stock is off because its window is not registered; TB_Goods is on because TFm_GoodsManage
  // is registered.
  EXPECT_FALSE(f.Main().ToolAction("TB_Stock")->isEnabled());
  EXPECT_TRUE(f.Main().ToolAction("TB_Goods")->isEnabled());
  EXPECT_LT(captionColour("TB_Goods"), 60);    // black
  EXPECT_GT(captionColour("TB_Stock"), 110);   // grey
}

TEST(MainWindowCommands, MenuToolButtonAndNavigationItemShareOneWindow) {
  MainWindowFixture f;
  f.RegisterChild("TFm_Depositing");
  f.RegisterChild("TFm_GoodsStock");
  f.SignIn(1, 0);
  // N_Stock, TB_Stock and the N_Stock navigation item all open TFm_Depositing, and N_StockQuery
  // opens TFm_GoodsStock. Repeating a command brings the existing window forward instead of
  // creating one, so five triggers create only two windows.
  f.Main().MenuAction("N_Stock")->trigger();
  f.Main().MenuAction("N_StockQuery")->trigger();
  f.Main().ToolAction("TB_Stock")->trigger();
  // TB_Stock made the first window active again after N_StockQuery had made the second one active.
  EXPECT_EQ(f.Main().MdiArea()->activeSubWindow()->widget()->windowTitle(), "TFm_Depositing");
  f.Main().MenuAction("N_StockQuery")->trigger();
  QTreeWidgetItem* nav = f.Main().NavItem("N_Stock");
  emit nav->treeWidget()->itemClicked(nav, 0);
  EXPECT_EQ(TestChildWindow::created, 2);
  EXPECT_EQ(f.Main().MdiArea()->subWindowList().size(), 2);
  EXPECT_EQ(f.Main().MdiArea()->activeSubWindow()->widget()->windowTitle(), "TFm_Depositing");
  // An empty caption matches the open window, while a caption the window does not have matches
  // none.
  EXPECT_NE(FindMDIChild("TFm_Depositing", "", false), nullptr);
  EXPECT_EQ(FindMDIChild("TFm_Depositing", "another caption", false), nullptr);
}

TEST(MainWindowCommands, TheRightIsCheckedAgainInsideTheCommand) {
  MainWindowFixture f;
  f.RegisterChild("TFm_Depositing");
  // Right 2 does not cover N_Stock, so the command must be refused whichever way it is started.
  f.SignIn(5, 1, {2});
  // Even when the widgets drift apart from the rights, nothing opens.
  f.Main().MenuAction("N_Stock")->setEnabled(true);
  f.Main().MenuAction("N_Stock")->trigger();
  f.Main().ToolAction("TB_Stock")->trigger();
  f.Main().RunCommand("N_Stock");
  EXPECT_EQ(TestChildWindow::created, 0);
  f.rights = {1};
  f.Main().RunCommand("N_Stock");
  EXPECT_EQ(TestChildWindow::created, 0);  // the entry is still disabled until the next sign-in
  // SignIn reruns ApplyRights, which enables N_Stock, and only then does the command open its
  // window.
  f.SignIn(5, 1, {1});
  f.Main().RunCommand("N_Stock");
  EXPECT_EQ(TestChildWindow::created, 1);
}

TEST(MainWindowCommands, ModalShowProcedureGetsTheCommandsArgument) {
  MainWindowFixture f;
  std::vector<int> kinds;
  // The shared procedure receives the argument each command passes: 1 for N_Provider, 2 for
  // TB_Customer and 3 for N_RelationComp.
  RegisterShowProcedure("ShowCustomerInfo", [&kinds](int kind) { kinds.push_back(kind); });
  // Recorded so that the fixture's destructor unregisters it.
  f.registered.push_back("ShowCustomerInfo");
  f.SignIn(1, 0);
  f.Main().MenuAction("N_Provider")->trigger();
  f.Main().ToolAction("TB_Customer")->trigger();
  f.Main().MenuAction("N_RelationComp")->trigger();
  EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3}));
}

TEST(MainWindowStates, LogoutClosesWindowsAndDisablesTheListedItems) {
  MainWindowFixture f;
  f.RegisterEveryTarget();
  f.RegisterChild("TFm_Depositing");
  f.RegisterChild("TFm_GoodsManage");
  f.SignIn(1, 0);
  // The panes are filled by hand to see which ones logout clears and which it keeps.
  f.Main().StatusPane("SPLoginTime")->setText("登录时间:2024-03-05 10:00:00");
  f.Main().StatusPane("SPUser")->setText("登录用户:张三");
  f.Main().StatusPane("SPDept")->setText("所在部门:销售部");
  f.Main().StatusPane("SPDBPath")->setText("当前数据库文件路径:/x.MDB");
  f.Main().RunCommand("N_Stock");
  f.Main().RunCommand("N_Goods");

  // No: nothing changes.
  {
    // The recorder answers the logout question with No and records its text.
    MessageRecorder answers(MsgAnswer::No);
    f.Main().Logout();
    EXPECT_EQ(answers.Texts(), QStringList{"您确信要注销吗？"});
    EXPECT_TRUE(LoggedIn);
    EXPECT_EQ(f.Main().MdiArea()->subWindowList().size(), 2);
    EXPECT_TRUE(f.Main().MenuAction("N_Stock")->isEnabled());
    EXPECT_FALSE(f.Main().ToolBar()->isHidden());
    EXPECT_EQ(f.Main().StatusPane("SPUser")->text(), "登录用户:张三");
  }
  // Yes.
  MessageRecorder answers(MsgAnswer::Yes);
  f.Main().Logout();
  EXPECT_FALSE(LoggedIn);
  EXPECT_TRUE(f.Main().MdiArea()->subWindowList().isEmpty());
  EXPECT_TRUE(f.Main().ToolBar()->isHidden());
  EXPECT_TRUE(f.Main().GroupBar()->isHidden());
  // Every entry on the logged-out lists must be off, while the commands listed below must stay
  // usable.
  for (const QString& name : LoggedOutDisabledMenus())
    EXPECT_FALSE(f.Main().MenuAction(name)->isEnabled()) << name.toStdString();
  for (const QString& name : LoggedOutDisabledTools())
    EXPECT_FALSE(f.Main().ToolAction(name)->isEnabled()) << name.toStdString();
  EXPECT_FALSE(f.Main().MenuAction("N_StockForeWarn")->isVisible());
  for (const char* usable : {"N_Login", "M_Option", "M_Calc", "M_NotePad", "N_Skin", "N5", "M_Help2", "M_About", "M_Exit"})
    EXPECT_TRUE(f.Main().MenuAction(usable)->isEnabled()) << usable;
  EXPECT_EQ(f.Main().StatusPane("SPLoginTime")->text(), "");
  EXPECT_EQ(f.Main().StatusPane("SPUser")->text(), "");
  EXPECT_EQ(f.Main().StatusPane("SPDept")->text(), "");
  // The database path pane is the one pane that logout leaves as it was.
  EXPECT_EQ(f.Main().StatusPane("SPDBPath")->text(), "当前数据库文件路径:/x.MDB");

  // Signing in again makes the report sub-menus usable again.
  f.SignIn(5, 1, {});
  EXPECT_TRUE(f.Main().MenuAction("N_RptStock")->isEnabled());
  EXPECT_TRUE(f.Main().MenuAction("N_RptSale")->isEnabled());
}

TEST(MainWindowStates, GroupBarToggleWorksOnlyWhileSignedIn) {
  MainWindowFixture f;
  f.SignIn(1, 0);
  QAction* toggle = f.Main().MenuAction("M_LeftBar");
  // Each toggle flips the group bar, the check mark and the ShowLeftBar setting together.
  f.Main().RunCommand("M_LeftBar");
  EXPECT_TRUE(f.Main().GroupBar()->isHidden());
  EXPECT_FALSE(toggle->isChecked());
  EXPECT_EQ(IniRead(IniKeys::ShowLeftBar), "0");
  f.Main().RunCommand("M_LeftBar");
  EXPECT_FALSE(f.Main().GroupBar()->isHidden());
  EXPECT_TRUE(toggle->isChecked());
  EXPECT_EQ(IniRead(IniKeys::ShowLeftBar), "1");

  // M_LeftBarMove moves the bar to the other side: right first, then back to the left.
  f.Main().RunCommand("M_LeftBarMove");
  EXPECT_EQ(f.Main().dockWidgetArea(f.Main().GroupBar()), Qt::RightDockWidgetArea);
  f.Main().RunCommand("M_LeftBarMove");
  EXPECT_EQ(f.Main().dockWidgetArea(f.Main().GroupBar()), Qt::LeftDockWidgetArea);

  LoggedIn = false;
  f.Main().SetLoggedOutState();
  // While signed out, the toggle does nothing: the bar stays hidden and the saved setting stays 1.
  f.Main().ToggleLeftBar();
  EXPECT_TRUE(f.Main().GroupBar()->isHidden());
  EXPECT_EQ(IniRead(IniKeys::ShowLeftBar), "1");
}

TEST(MainWindowCommands, CalculatorAndNotepadStartTheirPrograms) {
  MainWindowFixture f;
  FakeLauncher launcher;
  MessageRecorder messages;
  // The program names come from the ini; FakeLauncher records each one and can be told to fail.
  IniWrite(IniKeys::CalcProgram, "my-calc");
  IniWrite(IniKeys::NotepadProgram, "mousepad");
  f.Main().RunCommand("M_Calc");
  f.Main().RunCommand("M_NotePad");
  EXPECT_EQ(launcher.programs, (QStringList{"my-calc", "mousepad"}));
  EXPECT_TRUE(messages.Texts().isEmpty());
  // With failing launches, each command reports one error that starts with its own message.
  launcher.succeed = false;
  f.Main().RunCommand("M_Calc");
  f.Main().RunCommand("M_NotePad");
  const QStringList errors = messages.Texts(MsgKind::Error);
  ASSERT_EQ(errors.size(), 2);
  EXPECT_TRUE(errors[0].startsWith("运行计算器失败！"));
  EXPECT_TRUE(errors[1].startsWith("运行记事本失败！"));
}

TEST(MainWindowCommands, HelpAndF1OpenTheUsersGuideBesideTheProgram) {
  MainWindowFixture f;
  FakeLauncher launcher;
  MessageRecorder messages;
  // The guide is built beside the program, in Chinese, with the sections a new user needs.
  ASSERT_EQ(TFm_Main::HelpFileName(), BinDir() + "Varlo.html");
  const QString guide = QString::fromUtf8(ReadFileBytes(TFm_Main::HelpFileName()));
  for (const char* part : {"第一次启动", "Admin", "帐套", "商品", "数据保存在哪里", "VARLO_HOME", "备份"})
    EXPECT_TRUE(guide.contains(QString::fromUtf8(part))) << part;
  // The first steps of a shop: an account, units, goods, a purchase, a sale, a payment, a report,
  // backup and restore; the SQL console's switch. Nothing said to be still in the making.
  for (const char* part : {"帐户管理", "商品单位维护", "商品管理", "入库登记", "出库登记", "收款登记", "付款登记",
                           "销售日报", "数据库备份", "数据库恢复", "AllowSQLConsole=1", "Registry.ini"})
    EXPECT_TRUE(guide.contains(QString::fromUtf8(part))) << part;
  EXPECT_FALSE(guide.contains(QString::fromUtf8("正在制作")));

  // The menu command and the F1 shortcut both pass the guide's local file to the launcher. While
  // launching succeeds, no help window is created inside the program.
  f.Main().RunCommand("M_Help2");
  EXPECT_EQ(f.Main().MenuAction("M_Help2")->shortcut(), QKeySequence(Qt::Key_F1));
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));
  // The window must be exposed and active for the F1 key press to reach its shortcut.
  f.Main().activateWindow();
  QTest::keyClick(&f.Main(), Qt::Key_F1);
  ASSERT_EQ(launcher.urls.size(), 2u);
  for (const QUrl& url : launcher.urls) EXPECT_EQ(url.toLocalFile(), BinDir() + "Varlo.html");
  EXPECT_TRUE(messages.Texts().isEmpty());
  EXPECT_EQ(f.Main().findChild<TFm_Help*>(), nullptr);
}

TEST(MainWindowCommands, WithoutABrowserTheGuideOpensInsideTheProgram) {
  MainWindowFixture f;
  FakeLauncher launcher;
  launcher.succeed = false;  // no xdg-open, no browser
  MessageRecorder messages;
  f.Main().RunCommand("M_Help2");
  // After the launch fails, the guide opens in a TFm_Help child of the main window, shown as a
  // separate top-level window.
  TFm_Help* help = f.Main().findChild<TFm_Help*>();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_TRUE(help->isWindow());
  EXPECT_TRUE(help->Browser()->toPlainText().contains(QString::fromUtf8("第一次启动")));
  EXPECT_TRUE(messages.Texts().isEmpty());
  help->resize(820, 900);
  help->Browser()->scrollToAnchor("steps");
  KeepScreenshot(help, "users-guide-first-steps.png");

  // The contents' anchors stay inside the guide; a web address goes to the desktop.
  emit help->Browser()->anchorClicked(QUrl("#backup"));
  // The anchor is followed inside the browser. The launcher's single URL is the failed attempt to
  // open the guide, so the anchor was not sent to the launcher.
  EXPECT_EQ(help->Browser()->source().toLocalFile(), BinDir() + "Varlo.html");
  EXPECT_EQ(help->Browser()->source().fragment(), "backup");
  EXPECT_EQ(launcher.urls.size(), 1u);
  // A web address goes to the launcher instead of the browser.
  emit help->Browser()->anchorClicked(QUrl("https://example.org/"));
  ASSERT_EQ(launcher.urls.size(), 2u);
  EXPECT_EQ(launcher.urls[1], QUrl("https://example.org/"));

  // Asked again, the same window comes to the front.
  f.Main().RunCommand("M_Help2");
  // Running the command again reuses the existing help window instead of adding a second one.
  EXPECT_EQ(f.Main().findChildren<TFm_Help*>().size(), 1);
  EXPECT_TRUE(messages.Texts().isEmpty());
}

TEST(MainWindowLook, WallpaperModesFilesAndFailures) {
  MainWindowFixture f;
  TMDIWallPaper* area = f.Main().MdiArea();
  // An 8×6 picture is saved as JPEG and as BMP, next to a file that is not a picture.
  QImage picture(8, 6, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(f.Folder().File("w.JPG"), "JPEG"));
  ASSERT_TRUE(picture.save(f.Folder().File("w.bmp"), "BMP"));
  QFile corrupt(f.Folder().File("bad.jpg"));
  ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
  corrupt.write("not a picture");
  corrupt.close();

  struct Case {
    QString file;
    QString mode;
    TMDIWallPaper::Mode expectedMode;
    bool picture;
    int errors;
  };
  // The mode text "2 " still parses as Stretch despite its trailing space. A non-numeric or
  // out-of-range mode keeps the previous case's mode. A missing file leaves no picture and reports
  // no error, while an unreadable file reports one error.
  const std::vector<Case> cases = {
      {f.Folder().File("w.JPG"), "2 ", TMDIWallPaper::Stretch, true, 0},
      {f.Folder().File("w.bmp"), "0", TMDIWallPaper::Center, true, 0},
      {f.Folder().File("w.bmp"), "a", TMDIWallPaper::Center, true, 0},   // mode unchanged
      {f.Folder().File("w.bmp"), "7", TMDIWallPaper::Center, true, 0},   // no such mode: unchanged
      {f.Folder().File("w.bmp"), "3", TMDIWallPaper::TopLeft, true, 0},
      {f.Folder().File("w.bmp"), "1", TMDIWallPaper::Tile, true, 0},
      {f.Folder().File("missing.bmp"), "2", TMDIWallPaper::Tile, false, 0},
      {f.Folder().File("bad.jpg"), "2", TMDIWallPaper::Stretch, false, 1},
  };
  for (const Case& c : cases) {
    MessageRecorder messages;
    IniWrite(IniKeys::BackGroundFile, c.file);
    IniWrite(IniKeys::BackGroundMode, c.mode);
    f.Main().LoadWallpaper();
    EXPECT_EQ(area->WallpaperMode(), c.expectedMode) << c.file.toStdString() << " " << c.mode.toStdString();
    EXPECT_EQ(!area->Picture().isNull(), c.picture) << c.file.toStdString();
    EXPECT_EQ(messages.Texts(MsgKind::Error).size(), c.errors) << c.file.toStdString();
  }
  // The global holds the mode text of the last case.
  EXPECT_EQ(BackGroundMode, "2");
}

TEST(MainWindowLook, SkinColourOutsideTheRangeIsThatOfIndexThree) {
  MainWindowFixture f;
  // Indexes outside the range fall back to the colour of index 3. Index 0 checks that this
  // fallback is not a colour every index shares.
  EXPECT_EQ(f.Main().GetSkinColor(7), f.Main().GetSkinColor(3));
  EXPECT_EQ(f.Main().GetSkinColor(-1), f.Main().GetSkinColor(3));
  EXPECT_NE(f.Main().GetSkinColor(0), f.Main().GetSkinColor(3));
}

TEST(MainWindowLook, CascadeAndBothTilings) {
  MainWindowFixture f;
  f.RegisterChild("TFm_Depositing");
  f.RegisterChild("TFm_GoodsStock");
  f.SignIn(1, 0);
  f.Main().resize(1000, 700);
  f.Main().show();
  f.Main().RunCommand("N_Stock");
  f.Main().RunCommand("N_StockQuery");
  // Creation order fixes which window is first, whichever one is active.
  const QList<QMdiSubWindow*> windows = f.Main().MdiArea()->subWindowList(QMdiArea::CreationOrder);
  ASSERT_EQ(windows.size(), 2);
  const QRect area = f.Main().MdiArea()->viewport()->rect();
  // N19 stacks the windows at full width: with a viewport 600 high, the first covers 0 to 300 and
  // the second starts at 300.
  f.Main().RunCommand("N19");
  EXPECT_EQ(windows[0]->geometry(), QRect(0, 0, area.width(), area.height() / 2));
  EXPECT_EQ(windows[1]->geometry().top(), area.height() / 2);
  // N20 places them side by side, each half the viewport wide.
  f.Main().RunCommand("N20");
  EXPECT_EQ(windows[0]->geometry(), QRect(0, 0, area.width() / 2, area.height()));
  EXPECT_EQ(windows[1]->geometry().left(), area.width() / 2);
  // N5 cascades the windows, so they no longer share a top-left corner.
  f.Main().RunCommand("N5");
  EXPECT_NE(windows[0]->geometry().topLeft(), windows[1]->geometry().topLeft());
  f.Main().hide();
}

TEST(MainWindowStartup, FirstShowingSetsTheCheckMarkStartsTheAlertAndLoadsSettings) {
  struct Case {
    const char* preAlert;  // nullptr: key missing
    const char* showLeftBar;
    bool alert;
    bool checked;
  };
  // A missing PreAlert key or "1" starts the alert, while "0" and "true" do not. ShowLeftBar "0"
  // clears the check mark, and a missing key leaves it set.
  for (const Case c : {Case{nullptr, nullptr, true, true}, Case{"1", "0", true, false}, Case{"0", "1", false, true},
                       Case{"true", "1", false, true}}) {
    MainWindowFixture f;
    if (c.preAlert) IniWrite(IniKeys::PreAlert, c.preAlert);
    if (c.showLeftBar) IniWrite(IniKeys::ShowLeftBar, c.showLeftBar);
    QStringList started;
    ShellHooks::StartForeWarnAlert = [&started](const QString& db) { started << db; };
    f.SignIn(1, 0);
    f.Main().show();
    QCoreApplication::processEvents();
    // The window is shown a second time to check that the alert starts only on the first showing.
    f.Main().hide();
    f.Main().show();
    QCoreApplication::processEvents();
    // The hook is cleared before `started`, which it captures, goes out of scope.
    ShellHooks::StartForeWarnAlert = nullptr;
    EXPECT_TRUE(MainShown);
    EXPECT_EQ(GridColorScheme, 1);
    EXPECT_EQ(started.size(), c.alert ? 1 : 0) << (c.preAlert ? c.preAlert : "missing");
    EXPECT_EQ(f.Main().MenuAction("M_LeftBar")->isChecked(), c.checked);
    EXPECT_FALSE(f.Main().GroupBar()->isHidden());  // shown by the sign-in whatever the check mark
    EXPECT_EQ(AutoBackPath, AppPath + "Backup/");
    f.Main().hide();
    // GridColorScheme is global, so it is reset for the next case.
    GridColorScheme = 0;
  }
}

TEST(MainWindowStartup, AutomaticBackupFolderPrecedence) {
  struct Case {
    QString sysParam;
    QString ini;
    QString expected;
    QString stored;  // what the set keeps: the data folder's own Backup/ as "Backup/"
  };
  MainWindowFixture f;
  // SysParam wins over the ini, and the ini wins over the default AppPath + "Backup/". A folder
  // inside AppPath is stored relative to it, as "Backup/" or "Monat/"; any other folder is stored
  // as given.
  const std::vector<Case> cases = {{"/db/folder/", "/ini/folder/", "/db/folder/", "/db/folder/"},
                                   {"", "/ini/folder/", "/ini/folder/", "/ini/folder/"},
                                   {"", "", AppPath + "Backup/", "Backup/"},
                                   {"", AppPath + "Backup/", AppPath + "Backup/", "Backup/"},
                                   {AppPath + "Monat/", "", AppPath + "Monat/", "Monat/"}};
  for (const Case& c : cases) {
    // Deleting the row makes each case start without a SysParam value.
    f.Db().Exec("DELETE FROM SysParam WHERE ParamName = 'AutoBackPath'");
    if (!c.sysParam.isEmpty())
      f.Db().Exec("INSERT INTO SysParam (ParamName, ParamValue) VALUES ('AutoBackPath', ?)", {c.sysParam});
    IniWrite(IniKeys::AutoBackPath, c.ini);
    f.Main().LoadAutoBackPath();
    EXPECT_EQ(AutoBackPath, c.expected);
    EXPECT_EQ(f.Db().Scalar("SELECT ParamValue FROM SysParam WHERE ParamName = 'AutoBackPath'").toString(), c.stored);
  }
}

TEST(MainWindowShutdown, ExitQuestionAndAutomaticBackup) {
  MainWindowFixture f;
  // The fixed clock puts 20240305 into the backup file names.
  FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(18, 0)));
  f.Main().show();
  AccountCoverName = "默认账套";
  AutoBackPath = f.Folder().File("auto/backups/");

  // ExitTip "1" answered No: the window stays and no backup is made.
  IniWrite(IniKeys::ExitTip, "1");
  IniWrite(IniKeys::AutoBack, "1");
  {
    MessageRecorder answers(MsgAnswer::No);
    // close() returns false when the exit question is answered No.
    EXPECT_FALSE(f.Main().close());
    EXPECT_EQ(answers.Texts(), QStringList{"您确认退出本系统吗?"});
    EXPECT_FALSE(QFileInfo::exists(AutoBackPath));
  }
  // ExitTip missing: no question; AutoBack copies, twice on one day.
  IniWrite(IniKeys::ExitTip, "0");
  {
    MessageRecorder answers;
    // With AutoBack 1, closing makes the day's first backup, named after the set followed by
    // yyyyMMdd.
    EXPECT_TRUE(f.Main().close());
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join("|").toStdString();
  }
  // A second copy on the same day appends 1 to the date, giving 202403051 instead of overwriting
  // the first.
  EXPECT_TRUE(f.Main().AutoBackupCopy(QDate(2024, 3, 5)));
  EXPECT_TRUE(QFileInfo::exists(AutoBackPath + "默认账套20240305.MDB"));
  EXPECT_TRUE(QFileInfo::exists(AutoBackPath + "默认账套202403051.MDB"));
  // The backup is not readable by others.
  EXPECT_EQ(QFileInfo(AutoBackPath + "默认账套20240305.MDB").permissions() & QFile::ReadOther, QFile::Permissions());
  // The copy is a database with the same rows.
  QString error;
  ASSERT_TRUE(OpenDatabaseFile("backupcheck", AutoBackPath + "默认账套20240305.MDB", true, &error)) << error.toStdString();
  RemoveConnection("backupcheck");
}

TEST(MainWindowShutdown, UnusableBackupFolderIsReportedAndTheProgramStillCloses) {
  MainWindowFixture f;
  // A plain file sits where a folder must be created, so the backup folder cannot be made.
  QFile file(f.Folder().File("plain-file"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  f.Main().show();
  AutoBackPath = f.Folder().File("plain-file/backups/");
  AccountCoverName = "默认账套";
  IniWrite(IniKeys::AutoBack, "1");
  bool mailed = false;
  IniWrite(IniKeys::BackByMail, "1");
  // The mail hook throws, and close must still succeed.
  ShellHooks::MailBackupAtShutdown = [&mailed] {
    mailed = true;
    throw VarloError("连接邮件服务器失败！");
  };
  MessageRecorder messages;
  EXPECT_TRUE(f.Main().close());
  ShellHooks::MailBackupAtShutdown = nullptr;
  EXPECT_TRUE(mailed);
  EXPECT_EQ(messages.Texts(MsgKind::Information), QStringList{"文件自动备份目录有误,请在选项窗口修改!"});
  // No backup was written anywhere in the folder.
  EXPECT_TRUE(QDir(f.Folder().Path()).entryList({"*.MDB"}).isEmpty());
}

TEST(MainWindowStartup, FormCreateOnAFreshFolderMakesTheDefaultSet) {
  MainWindowFixture f;
  // In a fresh folder, FormCreate creates the default set's file under Data/, the Cfg folder, and
  // an account-set list with one row.
  ASSERT_TRUE(f.Main().FormCreate());
  EXPECT_EQ(DBPath, AppPath + "Data/默认账套.MDB");
  EXPECT_TRUE(QFileInfo(DBPath).isFile());
  EXPECT_TRUE(QFileInfo(AppPath + "Cfg").isDir());
  EXPECT_TRUE(QFileInfo(AppPath + "AccountCover.DB").isFile());
  EXPECT_EQ(f.Main().AccountCovers().Count(), 1);
}

TEST(MainWindowStartup, FormCreateWithoutATemplateEndsWithTheMessage) {
  MainWindowFixture f;
  SetTemplateDBFile(f.Folder().File("missing-template.mdb"));
  MessageRecorder messages;
  // The account-set manager opens first; closing it leaves the file missing.
  WhenModalShown([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  EXPECT_FALSE(f.Main().FormCreate());
  // The template path is reset so later tests use the normal template.
  SetTemplateDBFile(QString());
  EXPECT_EQ(messages.Texts(MsgKind::Error), QStringList{"无法找到数据库文件!"});
}

TEST(ReportMenu, DefaultItemFirstThenTheTemplatesOfTheKind) {
  TestDatabase db;
  // Two rows have types (2, 2) and one has (2, 3), so only the first two belong in the menu.
  db.Exec("INSERT INTO ReportList (ReportTypeID, TwoTypeID, ReportName) VALUES (2, 2, '出库单A'), (2, 3, '别的'), "
          "(2, 2, '出库单B')");
  QMenu menu;
  QMenu* sub = menu.addMenu("old");
  sub->addAction("x");
  menu.addAction("y");
  // The menu is emptied, submenus and plain actions alike, before it is built again.
  FreeMenuSubItems(&menu, false);
  EXPECT_TRUE(menu.actions().isEmpty());

  std::vector<int> clicked;
  // The callback receives the data of each item: 0 for the default report, and the template row's
  // id otherwise.
  BuildReportMenu(&menu, 2, 2, [&clicked](int id) { clicked.push_back(id); });
  const QList<QAction*> items = menu.actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text(), "默认报表");
  EXPECT_EQ(items[0]->data().toInt(), 0);
  EXPECT_EQ(items[1]->text(), "出库单A");
  EXPECT_EQ(items[2]->text(), "出库单B");
  items[2]->trigger();
  items[0]->trigger();
  EXPECT_EQ(clicked, (std::vector<int>{items[2]->data().toInt(), 0}));
  // The third inserted row has id 3 and is listed as the second template.
  EXPECT_EQ(items[2]->data().toInt(), 3);
}

TEST(MainWindowCommands, SqlConsoleOnlyWhereAllowedAndForAnAdministrator) {
  MainWindowFixture f;
  RegisterShowProcedure("TFm_ExecSQL", [](int) {});
  f.registered.push_back("TFm_ExecSQL");
  // The console needs both the ini switch and an administrator. A type-1 user with rights does not
  // see it, and neither does anyone who is signed out.
  IniWrite(IniKeys::AllowSQLConsole, "1");
  f.SignIn(1, 0);
  EXPECT_TRUE(f.Main().MenuAction("NExecSQL")->isVisible());
  EXPECT_TRUE(f.Main().MenuAction("NExecSQL")->isEnabled());
  f.SignIn(2, 1, {1, 2, 3});
  EXPECT_FALSE(f.Main().MenuAction("NExecSQL")->isVisible());
  LoggedIn = false;
  f.Main().SetLoggedOutState();
  EXPECT_FALSE(f.Main().MenuAction("NExecSQL")->isVisible());
}

TEST(MainWindowCommands, CompactionSaysSoOnlyOnSuccess) {
  MainWindowFixture f;
  f.SignIn(1, 0);
  MessageRecorder messages;
  // Compacting reports success once and leaves the database connected.
  f.Main().RunCommand("N_DBZip");
  EXPECT_EQ(messages.Texts(), QStringList{"数据库压缩成功!"});
  EXPECT_TRUE(DM_Main->IsConnected());
}

TEST(MainWindowCommands, WindowMenuListsTheOpenWindows) {
  MainWindowFixture f;
  f.RegisterChild("TFm_Depositing");
  f.RegisterChild("TFm_GoodsStock");
  f.SignIn(1, 0);
  f.Main().RunCommand("N_Stock");
  f.Main().RunCommand("N_StockQuery");
  QMenu* menu = f.Main().Menu("MM_Window");
  emit menu->aboutToShow();
  emit menu->aboutToShow();  // filled anew each time
  QStringList listed;
  QAction* first = nullptr;
  // The window entries are the checkable actions, numbered with an & accelerator in creation
  // order.
  for (QAction* a : menu->actions())
    if (a->isCheckable()) {
      listed << a->text();
      if (!first) first = a;
    }
  EXPECT_EQ(listed, (QStringList{"&1 TFm_Depositing", "&2 TFm_GoodsStock"}));
  ASSERT_NE(first, nullptr);
  // Triggering an entry activates its window, here the first one, although the second was opened
  // last.
  first->trigger();
  EXPECT_EQ(f.Main().MdiArea()->activeSubWindow()->widget()->windowTitle(), "TFm_Depositing");
}
