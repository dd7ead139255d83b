#pragma once
// The screens that the scaled tests run on: a screen scale and a virtual
// screen of the offscreen platform. A program built with
// tests/ScaledScreenMain.cpp runs on the row that SIGMETRA_TEST_SCREEN names,
// else on the first row, a screen of two device pixels per logical pixel
// large enough for every window at its design size.

struct TScaledScreen {
  const char* Name;
  const char* Scale;  // as QT_SCALE_FACTOR takes it
  int Width;          // the virtual screen in device pixels
  int Height;
  // Too short for the Statistics window with a row for every trace.
  bool ShortForStatistics;
};

// The row this program runs on.
const TScaledScreen& CurrentScaledScreen();
