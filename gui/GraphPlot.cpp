#include "gui/GraphPlot.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

constexpr int WHEEL_NOTCH = 120;

// The texts of the X-axis labels of the values. At the signal's start each
// has two significant digits, whatever they read; away from it as many
// digits as it takes for the seven to differ, and no more (values too close
// for any precision keep two).
std::array<String, 7> XLabelTexts(const std::array<double, 7>& values, bool atStart) {
  constexpr int START_PRECISION = 2, MOST_PRECISION = 17;
  std::array<String, 7> texts;
  for (int precision = START_PRECISION; precision <= MOST_PRECISION; ++precision) {
    for (std::size_t i = 0; i < values.size(); ++i)
      texts[i] = FloatToStrF(values[i], ffExponent, precision, 1);
    if (atStart) return texts;
    bool differ = true;
    for (std::size_t i = 1; i < texts.size(); ++i) differ = differ && texts[i] != texts[i - 1];
    if (differ) return texts;
  }
  for (std::size_t i = 0; i < values.size(); ++i)
    texts[i] = FloatToStrF(values[i], ffExponent, START_PRECISION, 1);
  return texts;
}

// The samples of a span of `count` from sample `first`: "Sample a" or
// "Samples a - b"; in a signal of `length` samples (0: endless) a span that
// runs past the last sample names the samples up to the last one and says
// how many wrapped to the start, and one that starts past it says so.
String SampleSpan(std::uint64_t first, std::uint16_t count, std::uint64_t length) {
  const std::uint64_t last = first + count - 1;
  if (length == 0 || last < length)
    return count == 1 ? "Sample " + std::to_string(first)
                      : "Samples " + std::to_string(first) + " - " + std::to_string(last);
  if (first >= length)
    return "Past the last sample " + std::to_string(length - 1) + ": " + std::to_string(count) +
           " wrapped to the start";
  const String inside = first == length - 1
                            ? "Sample " + std::to_string(first)
                            : "Samples " + std::to_string(first) + " - " + std::to_string(length - 1);
  return inside + " and " + std::to_string(last - length + 1) + " wrapped to the start";
}

// The smallest and largest of the next `count` values of a measurement,
// taken one at a time with fresh extremes: each column then holds that value
// alone, untrimmed.
template <typename Column, typename Measurer>
Column ExtremesOneByOne(Measurer& measure, std::uint32_t count) {
  Column value{}, extremes{};
  for (std::uint32_t n = 0; n < count; ++n) {
    measure.ResetMeasure();
    measure.Measure(1);
    measure.GetDisplayData(&value);
    extremes.Min = n == 0 ? value.Min : std::min(extremes.Min, value.Min);
    extremes.Max = n == 0 ? value.Max : std::max(extremes.Max, value.Max);
  }
  return extremes;
}

String Range(std::int32_t min, std::int32_t max) {
  return std::to_string(min) + " to " + std::to_string(max);
}

}  // namespace

TViewExtent TGraphPlot::Extent(const TGraphSignal& signal) const {
  return TViewExtent(signal.Length(), signal.Demo ? 1 : PlotColumnCount());
}

std::uint32_t TGraphPlot::ViewFirstSample(std::int32_t resolution, const TGraphSignal& signal) const {
  if (View.AtStart() || resolution < 1 || resolution > MAX_RESOLUTION) return 0;
  return View.FirstSample(static_cast<std::uint16_t>(resolution), Extent(signal));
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
  ForgetDrawing();
  for (TDrawnTrace& trace : DrawnGraph.Traces) trace.Shown = false;
  for (TDrawnDifference& difference : DrawnGraph.Differences) difference.Shown = false;
  DrawnGraph.Scale = Scale;
  DrawnGraph.Height = height;

  canvas->Brush()->SetColor(clGray);
  canvas->FillRect(Rect(0, 0, width, height));
  canvas->Pen()->SetColor(clBlack);
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(2);
  canvas->Rectangle(LeftEdge(width), TopEdge(height), RightEdge(width), BottomEdge(height));
  canvas->Pen()->SetWidth(1);
  canvas->MoveTo(LeftEdge(width), CentreLine(height));
  canvas->LineTo(RightEdge(width), CentreLine(height));

  // The labels of the vertical divisions, from the top: at the described
  // scale "3000" ... "-3000", each division spanning 1000.
  for (int j = 0; j < 7; ++j) {
    const String text = Scale.Label(j);
    const TSize extent = canvas->TextExtent(text);
    canvas->TextOut(YLabelX(width, extent.cx), YLabelY(height, j, extent.cy), text);
    const int y = static_cast<int>(DivisionY(height, j));
    canvas->MoveTo(LeftEdge(width), y);
    canvas->LineTo(YTickRight(width), y);
  }

  std::array<double, 7> values;
  bool atStart = true;
  for (int i = 0; i < 7; ++i) {
    // Read for every label: a text that is no integer stops the drawing here,
    // after the vertical axis, and the redraw answers with a beep.
    const std::int32_t resolution = ResolutionInteger(request.ResolutionText);
    // The labels count samples from the start of the signal.
    const std::uint32_t first = ViewFirstSample(resolution, request.Signal);
    atStart = atStart && first == 0;
    values[static_cast<std::size_t>(i)] = first + XLabelValue(resolution, width, i);
  }
  const std::array<String, 7> texts = XLabelTexts(values, atStart);
  for (int i = 0; i < 7; ++i) {
    const String& text = texts[static_cast<std::size_t>(i)];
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
    points[2 * c] = Point(x, Scale.SampleY(height, column.Min));
    points[2 * c + 1] = Point(x, Scale.SampleY(height, column.Max));
  }
  TCanvas* canvas = box_->Canvas();
  canvas->Pen()->SetColor(trace.Color);
  canvas->Polyline(points.data(), static_cast<int>(points.size()) - 1);

  TDrawnTrace& drawn = DrawnGraph.Traces[index];
  drawn.Caption = trace.Caption;
  drawn.Filter = trace.Filter;
  drawn.Delay = delay;
  drawn.Columns.assign(columns.begin() + delay, columns.end());
  drawn.Shown = true;
  readoutKept_ = false;
  DrawnGraph.FirstSample = firstSample;
  DrawnGraph.Resolution = resolution;
  DrawnGraph.ColumnCount = static_cast<int>(shown);
}

// Each difference is measured from the first sample of the view, one column
// per plot column with the resolution read per column as for the traces;
// the differences need no delay correction, having none.
void TGraphPlot::DrawDifferences(const TGraphRequest& request) {
  using namespace GraphGeometry;
  const int width = box_->Width();
  const int height = box_->Height();
  for (std::size_t index = 0; index < DIFFERENCE_COUNT; ++index) {
    const TDifferenceRequest& difference = request.Differences[index];
    TDrawnDifference& drawn = DrawnGraph.Differences[index];
    drawn.Shown = false;
    if (!difference.Show) continue;

    difference_.SetBehavior(request.Signal.Demo ? SOURCE_DEMO : SOURCE_BUFFER);
    if (!request.Signal.Demo) {
      difference_.SetSignalData(request.Signal.Count, request.Signal.Data);
      difference_.SetDifferenceSummary(request.Signal.DifferenceSummary);
    }
    difference_.SetDifference(static_cast<std::uint16_t>(index));
    std::uint32_t firstSample = 0;
    if (!View.AtStart()) firstSample = ViewFirstSample(ResolutionOf(request.ResolutionText), request.Signal);
    difference_.Seek(firstSample);
    differenceColumns_.clear();
    const double lastColumn = LastColumn(width, 0);
    std::uint16_t resolution = 1;
    for (int i = 0; i <= lastColumn; ++i) {
      resolution = ResolutionOf(request.ResolutionText);
      T_DIFFERENCE_FOR_DISPLAY column;
      difference_.Measure(resolution);
      difference_.GetDisplayData(&column);
      differenceColumns_.push_back(column);
    }

    std::vector<TPoint> points(2 * differenceColumns_.size());
    for (std::size_t c = 0; c < differenceColumns_.size(); ++c) {
      const int x = ColumnX(width, static_cast<int>(c));
      points[2 * c] = Point(x, Scale.SampleY(height, differenceColumns_[c].Min));
      points[2 * c + 1] = Point(x, Scale.SampleY(height, differenceColumns_[c].Max));
    }
    TCanvas* canvas = box_->Canvas();
    canvas->Pen()->SetColor(DIFFERENCE_COLORS[index]);
    canvas->Polyline(points.data(), static_cast<int>(points.size()) - 1);

    drawn.Caption = difference.Caption;
    drawn.Columns.assign(differenceColumns_.begin(), differenceColumns_.end());
    drawn.Shown = true;
    readoutKept_ = false;
    DrawnGraph.FirstSample = firstSample;
    DrawnGraph.Resolution = resolution;
    DrawnGraph.ColumnCount = static_cast<int>(differenceColumns_.size());
  }
}

bool TGraphPlot::SelectionOn(const TGraphSignal& signal) const {
  return Selection.Active && Selection.Signal.Demo == signal.Demo && Selection.Signal.Data == signal.Data &&
         Selection.Signal.Count == signal.Count;
}

std::uint64_t TGraphPlot::ColumnSampleAt(int x) const {
  const int column = std::clamp(x - DrawnGraph.Left, 0, std::max(DrawnGraph.ColumnCount - 1, 0));
  return DrawnGraph.FirstSample + std::uint64_t{DrawnGraph.Resolution} * static_cast<std::uint64_t>(column);
}

// A lighter band over the plot's background from the first selected column
// to the last that the plot shows; the traces are drawn over it.
void TGraphPlot::DrawSelection(const TGraphRequest& request) {
  using namespace GraphGeometry;
  if (!SelectionOn(request.Signal)) return;
  const std::uint16_t resolution = ResolutionOf(request.ResolutionText);
  const std::uint64_t first = View.AtStart() ? 0 : ViewFirstSample(resolution, request.Signal);
  const auto columns = static_cast<std::uint64_t>(PlotColumnCount());
  if (Selection.Last <= first) return;
  const std::uint64_t firstColumn = Selection.First <= first ? 0 : (Selection.First - first) / resolution;
  const std::uint64_t lastColumn = std::min((Selection.Last - 1 - first) / resolution, columns - 1);
  if (firstColumn >= columns) return;
  const int width = box_->Width();
  const int height = box_->Height();
  TCanvas* canvas = box_->Canvas();
  canvas->Brush()->SetColor(clSilver);
  canvas->FillRect(Rect(ColumnX(width, static_cast<int>(firstColumn)), TopEdge(height) + 1,
                        ColumnX(width, static_cast<int>(lastColumn)) + 1, BottomEdge(height)));
  canvas->Brush()->SetColor(clGray);  // as the frame left it
}

TGraphInput TGraphPlot::ZoomAbout(std::uint16_t resolution, std::uint16_t newResolution, int column,
                                  const TViewExtent& extent) {
  TGraphInput input;
  if (newResolution == resolution) return input;
  View.Zoom(resolution, newResolution, column, extent);
  input.Resolution = newResolution;
  return input;
}

TGraphInput TGraphPlot::MouseDown(TMouseButton button, TShiftState shift, int x, int y,
                                  const TGraphRequest& request) {
  if (button == mbLeft && shift.Contains(ssShift)) {
    // The scale follows the pointer up and down.
    scaleDragging_ = true;
    pointerX_ = x;
    pointerY_ = dragY_ = y;
    dragCentre_ = Scale.Centre();
    return {};
  }
  const std::uint16_t resolution = TResolutionText::Read(request.ResolutionText).Resolution();
  if (button == mbRight && DrawnGraph.ColumnCount > 0) {
    selecting_ = true;
    selectionMoved_ = false;
    selectionAnchor_ = ColumnSampleAt(x);
    return {};
  }
  if (button != mbLeft || resolution == 0) return {};
  dragging_ = true;
  pointerX_ = dragX_ = x;
  pointerY_ = y;
  dragOffset_ = View.Offset(resolution, Extent(request.Signal));
  dragResolution_ = resolution;
  return {};
}

// While the left button is held, the signal follows the pointer: a pointer
// moved d pixels to the right shows the signal d columns further left. The
// drag counts columns of one resolution: when the resolution changed while
// the button is held (a key, the wheel, the box), it goes on from where the
// pointer was, one column per pixel of the new resolution.
TGraphInput TGraphPlot::MouseMove(TShiftState shift, int x, int y, const TGraphRequest& request) {
  const int previousX = pointerX_;
  pointerX_ = x;
  pointerY_ = y;
  if (!shift.Contains(ssLeft)) {  // released outside the window
    dragging_ = false;
    scaleDragging_ = false;
  }
  if (scaleDragging_) return ScaleChanged(Scale.MoveFrom(dragCentre_, y - dragY_, box_->Height()));
  if (selecting_ && !shift.Contains(ssRight)) selecting_ = false;
  const std::uint16_t resolution = TResolutionText::Read(request.ResolutionText).Resolution();
  TGraphInput input;
  if (selecting_) {
    // Whole columns from the one the drag began in to the one under the
    // pointer, within the signal.
    const std::uint64_t sample = ColumnSampleAt(x);
    if (sample == selectionAnchor_ && !selectionMoved_) return input;
    selectionMoved_ = true;
    Selection.Active = true;
    Selection.First = std::min(sample, selectionAnchor_);
    Selection.Last =
        std::min(std::max(sample, selectionAnchor_) + DrawnGraph.Resolution, DrawnGraph.Signal.Length());
    Selection.Signal = DrawnGraph.Signal;
    input.Moved = true;
    return input;
  }
  if (dragging_ && resolution != 0) {
    const TViewExtent extent = Extent(request.Signal);
    const std::uint32_t before = View.Offset(resolution, extent);
    if (resolution != dragResolution_) {
      dragX_ = previousX;
      dragOffset_ = before;
      dragResolution_ = resolution;
    }
    View.MoveTo(static_cast<std::int64_t>(dragOffset_) - (x - dragX_), resolution, extent);
    input.Moved = View.Offset(resolution, extent) != before;
  }
  return input;
}

TGraphInput TGraphPlot::MouseUp(TMouseButton button) {
  TGraphInput input;
  if (button == mbLeft) {
    dragging_ = false;
    scaleDragging_ = false;
  }
  if (button == mbRight && selecting_) {
    selecting_ = false;
    // A right click without a drag removes the selection.
    if (!selectionMoved_ && Selection.Active) {
      Selection.Active = false;
      input.Moved = true;
    }
  }
  return input;
}

// A notch in takes the resolution a rung down the zoom ladder, a notch out a rung
// up, about the plot column under the pointer; wheels that turn in smaller steps add up.
// With Ctrl a notch halves or doubles the vertical scale's range instead,
// about the value under the pointer.
TGraphInput TGraphPlot::MouseWheel(TShiftState shift, int wheelDelta, int x, int y,
                                   const TGraphRequest& request) {
  if (shift.Contains(ssCtrl)) {
    scaleWheelRest_ += wheelDelta;
    const int notches = scaleWheelRest_ / WHEEL_NOTCH;
    scaleWheelRest_ -= notches * WHEEL_NOTCH;
    if (notches == 0) return {};
    return ScaleChanged(Scale.ZoomAbout(notches, Scale.ValueAt(box_->Height(), y)));
  }
  wheelRest_ += wheelDelta;
  const int notches = wheelRest_ / WHEEL_NOTCH;
  wheelRest_ -= notches * WHEEL_NOTCH;
  const std::uint16_t resolution = TResolutionText::Read(request.ResolutionText).Resolution();
  if (notches == 0 || resolution == 0) return {};
  const int column = std::clamp(x - GraphGeometry::LeftEdge(box_->Width()), 0, PlotColumnCount() - 1);
  return ZoomAbout(resolution, TGraphView::ZoomedResolution(resolution, notches), column,
                   Extent(request.Signal));
}

// Left and Right move a tenth of the plot, Page Up and Page Down a page,
// Home to the start, End to the file's last page, + and - zoom about the
// centre, F fits the whole file, Escape removes the selection. With Shift,
// Up and Down halve and double the vertical scale, F fits it and Home
// returns it to the described one. Keys with Ctrl or Alt are left to others.
TGraphInput TGraphPlot::KeyDown(std::uint16_t key, TShiftState shift, const TGraphRequest& request) {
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
  const std::uint16_t resolution = TResolutionText::Read(request.ResolutionText).Resolution();
  if (shift.Contains(ssCtrl) || shift.Contains(ssAlt) || resolution == 0) return {};
  const bool demo = request.Signal.Demo;
  const TViewExtent length = Extent(request.Signal);
  const int columns = PlotColumnCount();
  const int tenth = std::max(columns / 10, 1);
  const std::uint32_t before = View.Offset(resolution, length);
  TGraphInput input;
  switch (key) {
    case VK_ESCAPE:
      if (!Selection.Active) return {};
      Selection.Active = false;
      input.Moved = true;
      break;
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
      if (!demo) View.MoveToEnd(resolution, length);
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
      View.Reset();
      input.Resolution = TGraphView::FitResolution(length.Length, columns);
      input.Moved = true;  // redrawn even when the fit changes nothing
      break;
    default:
      return {};  // not a key of the graph's
  }
  input.Taken = true;
  if (View.Offset(resolution, length) != before) input.Moved = true;
  return input;
}

T_DATASET_FOR_DISPLAY TGraphPlot::MeasureSamples(const TGraphSignal& signal, std::uint16_t filter,
                                                 std::uint64_t first, std::uint16_t count) {
  readoutMeasure_.SetBehavior(signal.Demo ? SOURCE_DEMO : SOURCE_BUFFER);
  if (!signal.Demo) readoutMeasure_.SetSignalData(signal.Count, signal.Data);
  readoutMeasure_.SetFilter(filter);
  // Seek takes a 32-bit sample. Both signals repeat (the demo's table, a
  // file from its start), so a later sample is brought back by whole periods
  // to one of the same phase that still lies far past the longest filter's
  // history: the source, the filter's inputs and so the samples are the same.
  constexpr std::uint64_t FAR = std::uint64_t{1} << 31;
  const std::uint64_t period = signal.Demo ? DEMO_WAVE_LENGTH : static_cast<std::uint64_t>(signal.Count);
  if (first > std::numeric_limits<std::uint32_t>::max()) first -= (first - FAR) / period * period;
  readoutMeasure_.Seek(static_cast<std::uint32_t>(first));
  const T_DATASET_FOR_DISPLAY extremes = ExtremesOneByOne<T_DATASET_FOR_DISPLAY>(readoutMeasure_, count);
  readoutMeasure_.Stop();
  return extremes;
}

T_DIFFERENCE_FOR_DISPLAY TGraphPlot::MeasureDifferences(const TGraphSignal& signal, std::uint16_t difference,
                                                        std::uint64_t first, std::uint16_t count) {
  difference_.SetBehavior(signal.Demo ? SOURCE_DEMO : SOURCE_BUFFER);
  if (!signal.Demo) difference_.SetSignalData(signal.Count, signal.Data);
  difference_.SetDifference(difference);
  difference_.Seek(first);
  return ExtremesOneByOne<T_DIFFERENCE_FOR_DISPLAY>(difference_, count);
}

namespace {

// The value under the pointer while the scale is moved, as the readout's
// second line.
String WithValue(const String& text, const TDrawnGraph& drawn, int y) {
  if (drawn.Scale.AtDefault()) return text;
  const std::size_t firstLine = std::min(text.find('\n'), text.size());
  return text.substr(0, firstLine) + "\nValue " + std::to_string(drawn.Scale.ValueAt(drawn.Height, y)) +
         text.substr(firstLine);
}

}  // namespace

String TGraphPlot::Readout(const TGraphSignal& signal) {
  const TDrawnGraph& drawn = DrawnGraph;
  const int column = pointerX_ - drawn.Left;
  if (dragging_ || scaleDragging_ || pointerX_ < 0 || drawn.ColumnCount == 0 || column < 0 ||
      column >= drawn.ColumnCount || pointerY_ < drawn.Top || pointerY_ > drawn.Bottom ||
      signal != drawn.Signal)
    return String();
  if (readoutKept_ && readoutColumn_ == column) return WithValue(readoutText_, drawn, pointerY_);

  const std::uint16_t r = drawn.Resolution;
  const std::uint64_t length = signal.Demo ? 0 : signal.Length();  // the demo has no end
  const std::uint64_t first = drawn.FirstSample + std::uint64_t{r} * static_cast<std::uint64_t>(column);
  String text = SampleSpan(first, r, length);
  for (const TDrawnTrace& trace : drawn.Traces) {
    if (!trace.Shown || static_cast<std::size_t>(column) >= trace.Columns.size()) continue;
    // A corrected trace shows in this column the samples `Delay` columns on.
    const std::uint64_t traceFirst = first + std::uint64_t{r} * trace.Delay;
    const T_DATASET_FOR_DISPLAY samples = MeasureSamples(signal, trace.Filter, traceFirst, r);
    const T_DATASET_FOR_DISPLAY& shown = trace.Columns[static_cast<std::size_t>(column)];
    text +=
        "\n" + trace.Caption + "   " +
        (r == 1 ? "sample " + std::to_string(samples.Max) : "samples " + Range(samples.Min, samples.Max)) +
        "   drawn " + Range(shown.Min, shown.Max);
    if (trace.Delay > 0) text += "   (" + SampleSpan(traceFirst, r, length) + ")";
  }
  for (std::size_t index = 0; index < DIFFERENCE_COUNT; ++index) {
    const TDrawnDifference& difference = drawn.Differences[index];
    if (!difference.Shown || static_cast<std::size_t>(column) >= difference.Columns.size()) continue;
    const T_DIFFERENCE_FOR_DISPLAY values =
        MeasureDifferences(signal, static_cast<std::uint16_t>(index), first, r);
    const T_DIFFERENCE_FOR_DISPLAY& shown = difference.Columns[static_cast<std::size_t>(column)];
    text += "\n" + difference.Caption + "   " +
            (r == 1 ? "difference " + std::to_string(values.Max)
                    : "differences " + Range(values.Min, values.Max)) +
            "   drawn " + Range(shown.Min, shown.Max);
  }
  readoutKept_ = true;
  readoutColumn_ = column;
  readoutText_ = text;
  return WithValue(text, drawn, pointerY_);
}

TGraphInput TGraphPlot::ScaleChanged(bool changed) {
  TGraphInput input;
  input.Taken = true;
  input.Moved = changed;
  return input;
}

TGraphInput TGraphPlot::FitScale() {
  std::int64_t min = std::numeric_limits<std::int64_t>::max();
  std::int64_t max = std::numeric_limits<std::int64_t>::min();
  if (!DrawnGraph.Extremes(min, max)) return ScaleChanged(false);
  return ScaleChanged(Scale.Fit(min, max));
}

TGraphInput TGraphPlot::ResetScale() {
  const bool changed = !Scale.AtDefault();
  Scale.Reset();
  return ScaleChanged(changed);
}

bool TDrawnGraph::Extremes(std::int64_t& min, std::int64_t& max) const {
  bool any = false;
  auto widen = [&](const auto& trace) {
    if (!trace.Shown) return;
    for (const auto& column : trace.Columns) {
      min = std::min<std::int64_t>(min, column.Min);
      max = std::max<std::int64_t>(max, column.Max);
      any = true;
    }
  };
  for (const TDrawnTrace& trace : Traces) widen(trace);
  for (const TDrawnDifference& difference : Differences) widen(difference);
  return any;
}
