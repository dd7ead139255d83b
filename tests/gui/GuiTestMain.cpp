// Entry point of the window's tests: one Qt application for all of them, on
// the offscreen platform unless the caller chose another.
#include <gtest/gtest.h>

#include <QApplication>

#include "vcl/Forms.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  Application->Initialize();
  return RUN_ALL_TESTS();
}
