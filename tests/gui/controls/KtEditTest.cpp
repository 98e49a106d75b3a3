#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "support/gui/ControlFixture.h"
#include "gui/controls/KtEdit.h"

namespace {

struct EditFixture : ControlFixture<TKtEdit> {
  TKtEdit* edit = control;
};

}  // namespace

TEST(KtEdit, TypingUndoInStepsAndTheChangeNotification) {
  EditFixture f;
  QSignalSpy changes(f.edit, &TKtEdit::OnChange);
  f.edit->setFocus();
  QTest::keyClicks(f.edit, "abc");
  EXPECT_EQ(f.edit->Text(), "abc");
  EXPECT_EQ(f.edit->text(), "abc");
  EXPECT_EQ(changes.count(), 3);

  QTest::keyClick(f.edit, Qt::Key_Left);
  QTest::keyClicks(f.edit, "X");
  QTest::keyClick(f.edit, Qt::Key_End);
  QTest::keyClick(f.edit, Qt::Key_Backspace);
  QTest::keyClick(f.edit, Qt::Key_Backspace);
  EXPECT_EQ(f.edit->Text(), "ab");

  QTest::keyClick(f.edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(f.edit->Text(), "abXc");
  EXPECT_EQ(f.edit->selectedText(), "Xc");
  QTest::keyClick(f.edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(f.edit->Text(), "abc");
  QTest::keyClick(f.edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(f.edit->Text(), "");
  // No redo: the line edit's own history is not used.
  QTest::keyClick(f.edit, Qt::Key_Y, Qt::ControlModifier);
  QTest::keyClick(f.edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(f.edit->Text(), "");

  // Setting the same text raises nothing; a new text raises once, also through QLineEdit::setText.
  f.edit->SetText("abc");
  changes.clear();
  f.edit->SetText("abc");
  EXPECT_EQ(changes.count(), 0);
  f.edit->setText("xyz");
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(f.edit->Text(), "xyz");
}

TEST(KtEdit, SelectionWithShiftAndMouseAndAutoSelectOnFocus) {
  EditFixture f;
  f.edit->SetText("abcdef");
  f.edit->setFocus(Qt::TabFocusReason);
  // The whole text selected with the caret at the start.
  EXPECT_EQ(f.edit->selectedText(), "abcdef");
  EXPECT_EQ(f.edit->cursorPosition(), 0);

  QTest::keyClick(f.edit, Qt::Key_Right);
  for (int i = 0; i < 3; ++i) QTest::keyClick(f.edit, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(f.edit->SelStart(), 1);
  EXPECT_EQ(f.edit->SelText(), "bcd");
  EXPECT_EQ(f.edit->cursorPosition(), 4);
  QTest::keyClick(f.edit, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(f.edit->SelText(), "bc");
  QTest::keyClick(f.edit, Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(f.edit->SelText(), "a");

  // Word jumps stop at the start of the next word; a double click selects the word and its blank.
  f.edit->SetText("ab cd");
  f.edit->SetSelStart(0);
  QTest::keyClick(f.edit, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(f.edit->cursorPosition(), 3);
  const QPoint inAb(f.edit->contentsRect().left() + 2 + f.edit->fontMetrics().horizontalAdvance("a"),
                    f.edit->height() / 2);
  QTest::mouseClick(f.edit, Qt::LeftButton, Qt::NoModifier, inAb);
  QTest::mouseDClick(f.edit, Qt::LeftButton, Qt::NoModifier, inAb);
  QTest::mouseRelease(f.edit, Qt::LeftButton, Qt::NoModifier, inAb);
  EXPECT_EQ(f.edit->SelText(), "ab ");

  // A selection stays shown after leaving only without HideSelection.
  f.edit->setSelection(0, 2);
  f.other->setFocus();
  EXPECT_FALSE(f.edit->hasSelectedText());
  f.edit->setFocus();
  f.edit->SetHideSelection(false);
  f.edit->setSelection(0, 2);
  f.other->setFocus();
  EXPECT_EQ(f.edit->SelText(), "ab");

  // Without AutoSelect the caret goes to the start.
  f.edit->setFocus();
  f.edit->SetSelStart(2);
  f.other->setFocus();
  f.edit->SetAutoSelect(false);
  f.edit->setFocus(Qt::TabFocusReason);
  EXPECT_FALSE(f.edit->hasSelectedText());
  EXPECT_EQ(f.edit->cursorPosition(), 0);

  // Ctrl+A selects the whole text, as in every edit of the desktop; typing then replaces it.
  f.edit->SetText("全部文字");
  f.edit->SetSelStart(2);
  QTest::keyClick(f.edit, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(f.edit->SelText(), "全部文字");
  QTest::keyClicks(f.edit, "x");
  EXPECT_EQ(f.edit->Text(), "x");
}

TEST(KtEdit, CutCopyPasteThroughTheClipboard) {
  EditFixture f;
  QClipboard* clipboard = QGuiApplication::clipboard();
  f.edit->setFocus();
  f.edit->SetText("hello world");
  f.edit->setSelection(0, 5);
  QTest::keyClick(f.edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), "hello");
  QTest::keyClick(f.edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(f.edit->Text(), " world");
  QTest::keyClick(f.edit, Qt::Key_End);
  QTest::keyClick(f.edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f.edit->Text(), " worldhello");
  QTest::keyClick(f.edit, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(f.edit->Text(), " worldhellohello");
  // Shift+Delete on a selection cuts it.
  f.edit->setSelection(0, 6);
  QTest::keyClick(f.edit, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(f.edit->Text(), "hellohello");
  EXPECT_EQ(clipboard->text(), " world");
  // The cut undoes on its own; the two pastes, one after the other, undo as one run of typing.
  QTest::keyClick(f.edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(f.edit->Text(), " worldhellohello");
  QTest::keyClick(f.edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(f.edit->Text(), " world");

  // A password never reaches the clipboard.
  clipboard->setText("before");
  f.edit->SetPasswordChar(QLatin1Char('*'));
  f.edit->SetText("secret");
  f.edit->SelectAll();
  QTest::keyClick(f.edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), "before");
  EXPECT_EQ(f.edit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(f.edit->displayText(), "******");
  // Cutting a password only deletes it.
  QTest::keyClick(f.edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), "before");
  EXPECT_EQ(f.edit->Text(), "");
}

TEST(KtEdit, ThePasswordCharacterHoldsUnderTheApplicationsStyleSheet) {
  // The program runs with the skin's style sheet on the application; the boxes are made under it.
  const QString saved = qApp->styleSheet();
  qApp->setStyleSheet(QStringLiteral("QDialog { background: #EEF2F8; }"));
  {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new TKtEdit(&window);
    layout->addWidget(edit);
    edit->SetPasswordChar(QLatin1Char('*'));
    edit->SetText("secret");
    EXPECT_EQ(edit->displayText(), "******");
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(edit->displayText(), "******");
    edit->SetPasswordChar(QLatin1Char('#'));
    EXPECT_EQ(edit->displayText(), "######");
    edit->SetPasswordChar(QChar());
    EXPECT_EQ(edit->displayText(), "secret");
  }
  qApp->setStyleSheet(saved);
}

TEST(KtEdit, ReadOnlyAndMaxLength) {
  EditFixture f;
  f.edit->setFocus();
  QTest::keyClicks(f.edit, "abc");
  f.edit->SetReadOnly(true);
  QGuiApplication::clipboard()->setText("zz");
  f.edit->SelectAll();
  QTest::keyClicks(f.edit, "x");
  QTest::keyClick(f.edit, Qt::Key_Backspace);
  QTest::keyClick(f.edit, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(f.edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(f.edit->Text(), "abc");
  // Copying and undoing still work.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "abc");
  QTest::keyClick(f.edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(f.edit->Text(), "");

  f.edit->SetReadOnly(false);
  f.edit->SetMaxLength(3);
  QTest::keyClicks(f.edit, "abcd");
  EXPECT_EQ(f.edit->Text(), "abc");
  const int steps = f.edit->UndoStack().Count();
  QGuiApplication::clipboard()->setText("12");
  f.edit->SetSelStart(1);
  QTest::keyClick(f.edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f.edit->Text(), "abc");
  EXPECT_EQ(f.edit->UndoStack().Count(), steps);
}

TEST(KtEdit, CaseConversionAndTheUsersKeyEvents) {
  EditFixture f;
  QSignalSpy changes(f.edit, &TKtEdit::OnChange);
  f.edit->SetCharCase(TEditCharCase::ecUpperCase);
  f.edit->SetText("ab");
  EXPECT_EQ(f.edit->Text(), "AB");
  EXPECT_EQ(changes.count(), 1);
  f.edit->SetText("AB");
  EXPECT_EQ(changes.count(), 1);
  QTest::keyClick(f.edit, Qt::Key_End);
  QTest::keyClicks(f.edit, "c");
  EXPECT_EQ(f.edit->Text(), "ABC");

  // A key cleared by the user's key-down handler does nothing; a dropped character is not inserted.
  QObject::connect(f.edit, &TKtEdit::OnKeyDown, [](int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Backspace) key = 0;
  });
  QObject::connect(f.edit, &TKtEdit::OnKeyPress, [](QChar& ch) {
    if (ch == QLatin1Char('D')) ch = QChar();
  });
  QTest::keyClick(f.edit, Qt::Key_Backspace);
  QTest::keyClicks(f.edit, "D");
  EXPECT_EQ(f.edit->Text(), "ABC");

  // Enter and Esc are not the edit's: they go on to the dialog, even past a handler that swallows
  // every key.
  QObject::connect(f.edit, &TKtEdit::OnKeyDown, [](int& key, Qt::KeyboardModifiers) { key = 0; });
  for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(f.edit, &press);
    EXPECT_FALSE(press.isAccepted());
  }

  // A search box whose window listens for Enter keeps it and tells the window; Esc still goes on.
  int entered = 0;
  QObject::connect(f.edit, &QLineEdit::returnPressed, [&entered] { ++entered; });
  for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(f.edit, &press);
    EXPECT_EQ(press.isAccepted(), key != Qt::Key_Escape) << key;
  }
  EXPECT_EQ(entered, 2);
}

TEST(KtEdit, InputMethodResultsGoInAsTyping) {
  EditFixture f;
  f.edit->setFocus();
  f.edit->SetMaxLength(3);
  QInputMethodEvent preedit("zhong", {});
  QApplication::sendEvent(f.edit, &preedit);
  EXPECT_EQ(f.edit->Text(), "");
  QInputMethodEvent commit;
  commit.setCommitString("中文字");
  QApplication::sendEvent(f.edit, &commit);
  EXPECT_EQ(f.edit->Text(), "中文字");
  QInputMethodEvent more;
  more.setCommitString("多");
  QApplication::sendEvent(f.edit, &more);
  EXPECT_EQ(f.edit->Text(), "中文字");
  QTest::keyClick(f.edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(f.edit->Text(), "");
}
