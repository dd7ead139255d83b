#pragma once
// TGraphPainter: the graph's picture. It draws the empty graph with its
// frame and axes (DrawGraphFrame) and the traces over it (DrawWaves), both
// from one request that the window reads from its controls for each redraw,
// and records what it drew in the state's DrawnGraph. Every trace, a
// frame's or a difference, is measured by the one column loop that
// `sigmetra columns` runs (TTraceColumnsOf) and drawn by the one draw loop.

#include <cstdint>
#include <vector>

#include "analysis/TraceColumns.h"
#include "analysis/TrueExtremes.h"
#include "engine/MeasureDifference.h"
#include "engine/MeasureSignal.h"
#include "gui/GraphGeometry.h"
#include "gui/GraphState.h"

class TGraphPainter {
 public:
  explicit TGraphPainter(TGraphState& state) : state_(state) {}
  TGraphPainter(const TGraphPainter&) = delete;
  TGraphPainter& operator=(const TGraphPainter&) = delete;

  // Repaints the whole paint box: background, frame, zero line and both
  // axes. Leaves a gray brush and a black, solid pen of width 1 for the
  // traces. A resolution text that is no integer stops it after the
  // vertical axis (EConvertError).
  void DrawGraphFrame(const TGraphRequest& request);

  // Draws every trace the request shows, in drawing order (the frames'
  // none, Type A, Type B, then the difference traces), each measured from
  // the first sample of the view (the signal's first sample until the user
  // moves it), one column per pixel column of the plot. A frame's trace is
  // measured with `measure` (the window's CMeasureSignal; a benchmark puts
  // in the engine's per-sample reference), collecting each column in
  // `displayData` and the trace's columns in `displayDataList`; a
  // difference trace with the painter's own CMeasureDifference. The shown
  // columns are kept for the readout. With no signal nothing is measured.
  template <typename Measurer>
  void DrawWaves(const TGraphRequest& request, Measurer& measure, T_DATASET_FOR_DISPLAY& displayData,
                 std::vector<T_DATASET_FOR_DISPLAY>& displayDataList);

 private:
  // Measures one trace's columns: for a frame's trace into displayDataList
  // (its delay columns included), for a difference trace into
  // differenceColumns_; gives the view's first sample and resolution, and
  // returns the delay.
  template <typename Measurer>
  std::uint16_t MeasureTrace(const TGraphRequest& request, const TTrace& trace, std::uint32_t& firstSample,
                             std::uint16_t& resolution, Measurer& measure, T_DATASET_FOR_DISPLAY& displayData,
                             std::vector<T_DATASET_FOR_DISPLAY>& displayDataList);
  // Records one measured trace's columns from `delay` on as drawn.
  template <typename Column>
  void RecordTrace(std::size_t index, const TTraceRequest& trace, const std::vector<Column>& columns,
                   std::uint16_t delay, std::uint32_t firstSample, std::uint16_t resolution);
  // Draws a recorded trace as a polyline of two points per column.
  void PaintTrace(std::size_t index, const TTraceRequest& trace);
  // The band of the selection under the traces, in the columns of the view.
  void DrawSelection(const TGraphRequest& request);
  // The cursors' lines over the traces, each labelled above the plot, where
  // the view shows their samples.
  void DrawCursors(const TGraphRequest& request);
  // True Extremes: for each shown trace, each shown column's true range as
  // a vertical line in a lighter tint of the trace's colour, under every
  // trace; each trace's ranges are kept in its TrueColumns.
  void DrawTrueExtremes(const TGraphRequest& request);
  // The line of the column Go to Sample marked, over the traces, while the
  // view is the one it was marked in; another view removes the mark.
  void DrawMark(const TGraphRequest& request);
  // The first sample and resolution of the view the request shows (a text
  // that holds no resolution throws, as the traces' measuring does).
  std::uint32_t RequestFirstSample(const TGraphRequest& request) const;

  // While the vertical scale is not the default one, the traces (and their
  // bars) are kept inside the plot frame: the canvas clips to its inside
  // for as long as this lives. At the default scale nothing is clipped, so
  // the picture stays the described one.
  class TPlotClip {
   public:
    explicit TPlotClip(const TGraphState& state);
    ~TPlotClip();
    TPlotClip(const TPlotClip&) = delete;
    TPlotClip& operator=(const TPlotClip&) = delete;

   private:
    TCanvas* canvas_ = nullptr;
  };

  TGraphState& state_;
  CMeasureDifference difference_;
  std::vector<TTraceColumn> differenceColumns_;
  std::vector<TPoint> points_;
  // The True Extremes bars: each trace's rows of each column, those its
  // own column covers, and the ends of the pieces drawn.
  struct TRows {
    int Top = 0, End = 0;  // rows Top ... End - 1
  };
  std::vector<std::vector<TRows>> bars_, covered_;
  std::vector<TPoint> barEnds_;
};

template <typename Measurer>
void TGraphPainter::DrawWaves(const TGraphRequest& request, Measurer& measure,
                              T_DATASET_FOR_DISPLAY& displayData,
                              std::vector<T_DATASET_FOR_DISPLAY>& displayDataList) {
  if (!request.Signal.Present()) return;  // file mode with no file: nothing to measure
  TDrawnGraph& drawn = state_.DrawnGraph;
  const int width = state_.Box->Width();
  const int height = state_.Box->Height();
  drawn.Signal = request.Signal;
  drawn.Left = GraphGeometry::LeftEdge(width);
  drawn.Top = GraphGeometry::TopEdge(height);
  drawn.Bottom = GraphGeometry::BottomEdge(height);
  drawn.ColumnCount = 0;
  ++state_.Redraws;
  DrawSelection(request);
  const TPlotClip clip(state_);
  for (TDrawnTrace& trace : drawn.Traces) trace.TrueColumns.clear();

  // With True Extremes every trace is measured first, so that each bar is
  // drawn only where its trace's column does not cover it; the traces are
  // then drawn over the bars in their order, as they are without them.
  for (std::size_t index = 0; index < request.Traces.size(); ++index) {
    const TTraceRequest& trace = request.Traces[index];
    drawn.Traces[index].Shown = false;
    if (!trace.Show) continue;
    std::uint32_t firstSample = 0;
    std::uint16_t resolution = 1;
    const std::uint16_t delay =
        MeasureTrace(request, trace.Trace, firstSample, resolution, measure, displayData, displayDataList);
    if (trace.Trace.IsDifference())
      RecordTrace(index, trace, differenceColumns_, 0, firstSample, resolution);
    else
      RecordTrace(index, trace, displayDataList, delay, firstSample, resolution);
    if (!request.TrueExtremes) PaintTrace(index, trace);
  }
  if (request.TrueExtremes) {
    DrawTrueExtremes(request);
    for (std::size_t index = 0; index < request.Traces.size(); ++index)
      if (request.Traces[index].Show) PaintTrace(index, request.Traces[index]);
  }
  DrawMark(request);
  DrawCursors(request);
}

template <typename Measurer>
std::uint16_t TGraphPainter::MeasureTrace(const TGraphRequest& request, const TTrace& trace,
                                          std::uint32_t& firstSample, std::uint16_t& resolution,
                                          Measurer& measure, T_DATASET_FOR_DISPLAY& displayData,
                                          std::vector<T_DATASET_FOR_DISPLAY>& displayDataList) {
  const TGraphSignal& signal = request.Signal;
  if (trace.IsDifference() && !signal.Demo) {
    difference_.SetBehavior(SOURCE_BUFFER);
    difference_.SetSignalData(signal.Count, signal.Data);
    difference_.SetDifferenceSummary(signal.DifferenceSummary);
  }
  TTraceColumnsOf<Measurer> columns(measure, difference_, signal.Demo, trace);
  std::vector<TTraceColumn>* const differences = trace.IsDifference() ? &differenceColumns_ : nullptr;
  if (differences)
    differences->clear();
  else
    displayDataList.clear();  // keeps its storage: a grown list allocates nothing
  // A view moved into the signal starts the measurement there, as if its
  // samples had gone through source and filter; at the start nothing
  // moves. A text that holds no resolution ends the redraw here.
  if (!state_.View.AtStart()) firstSample = state_.ViewFirstSample(ResolutionOf(request.Resolution), signal);
  resolution = ResolutionOf(request.Resolution);
  columns.Start(resolution, firstSample);
  const double lastColumn = GraphGeometry::LastColumn(state_.Box->Width(), columns.Delay());
  for (int i = 0; i <= lastColumn; ++i) {
    const TTraceColumn column = columns.Next();
    if (differences) {
      differences->push_back(column);
    } else {
      displayData = columns.DisplayData();
      displayDataList.push_back(displayData);
    }
  }
  return columns.Delay();
}

template <typename Column>
void TGraphPainter::RecordTrace(std::size_t index, const TTraceRequest& trace,
                                const std::vector<Column>& columns, std::uint16_t delay,
                                std::uint32_t firstSample, std::uint16_t resolution) {
  const std::size_t shown = columns.size() - delay;
  TDrawnTrace& drawn = state_.DrawnGraph.Traces[index];
  drawn.Columns.resize(shown);
  for (std::size_t c = 0; c < shown; ++c) {
    const Column& column = columns[delay + c];
    drawn.Columns[c] = TTraceColumn{column.Min, column.Max};
  }
  drawn.Caption = trace.Caption;
  drawn.Trace = trace.Trace;
  drawn.Delay = delay;
  drawn.Shown = true;
  state_.DrawnGraph.FirstSample = firstSample;
  state_.DrawnGraph.Resolution = resolution;
  state_.DrawnGraph.ColumnCount = static_cast<int>(shown);
}
