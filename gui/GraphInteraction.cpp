#include "gui/GraphInteraction.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "gui/GraphGeometry.h"

namespace {

constexpr int WHEEL_NOTCH = 120;
// How far from a cursor's line a press still takes the cursor.
constexpr int CURSOR_GRAB = 3;

}  // namespace

TGraphInput TGraphInteraction::ZoomAbout(std::uint16_t resolution, std::uint16_t newResolution, int column,
                                         const TViewExtent& extent) {
  TGraphInput input;
  if (newResolution == resolution) return input;
  state_.View.Zoom(resolution, newResolution, column, extent);
  input.Resolution = newResolution;
  return input;
}

TGraphInput TGraphInteraction::MouseDown(TMouseButton button, TShiftState shift, int x, int y,
                                         const TGraphRequest& request) {
  if (button == mbLeft && shift.Contains(ssShift)) {
    // The scale follows the pointer up and down.
    state_.ScaleDragging = true;
    state_.PointerX = x;
    state_.PointerY = dragY_ = y;
    dragCentre_ = state_.Scale.Centre();
    return {};
  }
  const std::uint16_t resolution = request.Resolution.Resolution();
  if (button == mbRight && state_.DrawnGraph.ColumnCount > 0) {
    selecting_ = true;
    selectionMoved_ = false;
    selectionAnchor_ = state_.ColumnSampleAt(x);
    return {};
  }
  if (button != mbLeft || resolution == 0) return {};
  const TDrawnGraph& drawn = state_.DrawnGraph;
  if (y >= drawn.Top && y <= drawn.Bottom) {
    draggedCursor_ = CursorNear(x, request);
    if (draggedCursor_ != CURSOR_COUNT) {
      state_.PointerX = x;
      state_.PointerY = y;
      return {};
    }
  }
  state_.Dragging = true;
  state_.PointerX = dragX_ = x;
  state_.PointerY = y;
  dragOffset_ = state_.View.Offset(resolution, state_.Extent(request.Signal));
  dragResolution_ = resolution;
  return {};
}

// While the left button is held, the signal follows the pointer: a pointer
// moved d pixels to the right shows the signal d columns further left. The
// drag counts columns of one resolution: when the resolution changed while
// the button is held (a key, the wheel, the box), it goes on from where the
// pointer was, one column per pixel of the new resolution.
TGraphInput TGraphInteraction::MouseMove(TShiftState shift, int x, int y, const TGraphRequest& request) {
  const int previousX = state_.PointerX;
  state_.PointerX = x;
  state_.PointerY = y;
  if (!shift.Contains(ssLeft)) {  // released outside the window
    state_.Dragging = false;
    state_.ScaleDragging = false;
    draggedCursor_ = CURSOR_COUNT;
  }
  if (draggedCursor_ != CURSOR_COUNT) {
    const std::uint64_t before = state_.Cursors.Cursor[draggedCursor_].Sample;
    TGraphInput input = PlaceCursor(draggedCursor_, x, request);
    input.Moved = input.Moved && state_.Cursors.Cursor[draggedCursor_].Sample != before;
    return input;
  }
  if (state_.ScaleDragging)
    return ScaleChanged(state_.Scale.MoveFrom(dragCentre_, y - dragY_, state_.Box->Height()));
  if (selecting_ && !shift.Contains(ssRight)) selecting_ = false;
  const std::uint16_t resolution = request.Resolution.Resolution();
  TGraphInput input;
  if (selecting_) {
    // Whole columns from the one the drag began in to the one under the
    // pointer, within the signal.
    const std::uint64_t sample = state_.ColumnSampleAt(x);
    if (sample == selectionAnchor_ && !selectionMoved_) return input;
    selectionMoved_ = true;
    state_.Selection.Active = true;
    state_.Selection.First = std::min(sample, selectionAnchor_);
    state_.Selection.Last = std::min(std::max(sample, selectionAnchor_) + state_.DrawnGraph.Resolution,
                                     state_.DrawnGraph.Signal.Length());
    state_.Selection.Signal = state_.DrawnGraph.Signal;
    input.Moved = true;
    return input;
  }
  if (state_.Dragging && resolution != 0) {
    const TViewExtent extent = state_.Extent(request.Signal);
    const std::uint32_t before = state_.View.Offset(resolution, extent);
    if (resolution != dragResolution_) {
      dragX_ = previousX;
      dragOffset_ = before;
      dragResolution_ = resolution;
    }
    state_.View.MoveTo(static_cast<std::int64_t>(dragOffset_) - (x - dragX_), resolution, extent);
    input.Moved = state_.View.Offset(resolution, extent) != before;
  }
  return input;
}

TGraphInput TGraphInteraction::MouseUp(TMouseButton button) {
  TGraphInput input;
  if (button == mbLeft) {
    state_.Dragging = false;
    state_.ScaleDragging = false;
    draggedCursor_ = CURSOR_COUNT;
  }
  if (button == mbRight && selecting_) {
    selecting_ = false;
    // A right click without a drag removes the selection.
    if (!selectionMoved_ && state_.Selection.Active) {
      state_.Selection.Active = false;
      input.Moved = true;
    }
  }
  return input;
}

// A notch in takes the resolution a rung down the zoom ladder, a notch out a rung
// up, about the plot column under the pointer; wheels that turn in smaller steps add up.
// With Ctrl a notch halves or doubles the vertical scale's range instead,
// about the value under the pointer.
TGraphInput TGraphInteraction::MouseWheel(TShiftState shift, int wheelDelta, int x, int y,
                                          const TGraphRequest& request) {
  if (shift.Contains(ssCtrl)) {
    scaleWheelRest_ += wheelDelta;
    const int notches = scaleWheelRest_ / WHEEL_NOTCH;
    scaleWheelRest_ -= notches * WHEEL_NOTCH;
    if (notches == 0) return {};
    return ScaleChanged(state_.Scale.ZoomAbout(notches, state_.Scale.ValueAt(state_.Box->Height(), y)));
  }
  wheelRest_ += wheelDelta;
  const int notches = wheelRest_ / WHEEL_NOTCH;
  wheelRest_ -= notches * WHEEL_NOTCH;
  const std::uint16_t resolution = request.Resolution.Resolution();
  if (notches == 0 || resolution == 0) return {};
  const int column =
      std::clamp(x - GraphGeometry::LeftEdge(state_.Box->Width()), 0, state_.PlotColumnCount() - 1);
  return ZoomAbout(resolution, TGraphView::ZoomedResolution(resolution, notches), column,
                   state_.Extent(request.Signal));
}

// Left and Right move a tenth of the plot, Page Up and Page Down a page,
// Home to the start, End to the file's last page, + and - zoom about the
// centre, F fits the whole file, Escape removes the selection. With Shift,
// Up and Down halve and double the vertical scale, F fits it and Home
// returns it to the described one. Keys with Ctrl or Alt are left to others.
TGraphInput TGraphInteraction::KeyDown(std::uint16_t key, TShiftState shift, const TGraphRequest& request) {
  if (shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
    TGraphInput input;
    switch (key) {
      case VK_UP:
        input = ScaleIn();
        break;
      case VK_DOWN:
        input = ScaleOut();
        break;
      case 'F':
        input = FitScale();
        break;
      case VK_HOME:
        input = ResetScale();
        break;
      default:
        break;
    }
    if (input.Taken) return input;
  }
  const std::uint16_t resolution = request.Resolution.Resolution();
  if (shift.Contains(ssCtrl) || shift.Contains(ssAlt) || resolution == 0) return {};
  const bool demo = request.Signal.Demo;
  const TViewExtent length = state_.Extent(request.Signal);
  const int columns = state_.PlotColumnCount();
  const int tenth = std::max(columns / 10, 1);
  const std::uint32_t before = state_.View.Offset(resolution, length);
  TGraphInput input;
  switch (key) {
    case 'A':
      return PlaceCursor(CURSOR_A, state_.PointerX, request);
    case 'B':
      return PlaceCursor(CURSOR_B, state_.PointerX, request);
    case VK_DELETE:
      if (!state_.CursorOn(CURSOR_A, request.Signal) && !state_.CursorOn(CURSOR_B, request.Signal)) return {};
      for (TGraphCursor& cursor : state_.Cursors.Cursor) cursor.Placed = false;
      input.Moved = true;
      break;
    case VK_ESCAPE:
      if (!state_.Selection.Active) return {};
      state_.Selection.Active = false;
      input.Moved = true;
      break;
    case VK_LEFT:
      state_.View.MoveBy(-tenth, resolution, length);
      break;
    case VK_RIGHT:
      state_.View.MoveBy(tenth, resolution, length);
      break;
    case VK_PRIOR:
      state_.View.MoveBy(-columns, resolution, length);
      break;
    case VK_NEXT:
      state_.View.MoveBy(columns, resolution, length);
      break;
    case VK_HOME:
      state_.View.Reset();
      break;
    case VK_END:
      if (!demo) state_.View.MoveToEnd(resolution, length);
      break;
    case VK_ADD:
    case VK_OEM_PLUS:
      input = ZoomAbout(resolution, TGraphView::ZoomedResolution(resolution, 1), (columns - 1) / 2, length);
      break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
      input = ZoomAbout(resolution, TGraphView::ZoomedResolution(resolution, -1), (columns - 1) / 2, length);
      break;
    case 'F':
      if (demo || length.Length == 0) break;
      state_.View.Reset();
      input.Resolution = TGraphView::FitResolution(length.Length, columns);
      input.Moved = true;  // redrawn even when the fit changes nothing
      break;
    default:
      return {};  // not a key of the graph's
  }
  input.Taken = true;
  if (state_.View.Offset(resolution, length) != before) input.Moved = true;
  return input;
}

TGraphInput TGraphInteraction::PlaceCursor(std::size_t which, int x, const TGraphRequest& request) {
  std::uint64_t sample = 0;
  if (x < 0 || !state_.ViewSampleAt(x, request, sample)) return {};
  TGraphCursors& cursors = state_.Cursors;
  // Cursors left on another signal go: both cursors are always on one.
  if (cursors.Signal != request.Signal) {
    for (TGraphCursor& cursor : cursors.Cursor) cursor.Placed = false;
    cursors.Signal = request.Signal;
  }
  cursors.Cursor[which] = TGraphCursor{true, sample};
  TGraphInput input;
  input.Taken = true;
  input.Moved = true;
  return input;
}

std::size_t TGraphInteraction::CursorNear(int x, const TGraphRequest& request) const {
  std::size_t nearest = CURSOR_COUNT;
  int distance = CURSOR_GRAB + 1;
  for (std::size_t which = 0; which < CURSOR_COUNT; ++which) {
    int column = 0;
    if (!state_.CursorOn(which, request.Signal) ||
        !state_.ViewColumnOf(state_.Cursors.Cursor[which].Sample, request, column))
      continue;
    const int away = std::abs(x - GraphGeometry::ColumnX(state_.Box->Width(), column));
    if (away < distance) {
      distance = away;
      nearest = which;
    }
  }
  return nearest;
}

TGraphInput TGraphInteraction::ScaleChanged(bool changed) {
  TGraphInput input;
  input.Taken = true;
  input.Moved = changed;
  return input;
}

TGraphInput TGraphInteraction::FitScale() {
  std::int64_t min = std::numeric_limits<std::int64_t>::max();
  std::int64_t max = std::numeric_limits<std::int64_t>::min();
  if (!state_.DrawnGraph.TrueExtremes(min, max)) return ScaleChanged(false);
  return ScaleChanged(state_.Scale.Fit(min, max));
}

TGraphInput TGraphInteraction::ResetScale() {
  const bool changed = !state_.Scale.AtDefault();
  state_.Scale.Reset();
  return ScaleChanged(changed);
}
