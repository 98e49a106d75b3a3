// The sign-in dialog and the signed-in main window as the user sees them. Set VARLO_SCREENSHOT_DIR
// to keep pictures for looking at by hand (run with "-platform xcb" under xvfb-run for a real X
// server); without it the test still checks that every part has its place.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "support/gui/MainWindowFixture.h"
#include "core/base/Common.h"
#include "gui/controls/KtComboBox.h"
#include "gui/shell/Login.h"
#include "gui/shell/Skin.h"
#include "support/gui/GuiTestSupport.h"

TEST(ShellScreenshots, SignInDialogAndSignedInMainWindow) {
  SetupApplicationLook();
  MainWindowFixture f;
  ASSERT_TRUE(f.Main().FormCreate());
  f.RegisterEveryTarget();

  {
    TFm_Login login(f.Main().AccountCovers());
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    EXPECT_EQ(login.AccountCoverBox()->text(), "默认账套");
    EXPECT_GE(login.AccountCoverBox()->width(), 200);
    KeepScreenshot(&login, "login.png");
    login.AccountCoverBox()->DropDown();
    QCoreApplication::processEvents();
    KeepScreenshot(login.AccountCoverBox()->DropDownWindow(), "login-chooser.png");
    login.AccountCoverBox()->CloseUp(false);
  }

  f.SignIn(1, 0);
  f.Main().StatusPane("SPLoginTime")->setText("登录时间:2024-03-05 08:30:05");
  f.Main().StatusPane("SPUser")->setText("登录用户:系统管理员");
  f.Main().StatusPane("SPDept")->setText("所在部门:");
  f.Main().StatusPane("SPDBPath")->setText("当前数据库文件路径:" + DBPath);
  f.Main().resize(1180, 720);
  f.Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Main()));
  QCoreApplication::processEvents();

  // Every part has its place.
  EXPECT_GT(f.Main().menuBar()->height(), 0);
  EXPECT_GE(f.Main().ToolBar()->height(), 51);
  EXPECT_GE(f.Main().GroupBar()->width(), 129);
  EXPECT_GT(f.Main().statusBar()->height(), 0);
  EXPECT_EQ(f.Main().StatusPane("SPLoginTime")->width(), 210);
  EXPECT_EQ(f.Main().StatusPane("SPUser")->width(), 136);
  KeepScreenshot(&f.Main(), "main.png");

  QMenu* depot = f.Main().Menu("MM_Report");
  depot->popup(f.Main().mapToGlobal(QPoint(200, 30)));
  QCoreApplication::processEvents();
  KeepScreenshot(depot, "menu-report.png");
  depot->hide();
  QMenu* base = f.Main().Menu("MM_Base");
  base->popup(f.Main().mapToGlobal(QPoint(300, 30)));
  QCoreApplication::processEvents();
  KeepScreenshot(base, "menu-base.png");
  base->hide();
  f.Main().hide();
}
