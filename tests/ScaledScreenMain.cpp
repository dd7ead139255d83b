// Entry point of the programs that test on a screen of two device pixels per
// logical pixel: the scale is set before Qt starts, on the offscreen
// platform unless the caller chose another.
#include <gtest/gtest.h>

#include <QApplication>

#include "vcl/Forms.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_SCALE_FACTOR", "2");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  Application->Initialize();
  return RUN_ALL_TESTS();
}
