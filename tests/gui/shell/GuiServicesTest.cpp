#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include "gui/shell/GuiServices.h"
#include "support/gui/GuiTestSupport.h"

TEST(InputQueryEx, OkReturnsTheEditedValueCancelKeepsIt) {
  QString value = "old";
  WhenModalShown([](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>("Edt_Value");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "old");
    EXPECT_EQ(edit->maxLength(), 255);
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
  EXPECT_FALSE(InputQueryEx("口令", "请输入口令", value, false));
  EXPECT_EQ(value, "new");
}

TEST(SetComboDropWidth, FitsTheLongestItemCountingWideCharactersTwice) {
  QComboBox combo;
  combo.addItems({"ab", "商品名称", "x"});
  SetComboDropWidth(&combo);
  const int zero = combo.fontMetrics().horizontalAdvance(QLatin1Char('0'));
  EXPECT_EQ(combo.view()->minimumWidth(), 25 + zero * 8);
}
