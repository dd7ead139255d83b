/*
 * Converts between paint box pixels, plot columns and signal samples, and finds the value range of
 * the shown traces. ColumnSampleAt works on DrawnGraph, the picture of the last redraw, while the
 * other conversions work on View with the signal and resolution passed in, which may have moved on
 * since. Those count columns with PlotColumnCount, so Box must be set first.
 */
#include "gui/GraphState.h"

#include <algorithm>

#include "gui/GraphGeometry.h"

std::uint32_t TGraphState::ViewFirstSample(std::int32_t resolution, const TGraphSignal& signal) const {
  // The range check comes before the cast, which would turn 65537 into resolution 1; a 0 would
  // make Offset divide by zero.
  if (View.AtStart() || resolution < 1 || resolution > MAX_RESOLUTION) return 0;
  return View.FirstSample(static_cast<std::uint16_t>(resolution), Extent(signal));
}

int TGraphState::PlotColumnCount() const {
  return static_cast<int>(GraphGeometry::LastColumn(Box->Width(), 0)) + 1;
}

std::uint64_t TGraphState::ColumnSampleAt(int x) const {
  // The inner max keeps the upper limit at 0 while ColumnCount is 0. With Left 40, FirstSample 100
  // and Resolution 4, x = 43 is column 3 and gives sample 112.
  const int column = std::clamp(x - DrawnGraph.Left, 0, std::max(DrawnGraph.ColumnCount - 1, 0));
  return DrawnGraph.FirstSample + std::uint64_t{DrawnGraph.Resolution} * static_cast<std::uint64_t>(column);
}

bool TGraphState::ViewSampleAt(int x, const TGraphRequest& request, std::uint64_t& sample) const {
  const std::uint16_t resolution = request.Resolution.Resolution();
  const std::uint64_t length = request.Signal.Length();
  if (resolution == 0 || length == 0) return false;
  const int column =
      std::clamp(x - GraphGeometry::LeftEdge(Box->Width()), 0, std::max(PlotColumnCount() - 1, 0));
  const std::uint64_t first = ViewFirstSample(resolution, request.Signal);
  // Columns past the signal's end give its last sample.
  sample = std::min(first + std::uint64_t{resolution} * static_cast<std::uint64_t>(column), length - 1);
  return true;
}

bool TGraphState::ViewColumnOf(std::uint64_t sample, const TGraphRequest& request, int& column) const {
  const std::uint16_t resolution = request.Resolution.Resolution();
  if (resolution == 0) return false;
  const std::uint64_t first = ViewFirstSample(resolution, request.Signal);
  if (sample < first) return false;
  const std::uint64_t c = (sample - first) / resolution;
  if (c >= static_cast<std::uint64_t>(PlotColumnCount())) return false;
  column = static_cast<int>(c);
  return true;
}

bool TGraphState::GoToSample(std::uint64_t sample, std::int32_t resolution, const TGraphSignal& signal) {
  if (resolution < 1 || resolution > MAX_RESOLUTION || sample >= signal.Length()) return false;
  const auto r = static_cast<std::uint16_t>(resolution);
  const TViewExtent extent = Extent(signal);
  const std::int64_t middle = (PlotColumnCount() - 1) / 2;
  // MoveTo limits a negative column to 0. At r = 10 with 101 columns, sample 1234 lies in column
  // 123, so the view starts at column 73, sample 730.
  View.MoveTo(static_cast<std::int64_t>(sample / r) - middle, r, extent);
  Mark.Active = true;
  Mark.Sample = sample;
  // Read after the move, since MoveTo may have limited the column.
  Mark.FirstSample = ViewFirstSample(r, signal);
  Mark.Resolution = r;
  Mark.Signal = signal;
  return true;
}

bool TDrawnGraph::Extremes(std::int64_t& min, std::int64_t& max) const {
  bool any = false;
  for (const TDrawnTrace& trace : Traces) {
    if (!trace.Shown) continue;
    for (const TTraceColumn& column : trace.Columns) {
      // The bounds only widen, so the caller must set both beforehand.
      min = std::min<std::int64_t>(min, column.Min);
      max = std::max<std::int64_t>(max, column.Max);
      any = true;
    }
  }
  return any;
}

bool TDrawnGraph::TrueExtremes(std::int64_t& min, std::int64_t& max) const {
  // The drawn extremes stay in the result, and the true ranges can only widen it.
  const bool any = Extremes(min, max);
  if (!any || ColumnCount == 0 || !Signal.Present()) return any;
  const TExactSummaries none;
  const TExactSummaries& summaries = Signal.Exact ? *Signal.Exact : none;
  for (const TDrawnTrace& trace : Traces) {
    if (!trace.Shown || trace.Columns.empty()) continue;
    // A corrected trace draws the filter's outputs for the samples d
    // columns on.
    const TTrace read = trace.Trace.IsDifference() ? trace.Trace : TTrace::Filtered(trace.Trace.Filter);
    const TTrueRange range =
        TrueRangeOf(Signal.Analysed(), summaries, read, FirstSample + std::uint64_t{Resolution} * trace.Delay,
                    std::uint64_t{Resolution} * trace.Columns.size());
    min = std::min<std::int64_t>(min, range.Min);
    max = std::max<std::int64_t>(max, range.Max);
  }
  return true;
}
