/*
 * Turns seven division values into label texts and thins them until those drawn stand apart. Both
 * builders start at step 1 and double it while XLabelsApart finds a collision, with pixel widths
 * from the caller's textWidth. Only the time texts are made anew at each step.
 */
#include "gui/XLabels.h"

#include <algorithm>

#include "gui/GraphGeometry.h"
#include "gui/TimeAxis.h"

namespace {

constexpr int LAST_STEP = 8;  // the first label alone

std::array<String, 7> SampleTexts(const std::array<double, 7>& values, bool atStart) {
  constexpr int START_PRECISION = 2, MOST_PRECISION = 17;
  std::array<String, 7> texts;
  for (int precision = START_PRECISION; precision <= MOST_PRECISION; ++precision) {
    for (std::size_t i = 0; i < values.size(); ++i)
      texts[i] = FloatToStrF(values[i], ffExponent, precision, 1);
    if (atStart) return texts;
    bool differ = true;
    // Comparing neighbours is enough while the values run in one direction, since rounding keeps
    // their order.
    for (std::size_t i = 1; i < texts.size(); ++i) differ = differ && texts[i] != texts[i - 1];
    if (differ) return texts;
  }
  for (std::size_t i = 0; i < values.size(); ++i)
    texts[i] = FloatToStrF(values[i], ffExponent, START_PRECISION, 1);
  return texts;
}

}  // namespace

int XLabelLeft(int width, int i, int cx) {
  const int left = GraphGeometry::XLabelX(width, i, cx);
  // A label 30 wide at 80 in a box of 100 moves to 70; one 120 wide starts at 0.
  if (left + cx > width) return std::max(0, width - cx);
  return std::max(0, left);
}

bool XLabelsApart(const std::array<String, 7>& texts, int step, int width, const TTextWidth& textWidth) {
  // A text's width includes its glyphs' side bearings, so one pixel between
  // two extents still shows as a gap.
  constexpr int GAP = 1;
  int previousRight = 0;
  for (int i = 0; i < 7; i += step) {
    const int cx = textWidth(texts[static_cast<std::size_t>(i)]);
    const int left = XLabelLeft(width, i, cx);
    // After a label ending at 40 the next must start at 41 or later.
    if (i > 0 && previousRight + GAP > left) return false;
    previousRight = left + cx;
  }
  return true;
}

TXLabels SampleXLabels(const std::array<double, 7>& values, bool atStart, int width,
                       const TTextWidth& textWidth) {
  TXLabels labels;
  labels.Texts = SampleTexts(values, atStart);
  // At step 8 only label 0 is left, so the loop ends without measuring it.
  while (labels.Step < LAST_STEP && !XLabelsApart(labels.Texts, labels.Step, width, textWidth))
    labels.Step *= 2;
  return labels;
}

TXLabels TimeXLabels(const std::array<double, 7>& values, double rate, int width,
                     const TTextWidth& textWidth) {
  TXLabels labels;
  labels.Texts = TimeLabelTexts(values, rate, labels.Step);
  while (labels.Step < LAST_STEP && !XLabelsApart(labels.Texts, labels.Step, width, textWidth)) {
    labels.Step *= 2;
    // The labels left may need fewer digits to differ, so their texts change before they are
    // measured again.
    labels.Texts = TimeLabelTexts(values, rate, labels.Step);
  }
  return labels;
}
