#pragma once
// The graph's seven X labels: their texts, as sample counts or as times, and
// which of them are drawn. Where two neighbouring labels would not stand
// apart at the paint box's width, every other one is left out, the first
// kept, and again until the rest do, so that every label drawn reads whole.
// Where all seven stand apart, all are drawn: at the design size they are
// the described labels, pixel for pixel. A label that would reach past the
// paint box's edge is moved inside it.

#include <array>
#include <functional>

#include "vcl/SysUtils.h"

// The width in pixels of a text in the canvas font (TCanvas::TextExtent's cx).
using TTextWidth = std::function<int(const String&)>;

// The labels to draw: Texts[i] at division i for every i that Shown gives.
struct TXLabels {
  std::array<String, 7> Texts;
  int Step = 1;  // 1, 2, 4 or 8: every Step-th label from the first is drawn
  bool Shown(int i) const { return i % Step == 0; }
};

// The x of label i of width cx: GraphGeometry::XLabelX, centred on its
// division, but moved just far enough to lie whole within the paint box of
// width W where it would reach past an edge (at the box's left edge when it
// is wider than the box).
int XLabelLeft(int width, int i, int cx);

// The labels at every step-th division from the first stand apart at paint
// box width W: each two neighbours, placed as XLabelLeft places them,
// neither overlap nor touch (a pixel at least between them).
bool XLabelsApart(const std::array<String, 7>& texts, int step, int width, const TTextWidth& textWidth);

// The described sample labels of the values (samples from the signal's
// start): at the signal's start two significant digits each, away from it
// as many as it takes for the seven to differ (two where no precision
// does), FloatToStrF's exponent form; then as many left out as it takes.
TXLabels SampleXLabels(const std::array<double, 7>& values, bool atStart, int width,
                       const TTextWidth& textWidth);

// Time labels of the same values at `rate` hertz (TimeLabelTexts): with the
// digits the seven need to differ where they stand apart so; else every
// other one left out, and the digits again those the rest need, until they
// stand apart.
TXLabels TimeXLabels(const std::array<double, 7>& values, double rate, int width,
                     const TTextWidth& textWidth);
