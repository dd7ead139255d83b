// The drawing of the main window: the empty graph with its frame and axes,
// and the traces over it. Both run only inside the redraw (TimerTimer).

#include <cstdint>
#include <vector>

#include "gui/GraphGeometry.h"
#include "gui/MainWindow.h"

const float GRAPH_MARGIN = 0.1f;

namespace {

// The labels of the vertical divisions, from the top: each division spans
// 1000 in sample value.
const char* const Y_AXIS_LABELS[7] = {"3000", "2000", "1000", "0", "-1000", "-2000", "-3000"};

// The margin as the formulas use it: the single-precision value, widened.
double Margin() { return static_cast<double>(GRAPH_MARGIN); }

int Trunc(double value) { return static_cast<int>(value); }

// Horizontal-axis tick: from trunc(H * (1 - m) - 5) down to the bottom edge.
// Truncated on its own: for a small H the value is negative, and truncation
// toward zero puts it below the bottom edge minus 5.
int XTickTop(int height) { return Trunc(height * (1.0 - Margin()) - 5); }
// Vertical-axis tick: from the left edge to trunc(W * m + 5).
int YTickRight(int width) { return Trunc(width * Margin() + 5); }

// The resolution of one trace column, in samples: the resolution text as an
// integer. Measure takes a 16-bit count and never ends for 0, so a value
// outside 1..65535 fails the same way a text that is no integer does.
std::uint16_t TraceResolution(const String& text) {
  const int resolution = StrToInt(text);
  if (resolution < 1 || resolution > 65535)
    throw EConvertError("'" + text + "' is not a resolution from 1 to 65535 samples per pixel");
  return static_cast<std::uint16_t>(resolution);
}

}  // namespace

namespace GraphGeometry {

int LeftEdge(int width) { return Trunc(width * Margin()); }
int TopEdge(int height) { return Trunc(height * Margin()); }
int RightEdge(int width) { return Trunc(width * (1.0 - Margin())); }
int BottomEdge(int height) { return Trunc(height * (1.0 - Margin())); }
int CentreLine(int height) { return Trunc(height * 0.5); }

double DivisionX(int width, int i) { return width * (1.0 - 2.0 * Margin()) / 6.0 * i + width * Margin(); }
double DivisionY(int height, int j) { return height * (1.0 - 2.0 * Margin()) / 6.0 * j + height * Margin(); }

double LastColumn(int width, int delay) { return width * (1.0 - 2.0 * Margin()) + delay; }
int ColumnX(int width, int column) { return Trunc(width * Margin() + column); }
int SampleY(int height, int value) {
  const std::int64_t product = static_cast<std::int64_t>(value) * height;
  return Trunc(height * 0.5 - static_cast<double>(product) * 0.4 / 3000.0);
}

int YLabelX(int width, int cx) { return Trunc(width * Margin() - cx - 5); }
int YLabelY(int height, int j, int cy) { return Trunc(DivisionY(height, j) - cy / 2); }
int XLabelX(int width, int i, int cx) { return Trunc(DivisionX(width, i) - cx / 2); }
int XLabelY(int height, int cy) { return Trunc(height * (1.0 - Margin()) + cy + 5); }

double XLabelValue(std::int32_t resolution, int width, int i) {
  const std::int64_t product = static_cast<std::int64_t>(resolution) * width;
  return static_cast<double>(product) * (1.0 - 2.0 * Margin()) / 6.0 * i;
}

}  // namespace GraphGeometry

// Repaints the whole paint box: background, frame, zero line and both axes.
// Leaves a gray brush and a black, solid pen of width 1 for the traces.
void TFormMainWindow::DrawGraphFrame() {
  using namespace GraphGeometry;
  TCanvas* canvas = ImageGraph->Canvas();
  const int width = ImageGraph->Width();
  const int height = ImageGraph->Height();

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
    const int y = Trunc(DivisionY(height, j));
    canvas->MoveTo(LeftEdge(width), y);
    canvas->LineTo(YTickRight(width), y);
  }

  for (int i = 0; i < 7; ++i) {
    // Read for every label: a text that is no integer stops the drawing here,
    // after the vertical axis, and the redraw answers with a beep.
    const int resolution = StrToInt(EditTimeResolution->Text());
    // The labels count samples from the start of the signal.
    const double value = ViewFirstSample(resolution) + XLabelValue(resolution, width, i);
    const String text = FloatToStrF(value, ffExponent, 2, 1);
    const TSize extent = canvas->TextExtent(text);
    canvas->TextOut(XLabelX(width, i, extent.cx), XLabelY(height, extent.cy), text);
    const int x = Trunc(DivisionX(width, i));
    canvas->MoveTo(x, XTickTop(height));
    canvas->LineTo(x, BottomEdge(height));
  }
}

// Draws the trace of every frame whose "Show" box is ticked, in the order
// none, Type A, Type B, each measured from the first sample of the view (the
// signal's first sample until the user moves it) through its own filter, one
// column per pixel column of the plot. The shown columns are kept for the
// readout under the pointer.
void TFormMainWindow::DrawWaves() {
  using namespace GraphGeometry;
  const bool demo = MenuItemModeDemo->Checked();
  if (!SignalData && !demo) {  // file mode with no file: nothing to measure
    UpdateReadout();
    return;
  }

  TCanvas* canvas = ImageGraph->Canvas();
  const int width = ImageGraph->Width();
  const int height = ImageGraph->Height();
  DrawnGraph.Left = LeftEdge(width);
  DrawnGraph.Top = TopEdge(height);
  DrawnGraph.Bottom = BottomEdge(height);
  DrawnGraph.ColumnCount = 0;

  TFrameFilterSetting* const frames[] = {FrameFilterSettingNone, FrameFilterSettingTypeA,
                                         FrameFilterSettingTypeB};
  for (std::size_t index = 0; index < 3; ++index) {
    TFrameFilterSetting* frame = frames[index];
    DrawnGraph.Traces[index].Shown = false;
    if (!frame->CheckBoxShowWave->Checked()) continue;

    MeasureSignal->SetBehavior(demo ? SOURCE_DEMO : SOURCE_BUFFER);
    MeasureSignal->SetFilter(static_cast<std::uint16_t>(frame->Tag()));
    // With the correction, d more columns are measured and the first d
    // dropped, so the trace moves left by d columns.
    const std::uint16_t delay = frame->CheckBoxCorrectDelay->Checked() ? MeasureSignal->GetDelay() : 0;

    DisplayDataList.clear();  // keeps its storage: a grown list allocates nothing
    // A view moved into the signal starts the measurement there, as if its
    // samples had gone through source and filter; at the start nothing moves.
    std::uint32_t firstSample = 0;
    if (!View.AtStart()) firstSample = ViewFirstSample(TraceResolution(EditTimeResolution->Text()));
    if (firstSample > 0) MeasureSignal->Seek(firstSample);
    const double lastColumn = LastColumn(width, delay);
    std::uint16_t resolution = 1;
    for (int i = 0; i <= lastColumn; ++i) {
      resolution = TraceResolution(EditTimeResolution->Text());
      MeasureSignal->Measure(resolution);
      MeasureSignal->GetDisplayData(&DisplayData);
      DisplayDataList.push_back(DisplayData);
    }
    MeasureSignal->Stop();

    // Two points per column: its Min, then its Max; the segment from one
    // column's Max to the next column's Min joins them.
    const std::size_t shown = DisplayDataList.size() - delay;
    std::vector<TPoint> points(2 * shown);
    for (std::size_t c = 0; c < shown; ++c) {
      const T_DATASET_FOR_DISPLAY& column = DisplayDataList[delay + c];
      const int x = ColumnX(width, static_cast<int>(c));
      points[2 * c] = Point(x, SampleY(height, column.Min));
      points[2 * c + 1] = Point(x, SampleY(height, column.Max));
    }
    canvas->Pen()->SetColor(frame->PanelColor->Color());
    canvas->Polyline(points.data(), static_cast<int>(points.size()) - 1);

    TDrawnTrace& drawn = DrawnGraph.Traces[index];
    drawn.Caption = frame->GroupBoxFilterType->Caption();
    drawn.Columns.assign(DisplayDataList.begin() + delay, DisplayDataList.end());
    drawn.Shown = true;
    DrawnGraph.FirstSample = firstSample;
    DrawnGraph.Resolution = resolution;
    DrawnGraph.ColumnCount = static_cast<int>(shown);
  }
  UpdateReadout();
}
