#include "gui/GraphPainter.h"

#include <algorithm>
#include <array>

#include "gui/XLabels.h"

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
