#pragma once
// TGraphView: where in the signal the graph starts, for looking around in a
// long signal. The view starts at a whole column k of the current resolution
// r, that is at sample k * r; at k = 0 every trace is measured from the
// signal's first sample with a fresh source and filter, as if nobody had
// looked around. The view keeps the sample it was last moved to, so
// a new resolution typed into the box starts the graph at the column that
// holds that sample.
//
// Every operation takes the extent of the signal (TViewExtent): its length
// in samples and the plot's columns. It holds no window and draws nothing;
// the window requests the redraw.

#include <cstdint>

#include "gui/Resolution.h"

// How far the view may go: the signal's length in samples and the number of
// plot columns. The view never starts past the last page, the page whose
// last column holds the signal's last sample, and stays at column 0 while
// the signal fits in the plot. In file mode the length is the number of
// loaded samples (0 with no file: the view stays at 0) and the columns are
// the plot's. A length alone counts one column a page, so that the view may
// start at any column that starts inside the signal: the demo's extent,
// DEMO_VIEW_LENGTH samples, so that k * r stays a 32-bit sample count.
struct TViewExtent {
  // Implicit, so that a length alone reads as the demo's rule above.
  TViewExtent(std::uint64_t length, int columns = 1) : Length(length), Columns(columns) {}
  std::uint64_t Length;
  int Columns;
};

class TGraphView {
 public:
  // The demo's length for the view: every 32-bit sample number, so that a
  // first sample k * r is one the engine can seek to.
  static constexpr std::uint64_t DEMO_VIEW_LENGTH = std::uint64_t{1} << 32;

  // The view's first column k at resolution r.
  std::uint32_t Offset(std::uint16_t resolution, const TViewExtent& extent) const;
  // Its first sample, k * r.
  std::uint32_t FirstSample(std::uint16_t resolution, const TViewExtent& extent) const {
    return Offset(resolution, extent) * resolution;
  }
  // True while the view starts at the first sample whatever the resolution.
  bool AtStart() const { return anchor_ == 0; }

  // Back to the first sample (a load, a switch of demo mode, Home).
  void Reset() { anchor_ = 0; }
  // To column k (limited to 0 ... the last page's first column), or by a
  // number of columns from where the view is.
  void MoveTo(std::int64_t column, std::uint16_t resolution, const TViewExtent& extent);
  void MoveBy(std::int64_t columns, std::uint16_t resolution, const TViewExtent& extent);
  // To the last page, or the start when the signal fits.
  void MoveToEnd(std::uint16_t resolution, const TViewExtent& extent);
  // From resolution r to r', keeping the sample that starts plot column
  // `column` in that column as far as whole columns and the last page allow.
  void Zoom(std::uint16_t resolution, std::uint16_t newResolution, int column, const TViewExtent& extent);

  // The smallest resolution up to MAX_RESOLUTION that puts `length` samples within
  // `columns` columns.
  static std::uint16_t FitResolution(std::uint64_t length, int columns);
  // The resolution a zoom by `notches` steps gives. The steps run along the
  // rungs 1, 2, 4, ... 32768 and MAX_RESOLUTION, so that zooming in and out
  // retrace each other: each step in (positive) goes to the next rung below
  // r, each step out to the next rung above it (from a typed resolution
  // between two rungs, to the nearer one in the step's direction), and
  // neither passes the ends.
  static std::uint16_t ZoomedResolution(std::uint16_t resolution, int notches);

  // The first column of the last page at resolution r.
  static std::uint32_t LastOffset(std::uint16_t resolution, const TViewExtent& extent);

 private:
  std::uint32_t anchor_ = 0;  // the sample the view was last moved to
};
