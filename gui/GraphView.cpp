#include "gui/GraphView.h"

#include <algorithm>

// The signal's columns, the last one partial when r does not divide the
// length, less a page: the last page's last column holds the last sample.
// The result lies below ceil(length / r) <= 2^32 and times r below the
// length, so both fit in 32 bits.
std::uint32_t TGraphView::LastOffset(std::uint16_t resolution, const TViewExtent& extent) {
  const std::uint64_t signalColumns = (extent.Length + resolution - 1) / resolution;
  const std::uint64_t page = static_cast<std::uint64_t>(std::max(extent.Columns, 1));
  return signalColumns > page ? static_cast<std::uint32_t>(signalColumns - page) : 0;
}

std::uint32_t TGraphView::Offset(std::uint16_t resolution, const TViewExtent& extent) const {
  return std::min<std::uint32_t>(anchor_ / resolution, LastOffset(resolution, extent));
}

void TGraphView::MoveTo(std::int64_t column, std::uint16_t resolution, const TViewExtent& extent) {
  const std::int64_t last = LastOffset(resolution, extent);
  const std::int64_t offset = std::clamp<std::int64_t>(column, 0, last);
  anchor_ = static_cast<std::uint32_t>(offset) * resolution;  // below the length, so within 32 bits
}

void TGraphView::MoveBy(std::int64_t columns, std::uint16_t resolution, const TViewExtent& extent) {
  MoveTo(static_cast<std::int64_t>(Offset(resolution, extent)) + columns, resolution, extent);
}

void TGraphView::MoveToEnd(std::uint16_t resolution, const TViewExtent& extent) {
  MoveTo(LastOffset(resolution, extent), resolution, extent);
}

void TGraphView::Zoom(std::uint16_t resolution, std::uint16_t newResolution, int column,
                      const TViewExtent& extent) {
  const std::uint64_t sample = (std::uint64_t{Offset(resolution, extent)} + column) * resolution;
  MoveTo(static_cast<std::int64_t>(sample / newResolution) - column, newResolution, extent);
}

std::uint16_t TGraphView::FitResolution(std::uint64_t length, int columns) {
  const std::uint64_t perColumn = (length + std::max(columns, 1) - 1) / std::max(columns, 1);
  return static_cast<std::uint16_t>(std::clamp<std::uint64_t>(perColumn, 1, MAX_RESOLUTION));
}

namespace {

// The rung of the zoom ladder below r (r > 1): the largest power of two
// below it; and the rung above r (r < MAX_RESOLUTION): the smallest power of
// two above it, or MAX_RESOLUTION above 32768.
std::uint32_t RungBelow(std::uint32_t resolution) {
  std::uint32_t rung = 1;
  while (rung * 2 < resolution) rung *= 2;
  return rung;
}
std::uint32_t RungAbove(std::uint32_t resolution) {
  std::uint32_t rung = 1;
  while (rung <= resolution) rung *= 2;
  return std::min<std::uint32_t>(rung, MAX_RESOLUTION);
}

}  // namespace

std::uint16_t TGraphView::ZoomedResolution(std::uint16_t resolution, int notches) {
  std::uint32_t zoomed = resolution;
  for (; notches > 0 && zoomed > 1; --notches) zoomed = RungBelow(zoomed);
  for (; notches < 0 && zoomed < MAX_RESOLUTION; ++notches) zoomed = RungAbove(zoomed);
  return static_cast<std::uint16_t>(zoomed);
}
