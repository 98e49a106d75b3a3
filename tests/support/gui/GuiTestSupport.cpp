/*
 * Saves widget grabs and images into the folder that VARLO_SCREENSHOT_DIR names, creating it when
 * needed. It also schedules an action that fires once a modal widget becomes active.
 */
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <memory>

bool SaveScreenshot(QWidget* widget, const QString& fileName) {
  return widget->grab().save(fileName);
}

void KeepScreenshot(QWidget* widget, const QString& name) {
  const QString folder = qEnvironmentVariable("VARLO_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  EXPECT_TRUE(SaveScreenshot(widget, folder + "/" + name));
}

void KeepImage(const QImage& image, const QString& name) {
  const QString folder = qEnvironmentVariable("VARLO_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  EXPECT_TRUE(image.save(folder + "/" + name));
}

void WhenModalShown(std::function<void(QWidget*)> action) {
  // Polls from the event loop until a modal widget is active; no sleeping.
  auto timer = std::make_shared<QTimer>();
  // A zero interval fires on each pass of the event loop, so the check keeps running inside the
  // modal dialog's own loop once exec starts.
  timer->setInterval(0);
  // The lambda holds a copy of the shared pointer, which keeps the timer alive after this function
  // returns; stopping it first stops the action from running twice.
  QObject::connect(timer.get(), &QTimer::timeout, [timer, action]() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    timer->stop();
    action(modal);
  });
  timer->start();
}
