/*
 * Checks that SetSplashTip changes the tip label only while the splash from ShowSplash exists;
 * before ShowSplash and after CloseSplash the same call must simply do nothing.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "core/base/Common.h"
#include "gui/shell/Splash.h"

TEST(Splash, TipShowsOnlyWhileASplashExists) {
  SetSplashTip("ignored");  // no splash: nothing happens
  ShowSplash();
  ASSERT_NE(Splash(), nullptr);
  EXPECT_EQ(Splash()->size(), QSize(422, 253));
  EXPECT_EQ(Splash()->findChild<QLabel*>("Lbl_Version")->text(), "V" + GetShortVersion() + "版");
  EXPECT_EQ(Splash()->LblTip()->text(), "正在启动...");
  SetSplashTip("正在升级数据库,请稍候...          ");
  EXPECT_EQ(Splash()->LblTip()->text(), "正在升级数据库,请稍候...          ");
  CloseSplash();
  EXPECT_EQ(Splash(), nullptr);
  SetSplashTip("ignored");
}
