#pragma once
// TValueScale: the graph's vertical scale, which the user can magnify and
// move. The value Centre() lies on the centre line, Centre() + Range() on
// the top edge and Centre() - Range() on the bottom edge, so each of the
// six divisions spans Range() / 3. It starts at the default scale, centre
// 0 and range GraphGeometry::DEFAULT_RANGE, where every pixel and label is
// the described one.
//
// A value v lands where GraphGeometry::SampleY puts it for the range R and
// the centre C: the described expression with R in place of the default
// range and the value counted from C. (v - C) * H is an integer product, so
// at the default scale the expression, and so every pixel, is the described
// one.
//
// The range is halved (in) or doubled (out) from a base range, the default
// one or the last fitted one: R = base * 2^-level, kept from one unit per division (3)
// up to the whole 16-bit range (32768). A step that would pass a limit
// stops at it, and a step back leaves it again by one halving or doubling.
// The centre is an integer value within the 16-bit range; at the widest
// range it is 0, so that the whole range is seen.

#include <cstdint>

#include "gui/GraphGeometry.h"
#include "vcl/SysUtils.h"

class TValueScale {
 public:
  // The whole 16-bit range: -32768 on the bottom edge at centre 0.
  static constexpr double WIDEST_RANGE = 32768;
  // One sample unit per division.
  static constexpr double NARROWEST_RANGE = 3;
  static constexpr std::int32_t CENTRE_LIMIT = 32768;

  double Range() const { return range_; }
  std::int32_t Centre() const { return centre_; }
  // True at the default scale: centre 0, the default range.
  bool AtDefault() const { return centre_ == 0 && range_ == GraphGeometry::DEFAULT_RANGE; }

  // Back to the default scale.
  void Reset();

  // The y of a value on a paint box `height` pixels high.
  int SampleY(int height, std::int64_t value) const;
  // The value at row y, rounded to the nearest integer.
  std::int64_t ValueAt(int height, int y) const;
  // The label of vertical division j, 0 (top) to 6 (bottom): the value
  // there, Centre + Range * (3 - j) / 3, rounded to the nearest integer and
  // written as a plain integer ("750", "-250"). At the default scale these
  // are "3000", "2000", "1000", "0", "-1000", "-2000", "-3000".
  String Label(int j) const;

  // Halves the range once for every notch in (positive), doubles it once for
  // every notch out (negative), about `value`, which keeps its row as far as
  // an integer centre allows. False when nothing changed (at a limit).
  bool ZoomAbout(int notches, std::int64_t value);
  // The centre that puts the picture `pixels` rows lower (negative: higher)
  // than it was at centre `from`, for a drag. False when nothing changed.
  bool MoveFrom(std::int32_t from, int pixels, int height);
  // Centre and range so that the values min ... max fill the plot from the
  // bottom edge to the top edge (at least the narrowest range). This range
  // becomes the base of further halving and doubling. False when nothing
  // changed.
  bool Fit(std::int64_t min, std::int64_t max);

 private:
  void SetRange(double base, int level);
  void SetCentre(double centre);

  double base_ = GraphGeometry::DEFAULT_RANGE;
  int level_ = 0;  // halvings of the base; negative for doublings
  double range_ = GraphGeometry::DEFAULT_RANGE;
  std::int32_t centre_ = 0;
};
