// Entry point of the programs that test on a scaled screen: the scale and
// the virtual screen of the offscreen platform are set before Qt starts, from
// the row of the table below that SIGMETRA_TEST_SCREEN names. The screen is
// set on the offscreen platform only; another platform chosen by the caller
// keeps its own screens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryFile>
#include <cstdio>
#include <cstring>

#include "tests/ScaledScreen.h"
#include "vcl/Forms.h"

namespace {

const TScaledScreen kScreens[] = {
    {"scale2-large", "2", 3840, 2160, false},
    {"scale1-large", "1", 3840, 2160, false},
    {"scale1.5-large", "1.5", 3840, 2160, false},
    {"scale1-small", "1", 960, 600, false},
    {"scale1.5-small", "1.5", 960, 600, false},
    {"scale2-small", "2", 960, 600, false},
    // The screen on which the windows were first seen to open off it.
    {"scale2-1600x1000", "2", 1600, 1000, false},
    {"scale2-short", "2", 1280, 200, true},
};

const TScaledScreen* current = &kScreens[0];

}  // namespace

const TScaledScreen& CurrentScaledScreen() { return *current; }

int main(int argc, char** argv) {
  const QByteArray name = qgetenv("SIGMETRA_TEST_SCREEN");
  if (!name.isEmpty()) {
    current = nullptr;
    for (const TScaledScreen& screen : kScreens)
      if (name == screen.Name) current = &screen;
    if (!current) {
      std::fprintf(stderr, "SIGMETRA_TEST_SCREEN names no screen of the table: %s\n", name.constData());
      return 2;
    }
  }
  qputenv("QT_SCALE_FACTOR", current->Scale);
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  QTemporaryFile config;  // read when the application starts
  if (platform.isEmpty() || platform == "offscreen") {
    if (!config.open()) {
      std::fprintf(stderr, "cannot write the offscreen platform's screen\n");
      return 2;
    }
    config.write(
        QString::asprintf(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": %d, "height": %d}]})",
                          current->Width, current->Height)
            .toUtf8());
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
  }
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  Application->Initialize();
  return RUN_ALL_TESTS();
}
