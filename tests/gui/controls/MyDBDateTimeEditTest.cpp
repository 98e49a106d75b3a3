/*
 * Checks a masked date box that is empty until a full, real date is typed. Typed digits fill the
 * mask; a DateChanged signal comes only when a valid date is complete or the box is emptied.
 * Half-typed or impossible input goes back to the last date when focus moves to the fixture's
 * other widget. The box also offers a calendar popup opened by F4 or by its drop button, and it
 * binds through QDataWidgetMapper to a column stored as date text.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDataWidgetMapper>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include "core/base/Common.h"
#include "support/gui/ControlFixture.h"
#include "gui/controls/MyDBDateTimeEdit.h"
#include "support/core/TestSupport.h"

namespace {

struct DateFixture : ControlFixture<TMyDBDateTimeEdit> {
  // Only a shorter name for the fixture's control.
  TMyDBDateTimeEdit* box = control;
};

}  // namespace

TEST(MyDBDateTimeEdit, StartsEmptyAndReadsAsTheEmptyMask) {
  DateFixture f;
  EXPECT_TRUE(f.box->IsEmpty());
  EXPECT_TRUE(f.box->Date().isNull());
  // The empty mask: four spaces for the year and two each for month and day, with dashes between.
  EXPECT_EQ(f.box->Text(), "    -  -  ");
  EXPECT_TRUE(IsEmptyDateText(f.box->Text()));
  EXPECT_TRUE(f.box->StoredValue().isNull());
}

TEST(MyDBDateTimeEdit, TypingADateAndEmptyingTheBox) {
  DateFixture f;
  QSignalSpy changes(f.box, &TMyDBDateTimeEdit::DateChanged);
  f.box->setFocus(Qt::TabFocusReason);
  // Seven digits leave the day at "0_", which is no date yet, so the box still reads empty and
  // nothing is signalled.
  QTest::keyClicks(f.box, "2024030");
  EXPECT_TRUE(f.box->IsEmpty());
  EXPECT_EQ(changes.count(), 0);
  // The eighth digit completes 2024-03-05; it is stored as "yyyy-MM-dd" text and signalled once.
  QTest::keyClicks(f.box, "5");
  EXPECT_EQ(f.box->Text(), "2024-03-05");
  EXPECT_EQ(f.box->Date(), QDate(2024, 3, 5));
  EXPECT_EQ(f.box->StoredValue().toString(), "2024-03-05");
  EXPECT_EQ(changes.count(), 1);

  // Entering again selects the date, so typing starts over.
  f.other->setFocus();
  f.box->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(f.box, "20250101");
  EXPECT_EQ(f.box->Date(), QDate(2025, 1, 1));

  // Emptied by selecting all and deleting.
  f.box->selectAll();
  QTest::keyClick(f.box, Qt::Key_Delete);
  EXPECT_TRUE(f.box->IsEmpty());
  EXPECT_TRUE(IsEmptyDateText(f.box->Text()));
  // Three changes: 2024-03-05, then 2025-01-01, then emptying the box.
  EXPECT_EQ(changes.count(), 3);
}

TEST(MyDBDateTimeEdit, AHalfTypedOrImpossibleDateGoesBackWhenTheBoxIsLeft) {
  DateFixture f;
  f.box->SetDate(QDate(2024, 3, 5));
  f.box->setFocus(Qt::TabFocusReason);
  // Year and month without a day; leaving the box puts back 2024-03-05.
  QTest::keyClicks(f.box, "202402");
  f.other->setFocus();
  EXPECT_EQ(f.box->Text(), "2024-03-05");
  EXPECT_EQ(f.box->Date(), QDate(2024, 3, 5));

  f.box->setFocus(Qt::TabFocusReason);
  // 2023 is no leap year, so 2023-02-29 never becomes the date, even while the box has focus.
  QTest::keyClicks(f.box, "20230229");
  EXPECT_EQ(f.box->Date(), QDate(2024, 3, 5));
  f.other->setFocus();
  EXPECT_EQ(f.box->Text(), "2024-03-05");

  // An empty box stays empty.
  f.box->Clear();
  f.box->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(f.box, "20");
  f.other->setFocus();
  EXPECT_TRUE(f.box->IsEmpty());
  EXPECT_TRUE(IsEmptyDateText(f.box->Text()));
}

TEST(MyDBDateTimeEdit, TheCalendarOpensOnTodayWhenEmptyAndSetsTheClickedDate) {
  // Pins today to 2023-07-14, so an empty box opens its calendar on that day and month.
  FixedClock clock(QDateTime(QDate(2023, 7, 14), QTime(9, 0)));
  DateFixture f;
  f.box->setFocus();
  QTest::keyClick(f.box, Qt::Key_F4);
  ASSERT_TRUE(f.box->DroppedDown());
  EXPECT_EQ(f.box->Calendar()->selectedDate(), QDate(2023, 7, 14));
  EXPECT_EQ(f.box->Calendar()->monthShown(), 7);
  // Emitting clicked stands for a click on a day: the popup closes and the box takes that date.
  emit f.box->Calendar()->clicked(QDate(2023, 7, 20));
  EXPECT_FALSE(f.box->DroppedDown());
  EXPECT_EQ(f.box->Date(), QDate(2023, 7, 20));

  // The drop button opens it on the box's date.
  const QRect button(f.box->width() - 10, 2, 8, f.box->height() - 4);
  QTest::mouseClick(f.box, Qt::LeftButton, {}, button.center());
  ASSERT_TRUE(f.box->DroppedDown());
  EXPECT_EQ(f.box->Calendar()->selectedDate(), QDate(2023, 7, 20));
}

TEST(MyDBDateTimeEdit, BindsToAStoredDateColumn) {
  QStandardItemModel model(3, 1);
  model.setItem(0, 0, new QStandardItem("2024-03-05"));
  // A stored date and time gives only its date, 2024-03-06.
  model.setItem(1, 0, new QStandardItem("2024-03-06 10:20:30"));
  model.setData(model.index(2, 0), QVariant());
  TMyDBDateTimeEdit box;
  QDataWidgetMapper mapper;
  mapper.setModel(&model);
  mapper.addMapping(&box, 0);
  mapper.toFirst();
  EXPECT_EQ(box.Date(), QDate(2024, 3, 5));
  mapper.toNext();
  EXPECT_EQ(box.Date(), QDate(2024, 3, 6));
  mapper.toNext();
  EXPECT_TRUE(box.IsEmpty());

  box.SetDate(QDate(2022, 12, 31));
  // Submitting writes the date back as "yyyy-MM-dd" text; a cleared box writes a null value.
  ASSERT_TRUE(mapper.submit());
  EXPECT_EQ(model.index(2, 0).data().toString(), "2022-12-31");
  mapper.toFirst();
  box.Clear();
  ASSERT_TRUE(mapper.submit());
  EXPECT_TRUE(model.index(0, 0).data().isNull());
}
