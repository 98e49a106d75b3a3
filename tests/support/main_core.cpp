/*
 * Prepares a temporary test environment around a widgetless QGuiApplication, then runs all Google
 * Tests.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "support/core/TestMain.h"

int main(int argc, char** argv) {
  QTemporaryDir sandbox;
  PrepareTestEnvironment(sandbox);
  QGuiApplication app(argc, argv);
  FinishTestEnvironment();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
