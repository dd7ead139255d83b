#include "gui/GraphState.h"

#include <algorithm>

#include "gui/GraphGeometry.h"

std::uint32_t TGraphState::ViewFirstSample(std::int32_t resolution, const TGraphSignal& signal) const {
  if (View.AtStart() || resolution < 1 || resolution > MAX_RESOLUTION) return 0;
  return View.FirstSample(static_cast<std::uint16_t>(resolution), Extent(signal));
}

int TGraphState::PlotColumnCount() const {
  return static_cast<int>(GraphGeometry::LastColumn(Box->Width(), 0)) + 1;
}

std::uint64_t TGraphState::ColumnSampleAt(int x) const {
  const int column = std::clamp(x - DrawnGraph.Left, 0, std::max(DrawnGraph.ColumnCount - 1, 0));
  return DrawnGraph.FirstSample + std::uint64_t{DrawnGraph.Resolution} * static_cast<std::uint64_t>(column);
}

bool TDrawnGraph::Extremes(std::int64_t& min, std::int64_t& max) const {
  bool any = false;
  for (const TDrawnTrace& trace : Traces) {
    if (!trace.Shown) continue;
    for (const TTraceColumn& column : trace.Columns) {
      min = std::min<std::int64_t>(min, column.Min);
      max = std::max<std::int64_t>(max, column.Max);
      any = true;
    }
  }
  return any;
}
