#pragma once
// TGraphReadout: the text under the pointer. For the plot column under it:
// the column's samples (saying how many of them wrapped to the signal's
// start when it runs past the last sample), and for each shown trace the
// smallest and largest of its values over those samples (the true range,
// as True Extremes draws it), as the trace took them (the signal repeating, the filters
// started empty at its first sample; at r = 1 the one value) beside the
// range that its drawn column shows, the measurement's carried and trimmed
// extremes. A delay-corrected trace shows in a column the samples d columns
// on, and says which. While the scale is not the default one a line names
// the value under the pointer. A column is read once until the next redraw.

#include <cstdint>

#include "gui/GraphState.h"

class TGraphReadout {
 public:
  explicit TGraphReadout(const TGraphState& state) : state_(state) {}
  TGraphReadout(const TGraphReadout&) = delete;
  TGraphReadout& operator=(const TGraphReadout&) = delete;

  // Empty while dragging, with the pointer unknown or outside the plot,
  // before anything was drawn, and while `signal` is not the one last drawn.
  String Readout(const TGraphSignal& signal);

 private:
  const TGraphState& state_;
  bool kept_ = false;             // text_ holds the readout of column_
  std::uint64_t keptRedraw_ = 0;  // in this redraw
  int column_ = 0;
  String text_;
};
