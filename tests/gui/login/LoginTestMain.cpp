// Runs the login tests in a QApplication set up for the browser, offscreen unless a
// platform is chosen.

#include <gtest/gtest.h>

#include <QApplication>

#include "gui/login/OpenLoginWindow.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  kwq::gui::PrepareBrowserSupport();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
