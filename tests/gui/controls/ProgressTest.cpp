/*
 * Checks the progress window and the Excel style preview. ShowProgress opens one top-level
 * progress window and keeps it in the global Fm_Progress; a second call reuses that window with a
 * new title, maximum and zero progress, and HideProgress removes it and clears the global. While a
 * TProgressScope is alive only paint events are handled: posted clicks are dropped for good, while
 * timers wait for the event loop. The Excel style preview is modal, so it is inspected and closed
 * from a callback that runs when it is shown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/controls/PreviewExcelStyle.h"
#include "gui/controls/Progress.h"
#include "support/gui/GuiTestSupport.h"

namespace {

// Finds progress windows among the top-level widgets, so the count doesn't rely on Fm_Progress.
QList<TFm_Progress*> ProgressWindows() {
  QList<TFm_Progress*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<TFm_Progress*>(w)) found.append(p);
  return found;
}

// Posts a click to the button, as the window system delivers one.
void PostClick(QPushButton* button) {
  // The button's centre, sent in both local and screen coordinates as a real click would be.
  const QPointF pos = QRectF(button->rect()).center();
  const QPointF global = button->mapToGlobal(pos);
  // Posted rather than sent, so press and release wait in the queue until events are processed,
  // which is where the progress scope can drop them.
  QCoreApplication::postEvent(
      button, new QMouseEvent(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(
      button, new QMouseEvent(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// Counts paint events, to show painting still gets through while progress is shown.
class PaintCounter : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

TEST(Progress, ShowsUpdatesReusesAndGoesAway) {
  ShowProgress(10, "数据导出", "正在创建Excel应用，请稍候。。。");
  TFm_Progress* window = Fm_Progress;
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "数据导出");
  EXPECT_EQ(window->size(), QSize(377, 58));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  auto* bar = window->findChild<QProgressBar*>("ProgressBar1");
  auto* tip = window->findChild<QLabel*>("lblTip");
  ASSERT_TRUE(bar && tip);
  EXPECT_EQ(bar->maximum(), 10);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(tip->text(), "正在创建Excel应用，请稍候。。。");

  window->SetTip("正在导出数据，请稍候。。。");
  window->SetProgress(5);
  EXPECT_EQ(window->Progress(), 5);
  EXPECT_EQ(bar->value(), 5);
  EXPECT_EQ(tip->text(), "正在导出数据，请稍候。。。");
  // A maximum of 4 below the value 5 pulls the value down to 4.
  window->SetMaxValue(4);  // the bar never goes past its end
  EXPECT_EQ(bar->value(), 4);

  // A second showing takes the open window over.
  ShowProgress(20, "出入库汇总", "正在进行汇总...");
  EXPECT_EQ(Fm_Progress, window);
  EXPECT_EQ(ProgressWindows().size(), 1);
  EXPECT_EQ(window->Title(), "出入库汇总");
  EXPECT_EQ(window->Progress(), 0);
  EXPECT_EQ(bar->maximum(), 20);

  if (const QString dir = qEnvironmentVariable("VARLO_SCREENSHOT_DIR"); !dir.isEmpty()) {
    window->SetProgress(13);
    EXPECT_TRUE(SaveScreenshot(window, dir + "/progress.png"));
  }

  HideProgress();
  EXPECT_EQ(Fm_Progress, nullptr);
  EXPECT_TRUE(ProgressWindows().isEmpty());
  // A second hide with nothing open leaves everything as it was.
  HideProgress();  // nothing open: nothing happens
  EXPECT_EQ(Fm_Progress, nullptr);
}

TEST(Progress, WhileItShowsOnlyPaintingGetsThroughAndClicksAreDropped) {
  QWidget other;
  auto* layout = new QVBoxLayout(&other);
  auto* button = new QPushButton("删除", &other);
  auto* canvas = new PaintCounter;
  canvas->setMinimumSize(60, 30);
  layout->addWidget(button);
  layout->addWidget(canvas);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

  bool timerFired = false;
  QTimer timer;
  // An interval of 0 fires on the event loop's next pass, so firing proves events were processed.
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] { timerFired = true; });
  {
    // Shows progress for this block only; Fm_Progress is null again once the block ends.
    TProgressScope progress(100, "数据导出", "正在导出数据，请稍候。。。");
    timer.start();
    PostClick(button);
    const int paintsBefore = canvas->paints;
    canvas->update();
    ProcessPaintEvents();  // what SetProgress does between records
    EXPECT_GT(canvas->paints, paintsBefore);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(timerFired);  // timers wait for the event loop
  }
  EXPECT_EQ(Fm_Progress, nullptr);
  // Back in the event loop the dropped click does not arrive late.
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(timerFired);
  timer.stop();

  // The same click without progress does click.
  PostClick(button);
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 1);
}

TEST(PreviewExcelStyle, ShowsThePictureOfTheImportSheetAndCloses) {
  bool seen = false;
  // ShowExcelStyle returns only after the close click here, so seen being true and no modal widget
  // being left show the dialog opened and closed.
  WhenModalShown([&](QWidget* modal) {
    auto* dialog = qobject_cast<TFm_PreviewExcelStyle*>(modal);
    ASSERT_NE(dialog, nullptr);
    seen = true;
    EXPECT_EQ(dialog->windowTitle(), "查看Excel格式");
    EXPECT_EQ(dialog->size(), QSize(790, 485));
    auto* picture = dialog->findChild<QLabel*>("Image1");
    ASSERT_NE(picture, nullptr);
    // The picture is as wide as the 790-pixel dialog.
    EXPECT_EQ(picture->pixmap().width(), 790);
    if (const QString dir = qEnvironmentVariable("VARLO_SCREENSHOT_DIR"); !dir.isEmpty()) {
      EXPECT_TRUE(SaveScreenshot(dialog, dir + "/excelstyle.png"));
    }
    auto* close = dialog->findChild<QPushButton*>("BitBtn1");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "关闭(&C)");
    QTest::mouseClick(close, Qt::LeftButton);
  });
  ShowExcelStyle();
  EXPECT_TRUE(seen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
