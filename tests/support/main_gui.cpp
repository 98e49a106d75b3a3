#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "gui/shell/GuiServices.h"
#include "support/core/TestMain.h"

int main(int argc, char** argv) {
  QTemporaryDir sandbox;
  PrepareTestEnvironment(sandbox);
  QApplication app(argc, argv);
  FinishTestEnvironment();
  // Window tests meet the real file dialog unless they script the answers (FileChooserRecorder).
  InstallGuiFileChooser();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
