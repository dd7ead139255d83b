#pragma once
// TFormOverview: the tool window of View > Overview. It shows the whole
// signal, one column per pixel of its width, each column the true minimum
// and maximum of its samples, unfiltered (OverviewColumns, from the exact
// summaries), with the main view's extent as a frame over it and the
// cursors as lines. A click asks the main window to centre the view on the
// clicked place, dragging the frame moves the view with it, and the wheel
// zooms the view about the place under the pointer. The columns are
// measured again only for a new signal or a new width; a move of the view
// only draws.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/ExactSummaries.h"
#include "analysis/TrueExtremes.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

// Where the overview asks the main view to go: the sample to centre, or
// the sample to zoom about by notches (positive in).
using TOverviewCentreEvent = std::function<void(TObject* Sender, std::uint64_t Sample)>;
using TOverviewZoomEvent = std::function<void(TObject* Sender, std::uint64_t Sample, int Notches)>;

class TFormOverview : public TForm {
 public:
  TPaintBox* PaintBoxOverview = nullptr;

  explicit TFormOverview(TComponent* Owner);

  void FormShow(TObject* Sender);
  void FormResize(TObject* Sender);
  void PaintBoxOverviewMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void PaintBoxOverviewMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void PaintBoxOverviewMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void PaintBoxOverviewMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos,
                                  bool& Handled);

  // The signal to show (the demo sine, a buffer, or an empty buffer for
  // none), its generation (a new one measures the columns again) and the
  // signal's exact summaries (null: the columns are measured from the
  // samples). The signal and the summaries stay until the next SetSignal or
  // ReleaseSignal.
  void SetSignal(const TTraceSignal& signal, std::uint64_t generation, const TExactSummaries* summaries);
  // Lets go of the signal and its summary before they go: nothing is shown.
  void ReleaseSignal();
  // The main view's samples first ... end - 1, and the cursors' samples
  // (placed or not); drawn at the next Draw.
  void SetView(std::uint64_t first, std::uint64_t end) {
    viewFirst_ = first;
    viewEnd_ = end;
  }
  void SetCursors(const std::array<bool, 2>& placed, const std::array<std::uint64_t, 2>& samples) {
    cursorPlaced_ = placed;
    cursorSamples_ = samples;
  }
  // The trace's colour.
  void SetTraceColor(TColor color) { traceColor_ = color; }
  // Measures the columns when the signal or the width changed, and draws.
  void Draw();

  TOverviewCentreEvent OnCentre;
  TOverviewZoomEvent OnZoom;

  // What the last Draw showed: the columns, one per pixel, and the frame's
  // left and right x (-1 without a signal).
  const std::vector<TOverviewColumn>& Columns() const { return columns_; }
  int FrameLeft() const { return frameLeft_; }
  int FrameRight() const { return frameRight_; }
  // The signal's length as the overview counts it.
  std::uint64_t Length() const { return length_; }
  // The pixel column that holds a sample, and the sample in the middle of
  // a pixel column.
  int XOf(std::uint64_t sample) const;
  std::uint64_t SampleAt(int x) const;
  // Counts the measurings of the columns, for tests that a move only draws.
  std::uint64_t Measurings() const { return measurings_; }

 private:
  int Width() const { return PaintBoxOverview->Width(); }

  TTraceSignal signal_;
  std::uint64_t generation_ = 0;
  bool demo_ = false;
  const TExactSummaries* summaries_ = nullptr;  // the signal's, borrowed
  std::uint64_t length_ = 0;
  bool stale_ = true;
  int measuredWidth_ = -1;
  std::vector<TOverviewColumn> columns_;
  std::vector<TPoint> points_;
  std::uint64_t measurings_ = 0;
  std::uint64_t viewFirst_ = 0, viewEnd_ = 0;
  std::array<bool, 2> cursorPlaced_{};
  std::array<std::uint64_t, 2> cursorSamples_{};
  TColor traceColor_ = clBlue;
  int frameLeft_ = -1, frameRight_ = -1;
  // A left drag: the pointer's sample less the view's centre when it
  // began, so that the frame keeps its place under the pointer.
  bool dragging_ = false;
  std::int64_t grab_ = 0;
  int wheelRest_ = 0;
};
