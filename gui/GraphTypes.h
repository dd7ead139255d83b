#pragma once
// The values the graph's parts share: the signal the traces show, what a
// redraw is asked to draw, what it drew, the selection and what an input
// means. The frame and traces (TGraphPainter), the input (TGraphInteraction)
// and the readout (TGraphReadout) read and write them through TGraphState.

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/ExactSummaries.h"
#include "analysis/Trace.h"
#include "analysis/TraceColumns.h"
#include "analysis/TraceSignal.h"
#include "analysis/TrueExtremes.h"
#include "engine/DifferenceSummary.h"
#include "engine/DifferenceTable.h"
#include "engine/FilterTable.h"
#include "gui/GraphView.h"
#include "gui/Resolution.h"
#include "gui/ValueScale.h"
#include "vcl/Graphics.h"

// The signal the traces show: the demo sine, or the loaded samples (null for
// none), which the measuring objects' buffer source borrows.
struct TGraphSignal {
  bool Demo = false;
  const std::int16_t* Data = nullptr;
  std::int32_t Count = 0;
  // An exact summary of the samples' differences, once the window has built
  // one.
  const CDifferenceSummary* DifferenceSummary = nullptr;
  // The exact summaries of the loaded samples (the true ranges, the
  // searches), null for none: the queries then measure from the samples.
  const TExactSummaries* Exact = nullptr;
  // The loaded signal it is: a new load gives a new number, so that what
  // was drawn or selected on an old signal is never taken for the new one,
  // even where its array lies at the old one's address.
  std::uint64_t Generation = 0;

  // The signal's length for the view: DEMO_VIEW_LENGTH in demo mode, the
  // number of loaded samples in file mode, 0 with no file.
  std::uint64_t Length() const {
    if (Demo) return TGraphView::DEMO_VIEW_LENGTH;
    return Data ? static_cast<std::uint64_t>(Count) : 0;
  }
  // There is something to measure.
  bool Present() const { return Demo || Data; }
  // The signal as the analysis reads it: the demo sine, or the samples
  // once (the true ranges replay them past their end themselves).
  TTraceSignal Analysed() const {
    return Demo ? TTraceSignal::DemoSine()
                : TTraceSignal::Buffer(Data, Data ? static_cast<std::uint64_t>(Count) : 0);
  }
  friend bool operator==(const TGraphSignal& a, const TGraphSignal& b) {
    return a.Demo == b.Demo && a.Data == b.Data && a.Count == b.Count && a.Generation == b.Generation;
  }
  friend bool operator!=(const TGraphSignal& a, const TGraphSignal& b) { return !(a == b); }
};

// The traces in drawing order: the frames' (None, Type A, Type B, a row of
// FILTERS each), then the difference traces of the View menu (a row of
// DIFFERENCES each).
constexpr std::size_t FRAME_TRACE_COUNT = FILTER_COUNT;
constexpr std::size_t DIFFERENCE_COUNT = DIFFERENCE_ROW_COUNT;
constexpr std::size_t TRACE_COUNT = FRAME_TRACE_COUNT + DIFFERENCE_COUNT;

// The difference traces' colours, from their rows.
constexpr std::array<TColor, DIFFERENCE_COUNT> DIFFERENCE_COLORS = [] {
  std::array<TColor, DIFFERENCE_COUNT> colors{};
  for (std::size_t d = 0; d < DIFFERENCE_COUNT; ++d) colors[d] = static_cast<TColor>(DIFFERENCES[d].Color);
  return colors;
}();

// One trace in a request: whether it is shown (a frame's "Show" box, a
// difference's item in the View menu), what it is, its colour and its
// caption for the readout.
struct TTraceRequest {
  bool Show = false;
  TTrace Trace;
  TColor Color = clBlack;
  String Caption;
};

// What a redraw draws, read from the window's controls just before it.
struct TGraphRequest {
  // The resolution box's text, read once for the whole redraw (a text that
  // holds no resolution ends the redraw where it is first needed, and the
  // redraw beeps).
  TResolutionText Resolution;
  TGraphSignal Signal;
  std::array<TTraceRequest, TRACE_COUNT> Traces;
  // The shown signal's sample rate in hertz while View > Time Axis is
  // ticked: the X labels give times. 0: they count samples.
  double TimeAxisRate = 0;
  // View > True Extremes: each shown trace's columns also as bars of their
  // true ranges, under the traces.
  bool TrueExtremes = false;
};

// One trace as the last redraw drew it: its caption, what it is, the
// columns it dropped for the delay correction and the columns shown, one
// per plot column.
struct TDrawnTrace {
  bool Shown = false;
  String Caption;
  TTrace Trace;
  std::uint16_t Delay = 0;
  std::vector<TTraceColumn> Columns;
  // The true range of each shown column, while True Extremes draws them
  // (empty otherwise).
  std::vector<TTrueRange> TrueColumns;
};

// The last redraw: the signal it measured, the plot's place in the signal
// and on the paint box, its vertical scale and its traces in drawing order.
// Kept member by member, so that a window that has drawn once records
// without allocating.
struct TDrawnGraph {
  TGraphSignal Signal;
  std::uint32_t FirstSample = 0;  // the sample of the first column
  std::uint16_t Resolution = 1;
  int Left = 0, Top = 0, Bottom = 0;  // the plot, in paint box pixels
  int Height = 0;                     // the paint box's
  int ColumnCount = 0;                // 0: nothing to read out
  TValueScale Scale;
  std::array<TDrawnTrace, TRACE_COUNT> Traces;

  // Difference trace d (a DIFFERENCES selector) as drawn.
  const TDrawnTrace& Difference(std::size_t d) const { return Traces[FRAME_TRACE_COUNT + d]; }
  // Lowers min and raises max to the extremes of every trace shown; false
  // when none is.
  bool Extremes(std::int64_t& min, std::int64_t& max) const;
  // The same with the true extremes of every sample the shown traces' columns
  // hold, from the signal's exact summaries.
  bool TrueExtremes(std::int64_t& min, std::int64_t& max) const;
};

// A column marked by Go to Sample: the vertical line over the column that
// holds Sample, in the view it was marked in (its first sample, resolution
// and signal). Any other view removes it.
struct TGraphMark {
  bool Active = false;
  std::uint64_t Sample = 0;
  std::uint64_t FirstSample = 0;
  std::uint16_t Resolution = 1;
  TGraphSignal Signal;
};

// The samples First ... Last - 1 selected by a right-button drag over whole
// columns of the view, on the signal it was made on; none while not Active.
struct TGraphSelection {
  bool Active = false;
  std::uint64_t First = 0;
  std::uint64_t Last = 0;
  TGraphSignal Signal;
};

// Cursors A and B, each on a sample of the signal they were placed on (a
// new signal has none); a cursor that is not Placed is not there.
constexpr std::size_t CURSOR_COUNT = 2;
constexpr std::size_t CURSOR_A = 0, CURSOR_B = 1;
// Their lines' colours, apart from every trace's: orange and white.
constexpr std::array<TColor, CURSOR_COUNT> CURSOR_COLORS = {static_cast<TColor>(0x0080FF), clWhite};
constexpr std::array<const char*, CURSOR_COUNT> CURSOR_NAMES = {"A", "B"};

struct TGraphCursor {
  bool Placed = false;
  std::uint64_t Sample = 0;
};

struct TGraphCursors {
  std::array<TGraphCursor, CURSOR_COUNT> Cursor;
  TGraphSignal Signal;
};

// What an input on the graph means for the window.
struct TGraphInput {
  bool Taken = false;            // a key: it is one of the graph's, so no one else takes it
  bool Moved = false;            // the view moved: the picture needs a redraw
  std::uint16_t Resolution = 0;  // not 0: the resolution box takes this value, as typed
};
