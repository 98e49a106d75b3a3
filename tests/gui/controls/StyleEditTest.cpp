/*
 * Tests TStyleEdit's per-style key filter by typing scripted keys into a fresh edit and comparing
 * the whole text afterwards. They also check that the widget starts at "0" and that a Ctrl+V paste
 * is not filtered while typed keys are. Finally they check how Enter interacts with EnterTab and
 * with OnKeyPress handlers, which run before the filter and may change or clear the character.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>

#include "gui/controls/StyleEdit.h"

TEST(StyleEdit, KeySequencesByStyle) {
  using S = TSetInputStyles;
  // One scripted run: keys are typed one character at a time, with '\b' standing for Backspace,
  // and after is the expected full text.
  struct Case {
    S style;
    const char* start;
    int caret;  // -1: at the end
    const char* keys;
    const char* after;
  };
  // Worked cases: under stInteger "-7.a8" leaves "78" because the minus, dot and letter are
  // dropped; under stFloat ".3." after "1.2" keeps only the 3, since a second dot is refused;
  // under stMoney ".056" after "12" stops at "12.05" because a third decimal is refused.
  const Case cases[] = {
      {S::stInteger, "", -1, "-7.a8", "78"},
      {S::stInteger, "12", 1, "5", "152"},
      {S::stFloat, "1.2", -1, ".3.", "1.23"},
      {S::stFloat, "", -1, "-.5", ".5"},
      {S::stMoney, "12.3", -1, "45", "12.34"},
      {S::stMoney, "12.34", 0, "1", "12.34"},       // two decimals refuse every character
      {S::stMoney, "12.34", 0, "\b", "12.34"},      // Backspace at the start removes nothing
      {S::stMoney, "12.34", -1, "\b5", "12.35"},    // after a Backspace one more decimal goes in
      {S::stMoney, "12", -1, ".056", "12.05"},
      {S::stString, "", -1, "-a.1", "-a.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " + " + c.keys);
    TStyleEdit edit;
    edit.SetInputStyle(c.style);
    edit.setText(QString::fromLatin1(c.start));
    // A caret of -1 is turned into the text length, so the keys are appended.
    edit.setCursorPosition(c.caret < 0 ? static_cast<int>(edit.text().size()) : c.caret);
    // Backspace is a key rather than a character, so it goes through keyClick; every other
    // character is typed as text and passes the filter.
    for (const char* k = c.keys; *k; ++k) {
      if (*k == '\b')
        QTest::keyClick(&edit, Qt::Key_Backspace);
      else
        QTest::keyClicks(&edit, QString(QLatin1Char(*k)));
    }
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.after));
  }
}

// Under stInteger, typing "-3.5" would be filtered, yet the pasted text stays whole; so only
// keystrokes are filtered, not the clipboard.
TEST(StyleEdit, StartsAtZeroPasteIsNotFilteredAndShortcutsWork) {
  TStyleEdit edit;
  EXPECT_EQ(edit.text(), "0");
  edit.SetInputStyle(TSetInputStyles::stInteger);
  QGuiApplication::clipboard()->setText("-3.5");
  edit.selectAll();
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.text(), "-3.5");
  edit.selectAll();
  QTest::keyClick(&edit, Qt::Key_Delete);
  EXPECT_EQ(edit.text(), "");
}

// Two edits share one window so the focus has a next widget to move to.
TEST(StyleEdit, EnterTabMovesTheFocusAndInsertsNothing) {
  QWidget window;
  auto* first = new TStyleEdit(&window);
  auto* second = new TStyleEdit(&window);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(first);
  layout->addWidget(second);
  window.show();
  window.activateWindow();
  // The focus checks below only hold in an active window; the assert stops the test when the
  // platform never activates it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  first->SetInputStyle(TSetInputStyles::stFloat);
  first->setFocus();

  // Without EnterTab, Enter stays with the edit's owner.
  QTest::keyClick(first, Qt::Key_Return);
  EXPECT_TRUE(first->hasFocus());

  // With EnterTab on, Return moves the focus to the next edit and leaves the text "1.5" untouched.
  first->SetEnterTab(true);
  first->setText("1.5");
  QTest::keyClick(first, Qt::Key_Return);
  EXPECT_TRUE(second->hasFocus());
  EXPECT_EQ(first->text(), "1.5");

  // The user's key handler runs before the filter.
  QObject::connect(second, &TStyleEdit::OnKeyPress, [](QChar& ch) {
    if (ch == QLatin1Char(',')) ch = QLatin1Char('.');
  });
  second->SetInputStyle(TSetInputStyles::stMoney);
  second->setText("3");
  // end(false) moves the caret to the end without selecting, so the keys append rather than
  // replace.
  second->end(false);
  QTest::keyClicks(second, ",25");
  EXPECT_EQ(second->text(), "3.25");

  // It sees Enter first, so a dialog can take Enter for itself.
  int enters = 0;
  // This handler is added beside the comma one. It counts Return, which arrives as character 13,
  // and clears it to a null QChar. Since the focus then stays on second even with EnterTab on, a
  // cleared character cancels the focus move.
  QObject::connect(second, &TStyleEdit::OnKeyPress, [&](QChar& ch) {
    if (ch == QChar(13)) {
      ++enters;
      ch = QChar();
    }
  });
  second->SetEnterTab(true);
  QTest::keyClick(second, Qt::Key_Return);
  EXPECT_EQ(enters, 1);
  EXPECT_TRUE(second->hasFocus());
}
