#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "gui/controls/EnterFocusFilter.h"
#include "gui/controls/KtComboBox.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "gui/controls/StyleEdit.h"

namespace {

// A small dialog with one control of each kind, in tab order, and a default button.
struct FormFixture {
  QDialog dialog;
  QLineEdit* name = new QLineEdit(&dialog);
  TKtEdit* code = new TKtEdit(&dialog);
  TStyleEdit* amount = new TStyleEdit(&dialog);
  TMyDBDateTimeEdit* date = new TMyDBDateTimeEdit(&dialog);
  QComboBox* unit = new QComboBox(&dialog);
  TKtComboBox* set = new TKtComboBox(&dialog);
  QPlainTextEdit* remark = new QPlainTextEdit(&dialog);
  QPushButton* ok = new QPushButton("确定(&O)", &dialog);
  TEnterFocusFilter* filter = new TEnterFocusFilter(&dialog);

  FormFixture() {
    auto* layout = new QVBoxLayout(&dialog);
    for (QWidget* w : std::initializer_list<QWidget*>{name, code, amount, date, unit, set, remark, ok})
      layout->addWidget(w);
    unit->addItems({"个", "箱"});
    set->SetItems({"a", "b"});
    ok->setDefault(true);
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    name->setFocus();
  }

  QWidget* Focus() const { return QApplication::focusWidget(); }
};

}  // namespace

TEST(EnterFocusFilter, EnterWalksThroughTheEditsWithoutPressingTheDefaultButton) {
  FormFixture f;
  QSignalSpy okClicks(f.ok, &QPushButton::clicked);
  const std::vector<QWidget*> order = {f.code, f.amount, f.date, f.unit, f.set, f.remark};
  for (QWidget* next : order) {
    QTest::keyClick(f.Focus(), Qt::Key_Return);
    EXPECT_EQ(f.Focus(), next) << next->metaObject()->className();
  }
  EXPECT_EQ(okClicks.count(), 0);
  EXPECT_TRUE(f.dialog.isVisible());
  EXPECT_EQ(f.amount->text(), "0");

  // A multi-line text keeps its Enter.
  QTest::keyClick(f.remark, Qt::Key_Return);
  EXPECT_EQ(f.Focus(), f.remark);
  EXPECT_EQ(f.remark->toPlainText(), "\n");
  // The keypad's Enter moves too.
  f.name->setFocus();
  QTest::keyClick(f.name, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(f.Focus(), f.code);
}

TEST(EnterFocusFilter, ArrowsMoveBetweenEditsButNotOutOfLists) {
  FormFixture f;
  QTest::keyClick(f.name, Qt::Key_Down);
  EXPECT_EQ(f.Focus(), f.code);
  QTest::keyClick(f.code, Qt::Key_Down);
  QTest::keyClick(f.amount, Qt::Key_Down);
  EXPECT_EQ(f.Focus(), f.date);
  QTest::keyClick(f.date, Qt::Key_Up);
  EXPECT_EQ(f.Focus(), f.amount);

  // The combo boxes keep Up and Down for their items.
  f.unit->setFocus();
  QTest::keyClick(f.unit, Qt::Key_Down);
  EXPECT_EQ(f.Focus(), f.unit);
  EXPECT_EQ(f.unit->currentIndex(), 1);
  f.set->setFocus();
  QTest::keyClick(f.set, Qt::Key_Down);
  EXPECT_EQ(f.Focus(), f.set);
  EXPECT_EQ(f.set->Text(), "a");

  // With a modifier the keys are the control's.
  f.name->setFocus();
  QTest::keyClick(f.name, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(f.Focus(), f.name);
}

TEST(EnterFocusFilter, AnExcludedControlAndButtonsKeepTheirEnter) {
  FormFixture f;
  QSignalSpy nameReturns(f.name, &QLineEdit::returnPressed);
  QSignalSpy okClicks(f.ok, &QPushButton::clicked);
  QTest::keyClick(f.name, Qt::Key_Return);
  EXPECT_EQ(nameReturns.count(), 0);

  // Excluded: the edit's own Enter (and the dialog's default button) come back.
  f.filter->Exclude(f.name);
  f.name->setFocus();
  QTest::keyClick(f.name, Qt::Key_Return);
  EXPECT_EQ(nameReturns.count(), 1);
  EXPECT_EQ(f.Focus(), f.name);
  QTest::keyClick(f.name, Qt::Key_Down);
  EXPECT_EQ(f.Focus(), f.name);

  // (That Enter went on to the default button and closed the dialog.)
  f.dialog.show();
  const int before = okClicks.count();
  f.ok->setFocus();
  QTest::keyClick(f.ok, Qt::Key_Return);
  EXPECT_EQ(okClicks.count(), before + 1);
}
