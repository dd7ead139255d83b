#include "gui/GraphPainter.h"

#include <algorithm>
#include <array>

#include "analysis/TraceSignal.h"
#include "gui/XLabels.h"

namespace {

// A lighter tint of a trace's colour: three fifths of the way to white, so
// that a bar stands apart from its trace and from the gray plot even for a
// black trace.
TColor LighterTint(TColor color) {
  const auto rgb = static_cast<std::uint32_t>(color);
  std::uint32_t tint = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t part = (rgb >> shift) & 0xFF;
    tint |= (part + (255 - part) * 3 / 5) << shift;
  }
  return static_cast<TColor>(tint);
}

// The line that marks a column Go to Sample moved to.
constexpr TColor MARK_COLOR = clWhite;

}  // namespace

TGraphPainter::TPlotClip::TPlotClip(const TGraphState& state) {
  using namespace GraphGeometry;
  if (state.Scale.AtDefault()) return;
  const int width = state.Box->Width();
  const int height = state.Box->Height();
  canvas_ = state.Box->Canvas();
  // Across, the plot's columns (the first and last lie on the frame's
  // sides, as the described picture draws them); down, the rows between
  // the frame's top and bottom lines, which the 2-pixel pen draws on the
  // edge's row and the one above it.
  canvas_->SetClipRect(
      Rect(LeftEdge(width), TopEdge(height) + 1, RightEdge(width) + 1, BottomEdge(height) - 1));
}

TGraphPainter::TPlotClip::~TPlotClip() {
  if (canvas_) canvas_->RemoveClipRect();
}

std::uint32_t TGraphPainter::RequestFirstSample(const TGraphRequest& request) const {
  const std::uint16_t resolution = ResolutionOf(request.Resolution);
  return state_.View.AtStart() ? 0 : state_.ViewFirstSample(resolution, request.Signal);
}

void TGraphPainter::DrawTrueExtremes(const TGraphRequest& request) {
  using namespace GraphGeometry;
  const int width = state_.Box->Width();
  const int height = state_.Box->Height();
  TCanvas* canvas = state_.Box->Canvas();
  const TTraceSignal signal = request.Signal.Analysed();
  const TExactSummaries none;
  const TExactSummaries& summaries = request.Signal.Exact ? *request.Signal.Exact : none;
  const std::uint16_t resolution = ResolutionOf(request.Resolution);
  const std::uint32_t first = RequestFirstSample(request);
  const std::size_t traces = request.Traces.size();

  // Every trace's bars, and the rows its own column covers from its Max
  // down to its Min (all but the last column, whose Max is the polyline's
  // last point, which it leaves out), both as rows [Top, End) of each
  // column. Column c lies at the same x for every trace.
  bars_.resize(traces);
  covered_.resize(traces);
  std::size_t columns = 0;
  for (std::size_t index = 0; index < traces; ++index) {
    bars_[index].clear();
    covered_[index].clear();
    const TTraceRequest& trace = request.Traces[index];
    if (!trace.Show) continue;
    // The columns the trace draws: those its loop measures less the ones
    // the delay correction drops.
    const std::uint16_t delay =
        !trace.Trace.IsDifference() && trace.Trace.CorrectDelay ? FilterDelay(trace.Trace.Filter) : 0;
    const auto shown = static_cast<std::size_t>(LastColumn(width, delay)) + 1 - delay;
    std::vector<TTrueRange>& ranges = state_.DrawnGraph.Traces[index].TrueColumns;
    ranges.resize(shown);
    TrueColumnExtremes(signal, summaries, trace.Trace, first, resolution, shown, ranges.data());
    const std::vector<TTraceColumn>& drawnColumns = state_.DrawnGraph.Traces[index].Columns;
    for (std::size_t c = 0; c < shown; ++c) {
      bars_[index].push_back(TRows{state_.Scale.SampleY(height, ranges[c].Max),
                                   state_.Scale.SampleY(height, ranges[c].Min) + 1});
      covered_[index].push_back(c + 1 < shown && c < drawnColumns.size()
                                    ? TRows{state_.Scale.SampleY(height, drawnColumns[c].Max),
                                            state_.Scale.SampleY(height, drawnColumns[c].Min) + 1}
                                    : TRows{});
    }
    columns = std::max(columns, shown);
  }

  // The traces are drawn over all bars, and a later trace's bar over an
  // earlier one's, so a bar is drawn only where none of those covers it:
  // the picture is the same, and each of its pixels is written once.
  std::array<TRows, 2 * TRACE_COUNT> over;
  for (std::size_t index = 0; index < traces; ++index) {
    if (!request.Traces[index].Show) continue;
    canvas->Pen()->SetColor(LighterTint(request.Traces[index].Color));
    barEnds_.clear();
    for (std::size_t c = 0; c < bars_[index].size(); ++c) {
      std::size_t count = 0;
      for (std::size_t other = 0; other < traces; ++other) {
        if (c < covered_[other].size()) over[count++] = covered_[other][c];
        if (other > index && c < bars_[other].size()) over[count++] = bars_[other][c];
      }
      std::sort(over.begin(), over.begin() + static_cast<std::ptrdiff_t>(count),
                [](const TRows& a, const TRows& b) { return a.Top < b.Top; });
      const int x = ColumnX(width, static_cast<int>(c));
      const TRows bar = bars_[index][c];
      int row = bar.Top;
      for (std::size_t k = 0; k < count && row < bar.End; ++k) {
        if (over[k].End <= over[k].Top) continue;
        if (over[k].Top > row) {
          barEnds_.push_back(Point(x, row));
          barEnds_.push_back(Point(x, std::min(over[k].Top, bar.End)));
        }
        row = std::max(row, over[k].End);
      }
      if (row < bar.End) {
        barEnds_.push_back(Point(x, row));
        barEnds_.push_back(Point(x, bar.End));
      }
    }
    canvas->Segments(barEnds_.data(), static_cast<int>(barEnds_.size() / 2));
  }
}

void TGraphPainter::PaintTrace(std::size_t index, const TTraceRequest& trace) {
  using namespace GraphGeometry;
  const int width = state_.Box->Width();
  const int height = state_.Box->Height();
  const std::vector<TTraceColumn>& columns = state_.DrawnGraph.Traces[index].Columns;
  // Two points per column: its Min, then its Max; the segment from one
  // column's Max to the next column's Min joins them.
  points_.resize(2 * columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const int x = ColumnX(width, static_cast<int>(c));
    points_[2 * c] = Point(x, state_.Scale.SampleY(height, columns[c].Min));
    points_[2 * c + 1] = Point(x, state_.Scale.SampleY(height, columns[c].Max));
  }
  TCanvas* canvas = state_.Box->Canvas();
  canvas->Pen()->SetColor(trace.Color);
  canvas->Polyline(points_.data(), static_cast<int>(points_.size()) - 1);
}

void TGraphPainter::DrawMark(const TGraphRequest& request) {
  using namespace GraphGeometry;
  TGraphMark& mark = state_.Mark;
  if (!mark.Active) return;
  if (!request.Resolution.IsResolution()) {
    mark.Active = false;
    return;
  }
  const std::uint16_t resolution = request.Resolution.Resolution();
  if (request.Signal != mark.Signal || resolution != mark.Resolution ||
      RequestFirstSample(request) != mark.FirstSample || mark.Sample < mark.FirstSample) {
    mark.Active = false;
    return;
  }
  const std::uint64_t column = (mark.Sample - mark.FirstSample) / resolution;
  if (column >= static_cast<std::uint64_t>(state_.PlotColumnCount())) return;
  const int width = state_.Box->Width();
  const int height = state_.Box->Height();
  TCanvas* canvas = state_.Box->Canvas();
  const TColor pen = canvas->Pen()->Color();
  canvas->Pen()->SetColor(MARK_COLOR);
  const int x = ColumnX(width, static_cast<int>(column));
  canvas->MoveTo(x, TopEdge(height) + 1);
  canvas->LineTo(x, BottomEdge(height) - 1);
  canvas->Pen()->SetColor(pen);
}

void TGraphPainter::DrawGraphFrame(const TGraphRequest& request) {
  using namespace GraphGeometry;
  TCanvas* canvas = state_.Box->Canvas();
  const int width = state_.Box->Width();
  const int height = state_.Box->Height();

  // Nothing to read out until this redraw has drawn its traces.
  TDrawnGraph& drawn = state_.DrawnGraph;
  drawn.ColumnCount = 0;
  for (TDrawnTrace& trace : drawn.Traces) trace.Shown = false;
  drawn.Scale = state_.Scale;
  drawn.Height = height;

  canvas->Brush()->SetColor(clGray);
  canvas->FillRect(Rect(0, 0, width, height));
  canvas->Pen()->SetColor(clBlack);
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(2);
  canvas->Rectangle(LeftEdge(width), TopEdge(height), RightEdge(width), BottomEdge(height));
  canvas->Pen()->SetWidth(1);
  canvas->MoveTo(LeftEdge(width), CentreLine(height));
  canvas->LineTo(RightEdge(width), CentreLine(height));

  // The labels of the vertical divisions, from the top: at the default
  // scale "3000" ... "-3000", each division spanning 1000.
  for (int j = 0; j < 7; ++j) {
    const String text = state_.Scale.Label(j);
    const TSize extent = canvas->TextExtent(text);
    canvas->TextOut(YLabelX(width, extent.cx), YLabelY(height, j, extent.cy), text);
    const int y = static_cast<int>(DivisionY(height, j));
    canvas->MoveTo(LeftEdge(width), y);
    canvas->LineTo(YTickRight(width), y);
  }

  // A text that is no integer stops the drawing here, after the vertical
  // axis, and the redraw answers with a beep.
  const std::int32_t resolution = ResolutionInteger(request.Resolution);
  // The labels count samples from the start of the signal.
  const std::uint32_t first = state_.ViewFirstSample(resolution, request.Signal);
  std::array<double, 7> values;
  for (int i = 0; i < 7; ++i) values[static_cast<std::size_t>(i)] = first + XLabelValue(resolution, width, i);
  // Where neighbouring labels would overlap, some are left out (their ticks
  // stay), and a label that would reach past an edge is moved inside.
  const TTextWidth textWidth = [canvas](const String& text) { return canvas->TextExtent(text).cx; };
  const TXLabels labels = request.TimeAxisRate > 0
                              ? TimeXLabels(values, request.TimeAxisRate, width, textWidth)
                              : SampleXLabels(values, first == 0, width, textWidth);
  for (int i = 0; i < 7; ++i) {
    if (labels.Shown(i)) {
      const String& text = labels.Texts[static_cast<std::size_t>(i)];
      const TSize extent = canvas->TextExtent(text);
      canvas->TextOut(XLabelLeft(width, i, extent.cx), XLabelY(height, extent.cy), text);
    }
    const int x = static_cast<int>(DivisionX(width, i));
    canvas->MoveTo(x, XTickTop(height));
    canvas->LineTo(x, BottomEdge(height));
  }
}

// A lighter band over the plot's background from the first selected column
// to the last that the plot shows; the traces are drawn over it.
void TGraphPainter::DrawSelection(const TGraphRequest& request) {
  using namespace GraphGeometry;
  if (!state_.SelectionOn(request.Signal)) return;
  const std::uint16_t resolution = ResolutionOf(request.Resolution);
  const std::uint64_t first = state_.View.AtStart() ? 0 : state_.ViewFirstSample(resolution, request.Signal);
  const auto columns = static_cast<std::uint64_t>(state_.PlotColumnCount());
  const TGraphSelection& selection = state_.Selection;
  if (selection.Last <= first) return;
  const std::uint64_t firstColumn = selection.First <= first ? 0 : (selection.First - first) / resolution;
  const std::uint64_t lastColumn = std::min((selection.Last - 1 - first) / resolution, columns - 1);
  if (firstColumn >= columns) return;
  const int width = state_.Box->Width();
  const int height = state_.Box->Height();
  TCanvas* canvas = state_.Box->Canvas();
  canvas->Brush()->SetColor(clSilver);
  canvas->FillRect(Rect(ColumnX(width, static_cast<int>(firstColumn)), TopEdge(height) + 1,
                        ColumnX(width, static_cast<int>(lastColumn)) + 1, BottomEdge(height)));
  canvas->Brush()->SetColor(clGray);  // as the frame left it
}

// A line of the cursor's own colour through the plot, inside the frame, in
// the column that holds its sample, and its name centred above the frame.
void TGraphPainter::DrawCursors(const TGraphRequest& request) {
  using namespace GraphGeometry;
  const int width = state_.Box->Width();
  const int height = state_.Box->Height();
  TCanvas* canvas = state_.Box->Canvas();
  for (std::size_t which = 0; which < CURSOR_COUNT; ++which) {
    int column = 0;
    if (!state_.CursorOn(which, request.Signal) ||
        !state_.ViewColumnOf(state_.Cursors.Cursor[which].Sample, request, column))
      continue;
    const int x = ColumnX(width, column);
    const TColor pen = canvas->Pen()->Color();
    const TColor font = canvas->Font()->Color();
    canvas->Pen()->SetColor(CURSOR_COLORS[which]);
    canvas->MoveTo(x, TopEdge(height) + 1);
    canvas->LineTo(x, BottomEdge(height));
    const String name = CURSOR_NAMES[which];
    const TSize extent = canvas->TextExtent(name);
    canvas->Font()->SetColor(CURSOR_COLORS[which]);
    canvas->TextOut(x - extent.cx / 2, TopEdge(height) - extent.cy - 2, name);
    canvas->Font()->SetColor(font);
    canvas->Pen()->SetColor(pen);
  }
}
