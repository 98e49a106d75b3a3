#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "support/core/TestMain.h"

int main(int argc, char** argv) {
  QTemporaryDir sandbox;
  PrepareTestEnvironment(sandbox);
  QApplication app(argc, argv);
  FinishTestEnvironment();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
