#include "gui/GraphPlot.h"

#include <algorithm>
#include <string>

namespace {

// The labels of the vertical divisions, from the top: each division spans
// 1000 in sample value.
const char* const Y_AXIS_LABELS[7] = {"3000", "2000", "1000", "0", "-1000", "-2000", "-3000"};

constexpr int WHEEL_NOTCH = 120;

}  // namespace

std::uint32_t TGraphPlot::ViewFirstSample(std::int32_t resolution, const TGraphSignal& signal) const {
  if (View.AtStart() || resolution < 1 || resolution > MAX_RESOLUTION) return 0;
  return View.FirstSample(static_cast<std::uint16_t>(resolution), signal.Length());
}

int TGraphPlot::PlotColumnCount() const {
  return static_cast<int>(GraphGeometry::LastColumn(box_->Width(), 0)) + 1;
}

void TGraphPlot::DrawGraphFrame(const TGraphRequest& request) {
  using namespace GraphGeometry;
  TCanvas* canvas = box_->Canvas();
  const int width = box_->Width();
  const int height = box_->Height();

  // Nothing to read out until this redraw has drawn its traces.
  DrawnGraph.ColumnCount = 0;
  for (TDrawnTrace& trace : DrawnGraph.Traces) trace.Shown = false;

  canvas->Brush()->SetColor(clGray);
  canvas->FillRect(Rect(0, 0, width, height));
  canvas->Pen()->SetColor(clBlack);
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(2);
  canvas->Rectangle(LeftEdge(width), TopEdge(height), RightEdge(width), BottomEdge(height));
  canvas->Pen()->SetWidth(1);
  canvas->MoveTo(LeftEdge(width), CentreLine(height));
  canvas->LineTo(RightEdge(width), CentreLine(height));

  for (int j = 0; j < 7; ++j) {
    const String text = Y_AXIS_LABELS[j];
    const TSize extent = canvas->TextExtent(text);
    canvas->TextOut(YLabelX(width, extent.cx), YLabelY(height, j, extent.cy), text);
    const int y = static_cast<int>(DivisionY(height, j));
    canvas->MoveTo(LeftEdge(width), y);
    canvas->LineTo(YTickRight(width), y);
  }

  for (int i = 0; i < 7; ++i) {
    // Read for every label: a text that is no integer stops the drawing here,
    // after the vertical axis, and the redraw answers with a beep.
    const std::int32_t resolution = ResolutionInteger(request.ResolutionText);
    // The labels count samples from the start of the signal.
    const double value = ViewFirstSample(resolution, request.Signal) + XLabelValue(resolution, width, i);
    const String text = FloatToStrF(value, ffExponent, 2, 1);
    const TSize extent = canvas->TextExtent(text);
    canvas->TextOut(XLabelX(width, i, extent.cx), XLabelY(height, extent.cy), text);
    const int x = static_cast<int>(DivisionX(width, i));
    canvas->MoveTo(x, XTickTop(height));
    canvas->LineTo(x, BottomEdge(height));
  }
}

void TGraphPlot::DrawTrace(std::size_t index, const TTraceRequest& trace,
                           const std::vector<T_DATASET_FOR_DISPLAY>& columns, std::uint16_t delay,
                           std::uint32_t firstSample, std::uint16_t resolution) {
  using namespace GraphGeometry;
  const int width = box_->Width();
  const int height = box_->Height();
  // Two points per column: its Min, then its Max; the segment from one
  // column's Max to the next column's Min joins them.
  const std::size_t shown = columns.size() - delay;
  std::vector<TPoint> points(2 * shown);
  for (std::size_t c = 0; c < shown; ++c) {
    const T_DATASET_FOR_DISPLAY& column = columns[delay + c];
    const int x = ColumnX(width, static_cast<int>(c));
    points[2 * c] = Point(x, SampleY(height, column.Min));
    points[2 * c + 1] = Point(x, SampleY(height, column.Max));
  }
  TCanvas* canvas = box_->Canvas();
  canvas->Pen()->SetColor(trace.Color);
  canvas->Polyline(points.data(), static_cast<int>(points.size()) - 1);

  TDrawnTrace& drawn = DrawnGraph.Traces[index];
  drawn.Caption = trace.Caption;
  drawn.Columns.assign(columns.begin() + delay, columns.end());
  drawn.Shown = true;
  DrawnGraph.FirstSample = firstSample;
  DrawnGraph.Resolution = resolution;
  DrawnGraph.ColumnCount = static_cast<int>(shown);
}

TGraphInput TGraphPlot::ZoomAbout(std::uint16_t resolution, std::uint16_t newResolution, int column,
                                  std::uint64_t length) {
  TGraphInput input;
  if (newResolution == resolution) return input;
  View.Zoom(resolution, newResolution, column, length);
  input.Resolution = newResolution;
  return input;
}

TGraphInput TGraphPlot::MouseDown(TMouseButton button, int x, const TGraphRequest& request) {
  const std::uint16_t resolution = TResolutionText::Read(request.ResolutionText).Resolution();
  if (button != mbLeft || resolution == 0) return {};
  dragging_ = true;
  dragX_ = x;
  dragOffset_ = View.Offset(resolution, request.Signal.Length());
  return {};
}

// While the left button is held, the signal follows the pointer: a pointer
// moved d pixels to the right shows the signal d columns further left.
TGraphInput TGraphPlot::MouseMove(TShiftState shift, int x, int y, const TGraphRequest& request) {
  pointerX_ = x;
  pointerY_ = y;
  if (dragging_ && !shift.Contains(ssLeft)) dragging_ = false;  // released outside the window
  const std::uint16_t resolution = TResolutionText::Read(request.ResolutionText).Resolution();
  TGraphInput input;
  if (dragging_ && resolution != 0) {
    const std::uint64_t length = request.Signal.Length();
    const std::uint32_t before = View.Offset(resolution, length);
    View.MoveTo(static_cast<std::int64_t>(dragOffset_) - (x - dragX_), resolution, length);
    input.Moved = View.Offset(resolution, length) != before;
  }
  return input;
}

void TGraphPlot::MouseUp(TMouseButton button) {
  if (button == mbLeft) dragging_ = false;
}

// A notch in halves the resolution, a notch out doubles it, about the plot
// column under the pointer; wheels that turn in smaller steps add up.
TGraphInput TGraphPlot::MouseWheel(int wheelDelta, int x, const TGraphRequest& request) {
  wheelRest_ += wheelDelta;
  const int notches = wheelRest_ / WHEEL_NOTCH;
  wheelRest_ -= notches * WHEEL_NOTCH;
  const std::uint16_t resolution = TResolutionText::Read(request.ResolutionText).Resolution();
  if (notches == 0 || resolution == 0) return {};
  const int column = std::clamp(x - GraphGeometry::LeftEdge(box_->Width()), 0, PlotColumnCount() - 1);
  return ZoomAbout(resolution, TGraphView::ZoomedResolution(resolution, notches), column,
                   request.Signal.Length());
}

// Left and Right move a tenth of the plot, Page Up and Page Down a page,
// Home to the start, End to the file's last page, + and - zoom about the
// centre, F fits the whole file. Keys with Ctrl or Alt are left to others.
TGraphInput TGraphPlot::KeyDown(std::uint16_t key, TShiftState shift, const TGraphRequest& request) {
  const std::uint16_t resolution = TResolutionText::Read(request.ResolutionText).Resolution();
  if (shift.Contains(ssCtrl) || shift.Contains(ssAlt) || resolution == 0) return {};
  const bool demo = request.Signal.Demo;
  const std::uint64_t length = request.Signal.Length();
  const int columns = PlotColumnCount();
  const int tenth = std::max(columns / 10, 1);
  const std::uint32_t before = View.Offset(resolution, length);
  TGraphInput input;
  switch (key) {
    case VK_LEFT:
      View.MoveBy(-tenth, resolution, length);
      break;
    case VK_RIGHT:
      View.MoveBy(tenth, resolution, length);
      break;
    case VK_PRIOR:
      View.MoveBy(-columns, resolution, length);
      break;
    case VK_NEXT:
      View.MoveBy(columns, resolution, length);
      break;
    case VK_HOME:
      View.Reset();
      break;
    case VK_END:
      if (!demo) View.MoveToEnd(resolution, columns, length);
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
      if (demo || length == 0) break;
      View.Reset();
      input.Resolution = TGraphView::FitResolution(length, columns);
      input.Moved = true;  // redrawn even when the fit changes nothing
      break;
    default:
      return {};  // not a key of the graph's
  }
  input.Taken = true;
  if (View.Offset(resolution, length) != before) input.Moved = true;
  return input;
}

String TGraphPlot::Readout() const {
  return dragging_ || pointerX_ < 0 ? String() : DrawnGraph.Readout(pointerX_, pointerY_);
}

String TDrawnGraph::Readout(int x, int y) const {
  const int column = x - Left;
  if (ColumnCount == 0 || column < 0 || column >= ColumnCount || y < Top || y > Bottom) return String();
  const std::uint64_t first = FirstSample + std::uint64_t{Resolution} * static_cast<std::uint64_t>(column);
  String text = "Samples " + std::to_string(first) + " - " + std::to_string(first + Resolution - 1);
  for (const TDrawnTrace& trace : Traces) {
    if (!trace.Shown || static_cast<std::size_t>(column) >= trace.Columns.size()) continue;
    const T_DATASET_FOR_DISPLAY& shown = trace.Columns[static_cast<std::size_t>(column)];
    text +=
        "\n" + trace.Caption + "   Min " + std::to_string(shown.Min) + "   Max " + std::to_string(shown.Max);
  }
  return text;
}
