#pragma once
// The pixels of the empty graph at the paint box's design size after a
// redraw, as the canvas reads them back in logical pixels at any screen
// scale: gray inside and outside the frame, black on the 2-pixel frame, the
// centre line and the ticks.

#include <gtest/gtest.h>

#include "vcl/Graphics.h"

inline void ExpectEmptyGraphPixelsAtDesignSize(const TCanvas& canvas) {
  const struct {
    const char* name;
    int x, y;
    TColor color;
  } pixels[] = {
      {"corner of the background", 0, 0, clGray},
      {"inside the plot", 100, 100, clGray},
      {"frame, top side", 100, 37, clBlack},
      {"frame, left side", 40, 100, clBlack},
      {"centre line", 200, 189, clBlack},
      {"vertical tick, last pixel", 44, 88, clBlack},
      {"after the vertical tick", 46, 88, clGray},
      {"horizontal tick", 93, 336, clBlack},
      {"above the horizontal tick", 93, 333, clGray},
  };
  for (const auto& p : pixels) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(canvas.Pixels(p.x, p.y), p.color);
  }
}
