/*
 * Builds one form dialog of the project's own edit, combo, money, number and date controls, shows
 * it and waits until it is active. It then checks that layout gave each direct child a size, and
 * opens the account-set chooser's pop-up and afterwards the empty date's calendar. Screenshots are
 * written only when the folder variable is set; the checks and pop-up steps run either way.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDialog>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "gui/controls/EnterFocusFilter.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/StyleEdit.h"
#include "support/gui/GuiTestSupport.h"

// A small dialog with every own control. Set VARLO_SCREENSHOT_DIR to keep pictures of it for looking
// at by hand (run with "-platform xcb" under xvfb-run for a real X server).
TEST(ControlsGallery, EveryControlInOneDialog) {
  QDialog dialog;
  dialog.setWindowTitle("控件");
  auto* form = new QFormLayout(&dialog);
  auto* edit = new TKtEdit(&dialog);
  edit->setObjectName("Edt_Name");
  edit->SetText("汉字 text");
  auto* password = new TKtEdit(&dialog);
  password->setObjectName("Edt_Pass");
  password->SetPasswordChar(QLatin1Char('*'));
  password->SetText("secret");
  auto* chooser = new TKtDBComboBox(&dialog);
  chooser->setObjectName("CBx_AccountCover");
  chooser->SetItems({"默认账套", "分店账套", "测试"});
  chooser->SetButtons({"新建账套 ", "选择账套 ", "管理帐套 "});
  chooser->SetItemIndex(0);
  auto* list = new TKtComboBox(&dialog);
  list->SetItems({"个", "箱", "件"});
  list->SetStyle(TComboBoxStyle::cbDropDownList);
  list->SetItemIndex(1);
  auto* money = new TStyleEdit(&dialog);
  money->SetInputStyle(TSetInputStyles::stMoney);
  money->setAlignment(Qt::AlignRight);
  money->setText("1234.50");
  auto* line = new TStyleEdit(&dialog);
  line->SetIsLine(true);
  line->SetInputStyle(TSetInputStyles::stInteger);
  auto* date = new TMyDBDateTimeEdit(&dialog);
  date->SetDate(QDate(2024, 3, 5));
  auto* empty = new TMyDBDateTimeEdit(&dialog);
  form->addRow("商品名称：", edit);
  form->addRow("密  码：", password);
  form->addRow("选择账套：", chooser);
  form->addRow("单位：", list);
  form->addRow("金额：", money);
  form->addRow("数量：", line);
  form->addRow("日期：", date);
  form->addRow("空日期：", empty);
  form->addRow(new QPushButton("确定(&O)", &dialog));
  new TEnterFocusFilter(&dialog);
  dialog.resize(360, dialog.sizeHint().height());
  dialog.show();
  dialog.activateWindow();
  // Focus is set only after the window is active, because setFocus on a control in an inactive
  // window does not give it focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  list->setFocus();

  // Direct children only; a child that is its own window, such as a pop-up, is exempt because the
  // form does not lay it out.
  for (QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_TRUE(w->isWindow() || !w->size().isEmpty()) << w->metaObject()->className();
  }
  EXPECT_EQ(dialog.findChild<TKtDBComboBox*>("CBx_AccountCover"), chooser);

  const QString folder = qEnvironmentVariable("VARLO_SCREENSHOT_DIR");
  if (!folder.isEmpty()) QDir().mkpath(folder);
  // Without a folder this does nothing, so the same test runs quietly in plain builds.
  const auto save = [&](QWidget* w, const QString& name) {
    if (!folder.isEmpty()) {
      EXPECT_TRUE(SaveScreenshot(w, folder + "/" + name));
    }
  };
  save(&dialog, "controls.png");
  // The pop-up window has to be open before it can be saved or waited on.
  chooser->DropDown();
  ASSERT_TRUE(chooser->DroppedDown());
  save(chooser->DropDownWindow(), "chooser-popup.png");
  if (!folder.isEmpty()) {
    // The whole screen as well: under a real X server it shows where the pop-up lies.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(chooser->DropDownWindow()));
    QCoreApplication::processEvents();
    // Window id 0 grabs the entire screen rather than one window.
    EXPECT_TRUE(dialog.screen()->grabWindow(0).save(folder + "/screen-chooser.png"));
  }
  // The chooser pop-up is closed before the calendar drops down.
  chooser->CloseUp(false);
  empty->DropDown();
  ASSERT_TRUE(empty->DroppedDown());
  save(empty->Calendar()->window(), "calendar-popup.png");
}
