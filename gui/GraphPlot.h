#pragma once
// TGraphPlot: the graph on the paint box ImageGraph. It draws the empty graph
// with its frame and axes (DrawGraphFrame) and the traces over it
// (DrawWaves), both from one request that the window reads from its controls
// for each redraw; it keeps where the graph starts in the signal (View) and
// what the last redraw drew (DrawnGraph), keeps the vertical scale (Scale),
// tells the window what an input on the graph means, and gives the readout
// under the pointer. Beside the frames' traces it draws the difference
// traces that the View menu ticks.
//
// It holds no control state: the demo mark, the resolution text and the
// frames' boxes and colours stay in the window's controls and reach the plot
// only through the request. It measures with the measuring object and the
// column list that the window lends it, and it requests no redraw itself:
// the window does that for an input that moved or zoomed the graph.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/MeasureDifference.h"
#include "engine/MeasureSignal.h"
#include "gui/GraphGeometry.h"
#include "gui/GraphView.h"
#include "gui/Resolution.h"
#include "gui/ValueScale.h"
#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"

// The signal the traces show: the demo sine, or the loaded samples (null for
// none), which the measuring object's buffer source borrows.
struct TGraphSignal {
  bool Demo = false;
  const std::int16_t* Data = nullptr;
  std::int32_t Count = 0;
  // An exact summary of the samples' differences, once the window has built
  // one.
  const CDifferenceSummary* DifferenceSummary = nullptr;

  // The signal's length for the view: DEMO_VIEW_LENGTH in demo mode, the
  // number of loaded samples in file mode, 0 with no file.
  std::uint64_t Length() const {
    if (Demo) return TGraphView::DEMO_VIEW_LENGTH;
    return Data ? static_cast<std::uint64_t>(Count) : 0;
  }
  // There is something to measure.
  bool Present() const { return Demo || Data; }
  friend bool operator==(const TGraphSignal& a, const TGraphSignal& b) {
    return a.Demo == b.Demo && a.Data == b.Data && a.Count == b.Count;
  }
  friend bool operator!=(const TGraphSignal& a, const TGraphSignal& b) { return !(a == b); }
};

// One frame's trace in a request: whether it is shown, its filter (the
// frame's tag, passed to SetFilter unchanged), the correction of the
// filter's delay, its colour and its caption for the readout.
struct TTraceRequest {
  bool Show = false;
  std::uint16_t Filter = FILTER_NONE;
  bool CorrectDelay = false;
  TColor Color = clBlack;
  String Caption;
};

// One difference trace in a request: whether its item in the View menu is
// ticked, and its name for the readout.
struct TDifferenceRequest {
  bool Show = false;
  String Caption;
};

// The difference traces in the order of their selectors
// (DIFFERENCE_RAW_TYPE_A, DIFFERENCE_RAW_TYPE_B, DIFFERENCE_TYPE_A_TYPE_B),
// each in a colour of its own, apart from the frames' blue, red and lime.
constexpr std::size_t DIFFERENCE_COUNT = 3;
constexpr std::array<TColor, DIFFERENCE_COUNT> DIFFERENCE_COLORS = {clFuchsia, clAqua, clYellow};

// What a redraw draws, read from the window's controls just before it.
struct TGraphRequest {
  // The resolution box's text, read again for every label and every column
  // (a text that holds no resolution fails there, and the redraw beeps).
  String ResolutionText;
  TGraphSignal Signal;
  std::array<TTraceRequest, 3> Traces;  // the frames none, Type A, Type B
  std::array<TDifferenceRequest, DIFFERENCE_COUNT> Differences;
};

// One trace as the last redraw drew it: its frame's caption, its filter, the
// columns it dropped for the delay correction and the columns shown, one per
// plot column.
struct TDrawnTrace {
  bool Shown = false;
  String Caption;
  std::uint16_t Filter = FILTER_NONE;
  std::uint16_t Delay = 0;
  std::vector<T_DATASET_FOR_DISPLAY> Columns;
};

// One difference trace as the last redraw drew it.
struct TDrawnDifference {
  bool Shown = false;
  String Caption;
  std::vector<T_DIFFERENCE_FOR_DISPLAY> Columns;
};

// The last redraw: the signal it measured, the plot's place in the signal
// and on the paint box, its vertical scale, the traces of the three frames
// (none, Type A, Type B) and the difference traces. Kept member by member,
// so that a window that has drawn once records without allocating.
struct TDrawnGraph {
  TGraphSignal Signal;
  std::uint32_t FirstSample = 0;  // the sample of the first column
  std::uint16_t Resolution = 1;
  int Left = 0, Top = 0, Bottom = 0;  // the plot, in paint box pixels
  int Height = 0;                     // the paint box's
  int ColumnCount = 0;                // 0: nothing to read out
  TValueScale Scale;
  std::array<TDrawnTrace, 3> Traces;
  std::array<TDrawnDifference, DIFFERENCE_COUNT> Differences;

  // Lowers min and raises max to the extremes of every trace shown; false
  // when none is.
  bool Extremes(std::int64_t& min, std::int64_t& max) const;
};

// The samples First ... Last - 1 selected by a right-button drag over whole
// columns of the view, on the signal it was made on; none while not Active.
struct TGraphSelection {
  bool Active = false;
  std::uint64_t First = 0;
  std::uint64_t Last = 0;
  TGraphSignal Signal;
};

// What an input on the graph means for the window.
struct TGraphInput {
  bool Taken = false;            // a key: it is one of the graph's, so no one else takes it
  bool Moved = false;            // the view moved: the picture needs a redraw
  std::uint16_t Resolution = 0;  // not 0: the resolution box takes this value, as typed
};

class TGraphPlot {
 public:
  // Where the graph starts in the signal: at its first sample until the
  // user moves it, again after a load and a switch of demo mode.
  TGraphView View;
  // What the last redraw drew, for the readout under the pointer.
  TDrawnGraph DrawnGraph;
  // The vertical scale: the described +-3000 until the user moves it.
  TValueScale Scale;
  // The samples a right-button drag selected, shown as a band under the
  // traces; Escape or a right click removes it.
  TGraphSelection Selection;
  // The selection, when there is one on this signal.
  bool SelectionOn(const TGraphSignal& signal) const;

  // The paint box the plot draws on and reads its size from.
  void SetPaintBox(TPaintBox* box) { box_ = box; }

  // Repaints the whole paint box: background, frame, zero line and both
  // axes. Leaves a gray brush and a black, solid pen of width 1 for the
  // traces. A resolution text that is no integer stops it after the
  // vertical axis (EConvertError).
  void DrawGraphFrame(const TGraphRequest& request);

  // Draws the trace of every frame whose "Show" box is ticked, in the order
  // none, Type A, Type B, each measured from the first sample of the view
  // (the signal's first sample until the user moves it) through its own
  // filter, one column per pixel column of the plot, with `measure` (the
  // window's CMeasureSignal; a benchmark puts in the engine's per-sample
  // reference) collecting each column in `displayData` and the trace's
  // columns in `displayDataList`. The shown columns are kept for the
  // readout. With no signal nothing is measured.
  template <typename Measurer>
  void DrawWaves(const TGraphRequest& request, Measurer& measure, T_DATASET_FOR_DISPLAY& displayData,
                 std::vector<T_DATASET_FOR_DISPLAY>& displayDataList);

  // The inputs on the graph. A drag with the left button moves the signal
  // with the pointer; the wheel zooms about the column under the pointer;
  // the keys move, zoom and fit. None of them does anything while the
  // request's resolution text holds no resolution. With Shift held a drag
  // moves the vertical scale, and with Ctrl the wheel halves or doubles it
  // about the value under the pointer; Shift with Up, Down, F and Home are
  // the scale's commands.
  TGraphInput MouseDown(TMouseButton button, TShiftState shift, int x, int y, const TGraphRequest& request);
  TGraphInput MouseMove(TShiftState shift, int x, int y, const TGraphRequest& request);
  TGraphInput MouseUp(TMouseButton button);
  TGraphInput MouseWheel(TShiftState shift, int wheelDelta, int x, int y, const TGraphRequest& request);
  TGraphInput KeyDown(std::uint16_t key, TShiftState shift, const TGraphRequest& request);

  // The vertical scale's commands: halve or double the range about the
  // centre line's value, fit it to the extremes of the traces drawn last,
  // back to the described +-3000. Each says Moved when the scale changed.
  TGraphInput ScaleIn() { return ScaleChanged(Scale.ZoomAbout(1, Scale.Centre())); }
  TGraphInput ScaleOut() { return ScaleChanged(Scale.ZoomAbout(-1, Scale.Centre())); }
  TGraphInput FitScale();
  TGraphInput ResetScale();

  // The readout of the plot column under the pointer: the column's samples
  // (saying how many of them wrapped to the signal's start when it runs past
  // the last sample), and for each shown trace the smallest and largest of
  // those samples through the trace's filter as the trace took them (at
  // r = 1 the sample's value) beside the range that its drawn column shows,
  // the measurement's carried and trimmed extremes. The samples are measured
  // here, at most MAX_RESOLUTION per trace, with a measuring object of the
  // plot's own, so the window's one is left as the redraw left it; a column
  // is measured once until the next redraw. Each shown difference trace
  // gives the smallest and largest of the column's differences beside its
  // drawn column in the same way, and while the scale is not the described
  // one a line names the value under the pointer. Empty while dragging, with
  // the pointer unknown or outside the plot, before anything was drawn, and
  // while `signal` is not the one last drawn.
  String Readout(const TGraphSignal& signal);

  // The signal last drawn is gone (a load released it): nothing is read out
  // until the next redraw has drawn the new one, even where a new array
  // happens to take the old one's place.
  void ForgetDrawing() {
    DrawnGraph.ColumnCount = 0;
    readoutKept_ = false;
  }

  // The view's extent for a signal: the last page of the plot's columns for
  // a file, every 32-bit sample count in demo mode.
  TViewExtent Extent(const TGraphSignal& signal) const;

 private:
  // The first sample of the view at a resolution; 0 while the view is at
  // the start, and for an integer that is no resolution.
  std::uint32_t ViewFirstSample(std::int32_t resolution, const TGraphSignal& signal) const;
  int PlotColumnCount() const;
  // Draws one measured trace: the columns from `delay` on as a polyline of
  // two points per column, and records them.
  void DrawTrace(std::size_t index, const TTraceRequest& trace,
                 const std::vector<T_DATASET_FOR_DISPLAY>& columns, std::uint16_t delay,
                 std::uint32_t firstSample, std::uint16_t resolution);
  // The band of the selection under the traces, in the columns of the view
  // that starts at firstSample.
  void DrawSelection(const TGraphRequest& request);
  // The sample that starts the drawn column under x, as far as the plot
  // reaches.
  std::uint64_t ColumnSampleAt(int x) const;
  // Zooms to a new resolution about a plot column.
  TGraphInput ZoomAbout(std::uint16_t resolution, std::uint16_t newResolution, int column,
                        const TViewExtent& extent);
  // The smallest and largest of `count` samples from sample `first` of the
  // signal through a filter, as a measurement from the signal's start takes
  // them.
  T_DATASET_FOR_DISPLAY MeasureSamples(const TGraphSignal& signal, std::uint16_t filter, std::uint64_t first,
                                       std::uint16_t count);
  // The same for the differences of one difference trace.
  T_DIFFERENCE_FOR_DISPLAY MeasureDifferences(const TGraphSignal& signal, std::uint16_t difference,
                                              std::uint64_t first, std::uint16_t count);
  // Draws the difference traces that the request ticks, after the frames'
  // traces, over the same columns as an uncorrected trace.
  void DrawDifferences(const TGraphRequest& request);
  static TGraphInput ScaleChanged(bool changed);

  TPaintBox* box_ = nullptr;
  bool dragging_ = false;
  int dragX_ = 0;                      // where the drag began or was last re-based,
  std::uint32_t dragOffset_ = 0;       // the view's first column then
  std::uint16_t dragResolution_ = 1;   // and the resolution it counts columns of
  bool selecting_ = false;             // a right-button drag is selecting
  bool selectionMoved_ = false;        // it has gone beyond its first column
  std::uint64_t selectionAnchor_ = 0;  // the sample of the column it began in
  int wheelRest_ = 0;                  // wheel turns short of a whole notch
  int pointerX_ = -1, pointerY_ = -1;  // the pointer over the graph, -1 when not known
  CMeasureSignal readoutMeasure_;      // measures the readout's samples
  bool readoutKept_ = false;           // readoutText_ holds the readout of
  int readoutColumn_ = 0;              // this column since the last redraw
  String readoutText_;
  bool scaleDragging_ = false;
  int dragY_ = 0;                // where a drag of the scale began, and the
  std::int32_t dragCentre_ = 0;  // scale's centre then
  int scaleWheelRest_ = 0;       // the same for the wheel with Ctrl
  CMeasureDifference difference_;
  std::vector<T_DIFFERENCE_FOR_DISPLAY> differenceColumns_;
};

template <typename Measurer>
void TGraphPlot::DrawWaves(const TGraphRequest& request, Measurer& measure,
                           T_DATASET_FOR_DISPLAY& displayData,
                           std::vector<T_DATASET_FOR_DISPLAY>& displayDataList) {
  if (!request.Signal.Present()) return;  // file mode with no file: nothing to measure
  const int width = box_->Width();
  const int height = box_->Height();
  DrawnGraph.Signal = request.Signal;
  DrawnGraph.Left = GraphGeometry::LeftEdge(width);
  DrawnGraph.Top = GraphGeometry::TopEdge(height);
  DrawnGraph.Bottom = GraphGeometry::BottomEdge(height);
  DrawnGraph.ColumnCount = 0;
  DrawSelection(request);

  for (std::size_t index = 0; index < request.Traces.size(); ++index) {
    const TTraceRequest& trace = request.Traces[index];
    DrawnGraph.Traces[index].Shown = false;
    if (!trace.Show) continue;

    measure.SetBehavior(request.Signal.Demo ? SOURCE_DEMO : SOURCE_BUFFER);
    measure.SetFilter(trace.Filter);
    // With the correction, d more columns are measured and the first d
    // dropped, so the trace moves left by d columns.
    const std::uint16_t delay = trace.CorrectDelay ? measure.GetDelay() : 0;

    displayDataList.clear();  // keeps its storage: a grown list allocates nothing
    // A view moved into the signal starts the measurement there, as if its
    // samples had gone through source and filter; at the start nothing moves.
    std::uint32_t firstSample = 0;
    if (!View.AtStart()) firstSample = ViewFirstSample(ResolutionOf(request.ResolutionText), request.Signal);
    if (firstSample > 0) measure.Seek(firstSample);
    const double lastColumn = GraphGeometry::LastColumn(width, delay);
    std::uint16_t resolution = 1;
    for (int i = 0; i <= lastColumn; ++i) {
      resolution = ResolutionOf(request.ResolutionText);
      measure.Measure(resolution);
      measure.GetDisplayData(&displayData);
      displayDataList.push_back(displayData);
    }
    measure.Stop();
    DrawTrace(index, trace, displayDataList, delay, firstSample, resolution);
  }
  DrawDifferences(request);
}
