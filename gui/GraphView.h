#pragma once
// TGraphView: where in the signal the graph starts, for looking around in a
// long signal. The view starts at a whole column k of the current resolution
// r, that is at sample k * r; at k = 0 every trace is measured from the
// signal's first sample with a fresh source and filter, as if nobody had
// looked around. The view keeps the sample it was last moved to, so
// a new resolution typed into the box starts the graph at the column that
// holds that sample.
//
// Every operation takes the signal's length in samples: the number of loaded
// samples in file mode (the first column shown starts inside the file), 2^32
// in demo mode (k * r stays a 32-bit sample count), 0 with no signal (k stays
// 0). It holds no window and draws nothing; the window requests the redraw.

#include <cstdint>

#include "gui/Resolution.h"

class TGraphView {
 public:
  // The length of the demo signal for the view: every 32-bit sample count.
  static constexpr std::uint64_t DEMO_LENGTH = std::uint64_t{1} << 32;

  // The view's first column k at resolution r.
  std::uint32_t Offset(std::uint16_t resolution, std::uint64_t length) const;
  // Its first sample, k * r.
  std::uint32_t FirstSample(std::uint16_t resolution, std::uint64_t length) const {
    return Offset(resolution, length) * resolution;
  }
  // True while the view starts at the first sample whatever the resolution.
  bool AtStart() const { return anchor_ == 0; }

  // Back to the first sample (a load, a switch of demo mode, Home).
  void Reset() { anchor_ = 0; }
  // To column k (limited to 0 ... the last column that starts inside the
  // signal), or by a number of columns from where the view is.
  void MoveTo(std::int64_t column, std::uint16_t resolution, std::uint64_t length);
  void MoveBy(std::int64_t columns, std::uint16_t resolution, std::uint64_t length);
  // To the last page: the signal's last sample in the last of `columns`
  // columns, or the start when the signal fits.
  void MoveToEnd(std::uint16_t resolution, int columns, std::uint64_t length);
  // From resolution r to r', keeping the sample that starts plot column
  // `column` in that column as far as whole columns allow.
  void Zoom(std::uint16_t resolution, std::uint16_t newResolution, int column, std::uint64_t length);

  // The smallest resolution up to MAX_RESOLUTION that puts `length` samples within
  // `columns` columns.
  static std::uint16_t FitResolution(std::uint64_t length, int columns);
  // The resolution a zoom by `notches` steps gives: each step in (positive)
  // halves r, not below 1; each step out doubles it, not above
  // MAX_RESOLUTION.
  static std::uint16_t ZoomedResolution(std::uint16_t resolution, int notches);

 private:
  static std::uint32_t LastOffset(std::uint16_t resolution, std::uint64_t length);

  std::uint32_t anchor_ = 0;  // the sample the view was last moved to
};
