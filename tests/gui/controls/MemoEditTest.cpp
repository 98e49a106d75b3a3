// The remark box keeps to its maximum length without losing the text after the caret.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextCursor>

#include "gui/controls/MemoEdit.h"

TEST(MemoEdit, TypingAndPastingBeyondTheLimitDropOnlyTheExcess) {
  TMemoEdit memo;
  memo.SetMaxLength(8);
  memo.show();
  memo.SetText("abcdef");
  QTextCursor cursor = memo.textCursor();
  cursor.setPosition(3);
  memo.setTextCursor(cursor);
  QTest::keyClicks(&memo, "XYZ");
  EXPECT_EQ(memo.Text(), "abcXYdef");
  EXPECT_EQ(memo.textCursor().position(), 5);

  // Pasting in the middle keeps what fits, and the end of the text.
  memo.SetText("一二三四");
  cursor = memo.textCursor();
  cursor.setPosition(2);
  memo.setTextCursor(cursor);
  memo.insertPlainText("甲乙丙丁戊己");
  EXPECT_EQ(memo.Text(), "一二甲乙丙丁三四");

  // Set from outside, the text is cut at the limit; no limit keeps everything.
  memo.SetText("0123456789");
  EXPECT_EQ(memo.Text(), "01234567");
  memo.SetMaxLength(0);
  memo.SetText("0123456789");
  EXPECT_EQ(memo.Text(), "0123456789");
  memo.SetMaxLength(4);
  EXPECT_EQ(memo.Text(), "0123");
}
