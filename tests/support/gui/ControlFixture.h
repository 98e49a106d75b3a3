#pragma once
// A shown, active window holding one control and a plain edit that can take the focus from it.

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

template <typename Control>
struct ControlFixture {
  QWidget window;
  Control* control = new Control(&window);
  QLineEdit* other = new QLineEdit(&window);

  ControlFixture() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(control);
    layout->addWidget(other);
    window.resize(240, 80);
    window.move(100, 100);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
  }
};
