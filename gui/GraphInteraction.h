#pragma once
// TGraphInteraction: what the mouse, the wheel and the keys do on the graph,
// and the vertical scale's commands. It moves the state's view, scale and
// selection and tells the window what an input means; it requests no
// redraw itself: the window does that for an input that moved or zoomed.

#include <cstdint>

#include "gui/GraphState.h"
#include "vcl/Controls.h"

class TGraphInteraction {
 public:
  explicit TGraphInteraction(TGraphState& state) : state_(state) {}
  TGraphInteraction(const TGraphInteraction&) = delete;
  TGraphInteraction& operator=(const TGraphInteraction&) = delete;

  // A drag with the left button moves the signal with the pointer; the
  // wheel zooms about the column under the pointer; the keys move, zoom and
  // fit. None of them does anything while the request's resolution text
  // holds no resolution. With Shift held a drag moves the vertical scale,
  // and with Ctrl the wheel halves or doubles it about the value under the
  // pointer; Shift with Up, Down, F and Home are the scale's commands. A
  // right-button drag selects whole columns. A and B place cursor A or B
  // on the column under the pointer, a left drag that begins on a cursor's
  // line moves the cursor instead of the view, and Delete removes both.
  TGraphInput MouseDown(TMouseButton button, TShiftState shift, int x, int y, const TGraphRequest& request);
  TGraphInput MouseMove(TShiftState shift, int x, int y, const TGraphRequest& request);
  TGraphInput MouseUp(TMouseButton button);
  TGraphInput MouseWheel(TShiftState shift, int wheelDelta, int x, int y, const TGraphRequest& request);
  TGraphInput KeyDown(std::uint16_t key, TShiftState shift, const TGraphRequest& request);

  // The vertical scale's commands: halve or double the range about the
  // centre line's value, fit it to the true extremes of every sample in the
  // columns of the traces drawn last (and to those columns as drawn),
  // back to the default +-3000. Each says Moved when the scale changed.
  TGraphInput ScaleIn() { return ScaleChanged(state_.Scale.ZoomAbout(1, state_.Scale.Centre())); }
  TGraphInput ScaleOut() { return ScaleChanged(state_.Scale.ZoomAbout(-1, state_.Scale.Centre())); }
  TGraphInput FitScale();
  TGraphInput ResetScale();

 private:
  // Zooms to a new resolution about a plot column.
  TGraphInput ZoomAbout(std::uint16_t resolution, std::uint16_t newResolution, int column,
                        const TViewExtent& extent);
  static TGraphInput ScaleChanged(bool changed);
  // Places cursor `which` on the view's sample under x.
  TGraphInput PlaceCursor(std::size_t which, int x, const TGraphRequest& request);
  // The cursor whose line is within a few pixels of x, the nearer one
  // when both are; CURSOR_COUNT for none.
  std::size_t CursorNear(int x, const TGraphRequest& request) const;

  TGraphState& state_;
  int dragX_ = 0;                             // where the drag began or was last re-based,
  std::uint32_t dragOffset_ = 0;              // the view's first column then
  std::uint16_t dragResolution_ = 1;          // and the resolution it counts columns of
  bool selecting_ = false;                    // a right-button drag is selecting
  bool selectionMoved_ = false;               // it has gone beyond its first column
  std::uint64_t selectionAnchor_ = 0;         // the sample of the column it began in
  int wheelRest_ = 0;                         // wheel turns short of a whole notch
  int dragY_ = 0;                             // where a drag of the scale began, and the
  std::int32_t dragCentre_ = 0;               // scale's centre then
  int scaleWheelRest_ = 0;                    // the same for the wheel with Ctrl
  std::size_t draggedCursor_ = CURSOR_COUNT;  // the cursor a left drag moves, if any
};
