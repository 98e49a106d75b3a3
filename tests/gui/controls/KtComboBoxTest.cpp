#include <gtest/gtest.h>

#include <QDataWidgetMapper>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include "support/gui/ControlFixture.h"
#include "gui/controls/KtComboBox.h"

namespace {

QStringList Numbered(int count) {
  QStringList items;
  for (int i = 0; i < count; ++i) items << QStringLiteral("账套%1").arg(i);
  return items;
}

struct ComboFixture : ControlFixture<TKtComboBox> {
  TKtComboBox* combo = control;
};

int VisibleRows(TKtCustomComboBox* combo) {
  TASListBox* list = combo->ListBox();
  const int itemHeight = list->count() > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height() + 2;
  return list->viewport()->height() / itemHeight;
}

}  // namespace

TEST(KtComboBox, DropDownShowsAnEmptyRowBelowAShortListAndDropDownCountRowsOfALongOne) {
  struct Case {
    int items;
    int rows;
  };
  for (const Case c : {Case{3, 4}, Case{8, 9}, Case{20, 8}, Case{0, 1}}) {
    SCOPED_TRACE(c.items);
    ComboFixture f;
    f.combo->SetItems(Numbered(c.items));
    f.combo->DropDown();
    EXPECT_TRUE(f.combo->DroppedDown());
    EXPECT_TRUE(f.combo->DropDownWindow()->isVisible());
    EXPECT_EQ(VisibleRows(f.combo), c.rows);
    // Without buttons the pop-up holds only the list.
    EXPECT_EQ(f.combo->ToolBar()->height(), 0);
    EXPECT_FALSE(f.combo->ToolBar()->isVisible());
    EXPECT_EQ(f.combo->DropDownWindow()->width(), f.combo->width());
    EXPECT_EQ(f.combo->DropDownWindow()->pos(), f.combo->mapToGlobal(QPoint(0, f.combo->height())));
    f.combo->CloseUp(false);
    EXPECT_FALSE(f.combo->DroppedDown());
  }
}

TEST(KtComboBox, AutoWidthAndKeepingThePopupOnTheScreen) {
  ComboFixture f;
  f.combo->SetItems({"a", QString(60, QLatin1Char('W'))});
  f.combo->SetListBoxAutoWidth(true);
  f.combo->DropDown();
  EXPECT_GT(f.combo->DropDownWindow()->width(), f.combo->width());
  f.combo->CloseUp(false);

  // At the left edge of the screen the pop-up opens at x = 0; at the bottom it opens above.
  const QRect area = f.window.screen()->availableGeometry();
  f.combo->SetListBoxAutoWidth(false);
  f.window.move(area.left(), area.bottom() - f.window.frameGeometry().height() + 1);
  f.combo->SetItems(Numbered(8));
  f.combo->DropDown();
  const QRect popup = f.combo->DropDownWindow()->geometry();
  EXPECT_EQ(popup.left(), f.combo->mapToGlobal(QPoint(0, 0)).x());
  EXPECT_LE(popup.bottom(), area.bottom());
  EXPECT_EQ(popup.bottom(), f.combo->mapToGlobal(QPoint(0, 0)).y() - 1);
}

TEST(KtComboBox, ButtonBarClicksOnlyWhenReleasedOverThePressedButton) {
  ComboFixture f;
  f.combo->SetItems({"默认账套", "分店"});
  f.combo->SetItemIndex(0);
  f.combo->SetButtons({"新建账套 ", "选择账套 ", "管理帐套 "});
  QSignalSpy clicks(f.combo, &TKtComboBox::OnButtonClick);
  QSignalSpy changes(f.combo, &TKtComboBox::OnChange);

  f.combo->DropDown();
  TComboBoxToolBar* bar = f.combo->ToolBar();
  EXPECT_EQ(bar->height(), 21);
  const QPoint one = bar->ButtonRect(1).center();
  const QPoint two = bar->ButtonRect(2).center();
  EXPECT_EQ(bar->ButtonAt(one), 1);

  QTest::mousePress(bar, Qt::LeftButton, {}, one);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, two);
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_TRUE(f.combo->DroppedDown());

  QTest::mousePress(bar, Qt::LeftButton, {}, one);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, one);
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);
  EXPECT_FALSE(f.combo->DroppedDown());
  EXPECT_EQ(f.combo->Text(), "默认账套");
  EXPECT_EQ(f.combo->ItemIndex(), 0);
  EXPECT_EQ(changes.count(), 0);

  // Hovering makes a button hot; leaving the bar cools it.
  f.combo->DropDown();
  QTest::mouseMove(bar, two);
  QMouseEvent move(QEvent::MouseMove, QPointF(two), bar->mapToGlobal(QPointF(two)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(bar, &move);
  EXPECT_EQ(bar->HotIndex(), 2);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(bar, &leave);
  EXPECT_EQ(bar->HotIndex(), -1);
}

TEST(KtComboBox, ChoosingAnItemShowsItAndNotifiesOnce) {
  ComboFixture f;
  f.combo->AddItem("默认账套", 1);
  f.combo->AddItem("分店", 2);
  f.combo->AddItem("分店", 3);
  EXPECT_EQ(f.combo->ItemData(2).toInt(), 3);
  QSignalSpy changes(f.combo, &TKtComboBox::OnChange);
  QSignalSpy indexes(f.combo, &TKtComboBox::ItemIndexChanged);

  f.combo->SetItemIndex(1);
  EXPECT_EQ(f.combo->Text(), "分店");
  EXPECT_EQ(changes.count(), 1);
  f.combo->SetItemIndex(1);
  EXPECT_EQ(changes.count(), 1);
  // Another item of the same name: the text does not change, the index does.
  f.combo->SetItemIndex(2);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(indexes.count(), 2);
  EXPECT_EQ(f.combo->ItemIndex(), 2);

  // Clicking an item in the pop-up takes it and closes.
  f.combo->DropDown();
  TASListBox* list = f.combo->ListBox();
  const QPoint first = list->visualItemRect(list->item(0)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
  EXPECT_FALSE(f.combo->DroppedDown());
  EXPECT_EQ(f.combo->Text(), "默认账套");
  EXPECT_EQ(f.combo->ItemData(f.combo->ItemIndex()).toInt(), 1);
  EXPECT_EQ(changes.count(), 2);

  // Keys in the open list move the highlight; Enter takes it, Esc leaves everything as it was.
  f.combo->DropDown();
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_FALSE(f.combo->DroppedDown());
  EXPECT_EQ(f.combo->ItemIndex(), 0);
  f.combo->DropDown();
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(f.combo->ItemIndex(), 1);
  EXPECT_EQ(f.combo->Text(), "分店");

  // New items clear the selection, not the text.
  f.combo->SetItems({"x"});
  EXPECT_EQ(f.combo->ItemIndex(), -1);
  EXPECT_EQ(f.combo->Text(), "分店");
}

TEST(KtComboBox, DropButtonAndKeysOfTheTwoStyles) {
  ComboFixture f;
  f.combo->SetItems({"a", "b", "c"});
  const QPoint button = f.combo->ButtonRect().center();
  QTest::mouseClick(f.combo, Qt::LeftButton, {}, button);
  EXPECT_TRUE(f.combo->DroppedDown());
  EXPECT_TRUE(f.combo->hasFocus() || f.combo->ListBox()->hasFocus());
  f.combo->ToggleDropDown();
  EXPECT_FALSE(f.combo->DroppedDown());

  // cbDropDown: typing edits the text, Down goes through the list.
  f.combo->setFocus();
  QTest::keyClicks(f.combo, "zz");
  EXPECT_EQ(f.combo->Text(), "zz");
  QTest::keyClick(f.combo, Qt::Key_Down);
  EXPECT_EQ(f.combo->Text(), "a");
  QTest::keyClick(f.combo, Qt::Key_Down);
  EXPECT_EQ(f.combo->Text(), "b");
  QTest::keyClick(f.combo, Qt::Key_Up);
  EXPECT_EQ(f.combo->Text(), "a");

  // cbDropDownList: typing changes nothing, every arrow moves the selection and the text at once.
  f.combo->SetStyle(TComboBoxStyle::cbDropDownList);
  EXPECT_TRUE(f.combo->isReadOnly());
  QTest::keyClicks(f.combo, "q");
  QTest::keyClick(f.combo, Qt::Key_Backspace);
  EXPECT_EQ(f.combo->Text(), "a");
  QTest::keyClick(f.combo, Qt::Key_Right);
  EXPECT_EQ(f.combo->Text(), "b");
  QTest::keyClick(f.combo, Qt::Key_Down);
  QTest::keyClick(f.combo, Qt::Key_Down);
  EXPECT_EQ(f.combo->Text(), "c");
  QTest::keyClick(f.combo, Qt::Key_Left);
  EXPECT_EQ(f.combo->Text(), "b");
  // A click anywhere opens it.
  QTest::mouseClick(f.combo, Qt::LeftButton, {}, QPoint(5, f.combo->height() / 2));
  EXPECT_TRUE(f.combo->DroppedDown());
  f.combo->CloseUp(false);

  // Leaving the drop-down list style with no item selected shows an empty text.
  f.combo->SetStyle(TComboBoxStyle::cbDropDown);
  f.combo->SetItems({"x", "y"});
  f.combo->SetStyle(TComboBoxStyle::cbDropDownList);
  EXPECT_EQ(f.combo->Text(), "");
}

TEST(KtComboBox, TheUsersKeyHandlerCanSwallowEveryKey) {
  // As the sign-in's chooser does: no key edits it, any key opens the list.
  ComboFixture f;
  f.combo->SetItems({"a", "b"});
  f.combo->SetItemIndex(0);
  QObject::connect(f.combo, &TKtEdit::OnKeyDown, f.combo, [&](int& key, Qt::KeyboardModifiers) {
    key = 0;
    if (!f.combo->DroppedDown()) f.combo->DropDown();
  });
  f.combo->setFocus();
  QTest::keyClick(f.combo, Qt::Key_Down);
  QTest::keyClicks(f.combo, "x");
  EXPECT_EQ(f.combo->Text(), "a");
  EXPECT_TRUE(f.combo->DroppedDown());
}

TEST(KtDBComboBox, BindsToAModelColumnThroughAMapper) {
  QStandardItemModel model(2, 1);
  model.setItem(0, 0, new QStandardItem("分店"));
  model.setItem(1, 0, new QStandardItem("不在列表"));
  QWidget window;
  auto* combo = new TKtDBComboBox(&window);
  auto* other = new QLineEdit(&window);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(combo);
  layout->addWidget(other);
  combo->SetItems({"默认账套", "分店"});
  combo->SetStyle(TComboBoxStyle::cbDropDownList);
  window.show();

  QDataWidgetMapper mapper;
  mapper.setModel(&model);
  mapper.addMapping(combo, 0);
  mapper.toFirst();
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->Text(), "分店");
  // A value that is no item: nothing selected, the value shown.
  mapper.toNext();
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), "不在列表");

  mapper.toFirst();
  combo->SetItemIndex(0);
  EXPECT_TRUE(mapper.submit());
  EXPECT_EQ(model.item(0, 0)->text(), "默认账套");

  // In the drop-down style the typed text goes to the field.
  combo->SetStyle(TComboBoxStyle::cbDropDown);
  combo->SetText("手写");
  EXPECT_TRUE(mapper.submit());
  EXPECT_EQ(model.item(0, 0)->text(), "手写");
}
