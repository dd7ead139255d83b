/*
 * Maps sample values to pixel rows and labels by a range and a centre, and changes both for
 * zooming, dragging and fitting. SetRange must come before SetCentre, which looks at the new range
 * to decide whether the centre may differ from 0.
 */
#include "gui/ValueScale.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gui/GraphGeometry.h"

void TValueScale::Reset() {
  base_ = GraphGeometry::DEFAULT_RANGE;
  level_ = 0;
  range_ = GraphGeometry::DEFAULT_RANGE;
  centre_ = 0;
}

int TValueScale::SampleY(int height, std::int64_t value) const {
  return GraphGeometry::SampleY(height, value, range_, centre_);
}

std::int64_t TValueScale::ValueAt(int height, int y) const {
  // Without a height the division below would be by 0.
  if (height <= 0) return centre_;
  return centre_ + std::llround((height * 0.5 - y) * range_ / (GraphGeometry::HALF_PLOT_HEIGHT * height));
}

String TValueScale::Label(int j) const {
  return std::to_string(centre_ + std::llround(range_ * (3 - j) / 3));
}

void TValueScale::SetRange(double base, int level) {
  base_ = base;
  level_ = level;
  // Computed from the base each time, so steps are reversible: base 3000 at level -4 stops at
  // 32768, and level -3 gives 24000 again.
  range_ = std::clamp(std::ldexp(base, -level), NARROWEST_RANGE, WIDEST_RANGE);
}

void TValueScale::SetCentre(double centre) {
  centre_ =
      range_ == WIDEST_RANGE
          ? 0
          : static_cast<std::int32_t>(std::clamp<double>(std::round(centre), -CENTRE_LIMIT, CENTRE_LIMIT));
}

bool TValueScale::ZoomAbout(int notches, std::int64_t value) {
  // Zooming in about 1000 from range 3000, centre 0, gives range 1500 and centre 500: the value
  // stays a third of the range above the centre.
  const double before = range_;
  const std::int32_t centreBefore = centre_;
  for (; notches > 0 && range_ > NARROWEST_RANGE; --notches) SetRange(base_, level_ + 1);
  for (; notches < 0 && range_ < WIDEST_RANGE; ++notches) SetRange(base_, level_ - 1);
  // value - centre scales with the range, so value keeps its row.
  SetCentre(static_cast<double>(value) - static_cast<double>(value - centreBefore) * range_ / before);
  return range_ != before || centre_ != centreBefore;
}

bool TValueScale::MoveFrom(std::int32_t from, int pixels, int height) {
  if (height <= 0) return false;
  const std::int32_t before = centre_;
  SetCentre(from + pixels * range_ / (GraphGeometry::HALF_PLOT_HEIGHT * height));
  return centre_ != before;
}

bool TValueScale::Fit(std::int64_t min, std::int64_t max) {
  if (min > max) return false;
  const double before = range_;
  const std::int32_t centreBefore = centre_;
  const std::int64_t centre = min + (max - min) / 2;
  const double range = static_cast<double>(std::max(max - centre, centre - min));
  // Equal limits give range 0, raised to 3.
  SetRange(std::clamp(range, NARROWEST_RANGE, WIDEST_RANGE), 0);
  SetCentre(static_cast<double>(centre));
  return range_ != before || centre_ != centreBefore;
}
