#include "gui/GraphView.h"

#include <algorithm>

std::uint32_t TGraphView::LastOffset(std::uint16_t resolution, std::uint64_t length) {
  return length == 0 ? 0 : static_cast<std::uint32_t>((length - 1) / resolution);
}

std::uint32_t TGraphView::Offset(std::uint16_t resolution, std::uint64_t length) const {
  return std::min<std::uint32_t>(anchor_ / resolution, LastOffset(resolution, length));
}

void TGraphView::MoveTo(std::int64_t column, std::uint16_t resolution, std::uint64_t length) {
  const std::int64_t last = LastOffset(resolution, length);
  const std::int64_t offset = std::clamp<std::int64_t>(column, 0, last);
  anchor_ = static_cast<std::uint32_t>(offset) * resolution;  // below the length, so within 32 bits
}

void TGraphView::MoveBy(std::int64_t columns, std::uint16_t resolution, std::uint64_t length) {
  MoveTo(static_cast<std::int64_t>(Offset(resolution, length)) + columns, resolution, length);
}

void TGraphView::MoveToEnd(std::uint16_t resolution, int columns, std::uint64_t length) {
  const std::uint64_t signalColumns = (length + resolution - 1) / resolution;
  MoveTo(static_cast<std::int64_t>(signalColumns) - columns, resolution, length);
}

void TGraphView::Zoom(std::uint16_t resolution, std::uint16_t newResolution, int column,
                      std::uint64_t length) {
  const std::uint64_t sample = (std::uint64_t{Offset(resolution, length)} + column) * resolution;
  MoveTo(static_cast<std::int64_t>(sample / newResolution) - column, newResolution, length);
}

std::uint16_t TGraphView::FitResolution(std::uint64_t length, int columns) {
  const std::uint64_t perColumn = (length + std::max(columns, 1) - 1) / std::max(columns, 1);
  return static_cast<std::uint16_t>(std::clamp<std::uint64_t>(perColumn, 1, MAX_RESOLUTION));
}

std::uint16_t TGraphView::ZoomedResolution(std::uint16_t resolution, int notches) {
  std::uint32_t zoomed = resolution;
  for (; notches > 0 && zoomed > 1; --notches) zoomed /= 2;
  for (; notches < 0 && zoomed < MAX_RESOLUTION; ++notches)
    zoomed = std::min<std::uint32_t>(zoomed * 2, MAX_RESOLUTION);
  return static_cast<std::uint16_t>(zoomed);
}
