/*
 * Tests three GUI services by driving the modal dialogs they open: InputQueryEx's line edit with
 * its OK and Cancel results, the list width SetComboDropWidth sets, and the width of each kind of
 * message box. WhenModalShown installs a callback that runs on the next modal dialog. Each test
 * therefore queues it before the call that opens the dialog. The callback then inspects the
 * dialog, edits it and closes it.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <functional>

#include "core/base/MessageService.h"
#include "gui/controls/WindowFit.h"
#include "gui/shell/GuiServices.h"
#include "support/gui/GuiTestSupport.h"

TEST(InputQueryEx, OkReturnsTheEditedValueCancelKeepsIt) {
  QString value = "old";
  WhenModalShown([](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>("Edt_Value");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "old");
    EXPECT_EQ(edit->maxLength(), 255);
    // The fourth argument is true in this call, and the edit echoes as a password.
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    edit->setText("new");
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_TRUE(InputQueryEx("口令", "请输入口令", value, true));
  EXPECT_EQ(value, "new");

  WhenModalShown([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>("Edt_Value")->setText("ignored");
    static_cast<QDialog*>(dialog)->reject();
  });
  // Rejecting returns false and leaves value as the last accepted text, not the text typed before
  // Cancel.
  EXPECT_FALSE(InputQueryEx("口令", "请输入口令", value, false));
  EXPECT_EQ(value, "new");
}

TEST(SetComboDropWidth, FitsTheLongestItemCountingWideCharactersTwice) {
  QComboBox combo;
  combo.addItems({"ab", "商品名称", "x"});
  SetComboDropWidth(&combo);
  const int zero = combo.fontMetrics().horizontalAdvance(QLatin1Char('0'));
  // The longest item has four wide characters, counted twice, so it is 8 '0' widths plus 25
  // pixels. With a 7-pixel '0' the list is 25 + 56 = 81 pixels wide.
  EXPECT_EQ(combo.view()->minimumWidth(), 25 + zero * 8);
}

// A short message ("保存成功") still gets a box wide enough for the title bar to show its whole
// title, in every kind of box.
TEST(GuiMessageBoxes, AShortMessageLeavesRoomForTheWholeTitle) {
  // The current handler is saved and restored at the end, so the GUI handler installed here does
  // not outlast the test.
  const MessageHandler previous = SetMessageHandler({});
  InstallGuiMessageHandler();
  struct Case {
    std::function<void()> show;
    const char* title;
    const char* picture;
  };
  const Case cases[] = {
      {[] { ShowInfo(QStringLiteral("保存成功")); }, "信息", "MessageBox_Info.png"},
      {[] { ShowWarning(QStringLiteral("更新成功!")); }, "警告", "MessageBox_Warning.png"},
      {[] { ShowError(QStringLiteral("失败")); }, "错误", "MessageBox_Error.png"},
      {[] { Confirm(QStringLiteral("删除?")); }, "确认", "MessageBox_Confirm.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    int width = 0;
    QString title;
    WhenModalShown([&](QWidget* box) {
      title = box->windowTitle();
      width = box->width();
      KeepScreenshot(box, QString::fromLatin1(c.picture));
      box->close();
    });
    c.show();
    EXPECT_EQ(title, QString::fromUtf8(c.title));
    // TitleBarWidth gives the room the title needs, and every box must reach it however short its
    // message is.
    EXPECT_GE(width, TitleBarWidth(title));
  }
  SetMessageHandler(previous);
}
