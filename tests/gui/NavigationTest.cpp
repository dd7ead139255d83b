// Looking around in a long signal through the real window: the picture at a
// view offset against a model measured from the signal's start, the labels,
// dragging, the wheel, the keys, fitting and the readout.
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <random>
#include <string>

#include "GraphInput.h"
#include "WindowFixture.h"
#include "gui/GraphGeometry.h"
#include "gui/GraphView.h"
#include "tests/support/DifferenceReference.h"
#include "tests/support/MeasureState.h"
#include "tests/support/TestFolder.h"

namespace {

// The arithmetic of the view on its own.
TEST(GraphView, OffsetsStayWithinTheSignal) {
  const std::uint64_t demo = TGraphView::DEMO_VIEW_LENGTH;
  const struct {
    const char* name;
    std::int64_t moveTo;
    std::uint16_t resolution;
    TViewExtent extent;
    std::uint32_t offset;
  } cases[] = {
      {"inside a file", 7, 10, {100000, 322}, 7},
      {"before the start", -5, 10, {100000, 322}, 0},
      {"past a file: its last page", 50000, 10, {100000, 322}, 10000 - 322},
      {"past a file with a partial last column", 50000, 10, {100001, 322}, 10001 - 322},
      {"a file that fits in the plot", 3, 10, {3000, 322}, 0},
      {"a file of one partial column", 3, 10, {5, 322}, 0},
      {"no signal", 3, 10, {0, 322}, 0},
      {"one column a page: the last column", 500, 10, 1000, 99},
      {"the demo's last column at r = 1", demo, 1, demo, 4294967295u},
      {"the demo's last column at r = 65535", demo, 65535, demo, 65537},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGraphView view;
    view.MoveTo(c.moveTo, c.resolution, c.extent);
    EXPECT_EQ(view.Offset(c.resolution, c.extent), c.offset);
    const std::uint64_t first = view.FirstSample(c.resolution, c.extent);
    EXPECT_LT(first, std::max<std::uint64_t>(c.extent.Length, 1));
    if (c.offset != TGraphView::LastOffset(c.resolution, c.extent)) continue;
    // On the last page past the start, the page's last column holds the
    // last sample; moving on from there changes nothing.
    const std::uint64_t pageEnd =
        first + std::uint64_t{c.resolution} * static_cast<unsigned>(c.extent.Columns);
    if (c.offset > 0) {
      EXPECT_GE(pageEnd, c.extent.Length);
      EXPECT_LT(pageEnd - c.resolution, c.extent.Length);
    }
    view.MoveBy(1, c.resolution, c.extent);
    EXPECT_EQ(view.Offset(c.resolution, c.extent), c.offset);
  }
  // A new resolution starts the view at the column holding its sample.
  TGraphView view;
  view.MoveTo(25, 4, 1000);  // sample 100
  EXPECT_EQ(view.Offset(3, 1000), 33u);
  EXPECT_EQ(view.Offset(1000, 1000), 0u);
  EXPECT_EQ(view.Offset(4, 1000), 25u) << "and back again";
  // ... but not past the last page at that resolution.
  view.MoveTo(9600, 10, {100000, 322});  // sample 96000
  EXPECT_EQ(view.Offset(20, {100000, 322}), 5000u - 322u);
}

TEST(GraphView, EndZoomAndFit) {
  TGraphView view;
  view.MoveToEnd(10, {100000, 322});
  EXPECT_EQ(view.Offset(10, {100000, 322}), 10000u - 322u);
  view.MoveToEnd(10, {3000, 322});
  EXPECT_EQ(view.Offset(10, {3000, 322}), 0u) << "a file that fits starts at its start";
  view.MoveToEnd(10, {100001, 322});
  EXPECT_EQ(view.Offset(10, {100001, 322}), 10001u - 322u) << "a partial last column counts";
  EXPECT_EQ(TGraphView::LastOffset(10, {100001, 322}), 10001u - 322u) << "where End stops";

  // The sample starting column 50, (100 + 50) * 8 = 1200, stays there.
  view.MoveTo(100, 8, 1000000);
  view.Zoom(8, 4, 50, 1000000);
  EXPECT_EQ(view.Offset(4, 1000000), 250u);
  view.Zoom(4, 16, 50, 1000000);
  EXPECT_EQ(view.Offset(16, 1000000), 25u);
  view.Zoom(16, 65535, 50, 1000000);
  EXPECT_EQ(view.Offset(65535, 1000000), 0u) << "as far as whole columns allow";
  // A zoom out on the last page stays on the last page of the new resolution.
  view.MoveToEnd(10, {100000, 322});
  view.Zoom(10, 16, 160, {100000, 322});
  EXPECT_EQ(view.Offset(16, {100000, 322}), 6250u - 322u);

  const struct {
    std::uint64_t length;
    int columns;
    std::uint16_t resolution;
  } fits[] = {{100000, 322, 311}, {322, 322, 1}, {323, 322, 2},
              {1, 322, 1},        {0, 322, 1},   {100000000, 322, 65535}};
  for (const auto& f : fits) {
    SCOPED_TRACE("fit " + std::to_string(f.length));
    EXPECT_EQ(TGraphView::FitResolution(f.length, f.columns), f.resolution);
  }
}

// The wheel and the keys step along 1, 2, 4, ... 32768, 65535 and back, and a
// typed resolution joins the ladder at the next rung in the step's direction.
TEST(GraphView, ZoomStepsKeepTheirLadder) {
  std::vector<std::uint16_t> ladder;
  for (std::uint32_t rung = 1; rung <= 32768; rung *= 2) ladder.push_back(static_cast<std::uint16_t>(rung));
  ladder.push_back(65535);
  for (std::size_t i = 0; i < ladder.size(); ++i) {
    SCOPED_TRACE("rung " + std::to_string(ladder[i]));
    EXPECT_EQ(TGraphView::ZoomedResolution(ladder[i], 1), ladder[i == 0 ? 0 : i - 1]);
    EXPECT_EQ(TGraphView::ZoomedResolution(ladder[i], -1), ladder[std::min(i + 1, ladder.size() - 1)]);
  }
  EXPECT_EQ(TGraphView::ZoomedResolution(65535, 16), 1) << "all the way in";
  EXPECT_EQ(TGraphView::ZoomedResolution(1, -16), 65535) << "and out again";
  const struct {
    std::uint16_t resolution;
    int notches;
    std::uint16_t zoomed;
  } typed[] = {{5, 1, 4}, {5, -1, 8},         {100, 1, 64},      {100, -1, 128}, {3, -2, 8},
               {8, 2, 2}, {40000, -1, 65535}, {40000, 1, 32768}, {1, 1, 1},      {65535, -1, 65535}};
  for (const auto& t : typed) {
    SCOPED_TRACE(std::to_string(t.resolution) + " by " + std::to_string(t.notches));
    EXPECT_EQ(TGraphView::ZoomedResolution(t.resolution, t.notches), t.zoomed);
  }
}

// The columns of a trace as the described measurement gives them when it
// starts at sample `first`: the samples before it taken one by one, then the
// extremes cleared.
std::vector<T_DATASET_FOR_DISPLAY> ModelColumns(bool demo, const TSampleArray& data, int count, int tag,
                                                bool correct, std::uint16_t resolution, std::uint32_t first,
                                                int width) {
  CMeasureSignal model;
  model.SetBehavior(demo ? 1 : 0);
  if (!demo) model.SetSignalData(count, data.get());
  model.SetFilter(static_cast<std::uint16_t>(tag));
  const std::uint16_t delay = correct ? model.GetDelay() : 0;
  for (std::uint32_t i = 0; i < first; ++i) model.Measure(1);
  model.ResetMeasure();
  std::vector<T_DATASET_FOR_DISPLAY> columns;
  for (int i = 0; i <= GraphGeometry::LastColumn(width, delay); ++i) {
    T_DATASET_FOR_DISPLAY column;
    model.Measure(resolution);
    model.GetDisplayData(&column);
    columns.push_back(column);
  }
  columns.erase(columns.begin(), columns.begin() + delay);
  return columns;
}

std::vector<TPoint> Points(const std::vector<T_DATASET_FOR_DISPLAY>& columns, int width, int height) {
  std::vector<TPoint> points;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const int x = GraphGeometry::ColumnX(width, static_cast<int>(c));
    points.push_back(Point(x, GraphGeometry::SampleY(height, columns[c].Min)));
    points.push_back(Point(x, GraphGeometry::SampleY(height, columns[c].Max)));
  }
  return points;
}

class NavigationTest : public ShownWindowFixture {
 protected:
  void ShowOnly(int tag, bool correct) {
    for (int t = 0; t < 3; ++t) {
      Frame(t)->CheckBoxShowWave->SetChecked(t == tag);
      Frame(t)->CheckBoxCorrectDelay->SetChecked(correct);
    }
  }

  void SetDemo(bool demo) {
    if (Form->MenuItemModeDemo->Checked() != demo) ChooseMenuItem(Form->MenuItemModeDemo);
  }

  // A file of `count` random samples within the scale, written and loaded
  // in file mode.
  String WriteFile(int count, const char* name = "signal.csv") {
    std::string lines;
    std::mt19937 random(static_cast<unsigned>(count));
    for (int i = 0; i < count; ++i) lines += std::to_string(static_cast<int>(random() % 6001) - 3000) + "\n";
    return Folder.Write(name, lines);
  }
  void LoadFile(int count) {
    SetDemo(false);
    Form->LoadSignalFile(WriteFile(count));
    ASSERT_EQ(Form->SignalDataCount, count);
  }

  // The view's extent in the window at its design size: 2^32 samples in
  // demo mode, the loaded samples in pages of 322 columns in file mode.
  TViewExtent Extent() const {
    if (Form->MenuItemModeDemo->Checked()) return TGraphView::DEMO_VIEW_LENGTH;
    return TViewExtent(static_cast<std::uint64_t>(Form->SignalDataCount), 322);
  }
  std::uint32_t Offset() const {
    return Form->GraphPlot.View.Offset(static_cast<std::uint16_t>(StrToInt(Form->EditTimeResolution->Text())),
                                       Extent());
  }
  void SetResolution(int r) { Form->EditTimeResolution->SetText(std::to_string(r)); }

  std::vector<TPoint> Model(int tag, bool correct, std::uint32_t first) const {
    return Points(
        ModelColumns(Form->MenuItemModeDemo->Checked(), Form->SignalData, Form->SignalDataCount, tag, correct,
                     static_cast<std::uint16_t>(StrToInt(Form->EditTimeResolution->Text())), first, 402),
        402, 378);
  }

  std::vector<TCanvasOperation> Traces() const { return OperationsOf(TCanvasOperation::Polyline); }

  QWidget* GraphWidget() const { return vcl::WidgetOf(*Form->ImageGraph); }

  TestFolder Folder;
};

// At offset k the trace is the measurement started at sample k * r: demo and
// file (where the columns run past the file's end and it repeats), each
// filter, with and without the correction of its delay.
TEST_F(NavigationTest, TraceAtAnOffsetIsTheMeasurementStartedThere) {
  const struct {
    const char* name;
    bool demo;
    int resolution;
    std::int64_t offset;
  } views[] = {
      {"demo, r = 7, k = 12347", true, 7, 12347},
      {"demo, r = 1, k = 13 (inside a period)", true, 1, 13},
      {"file, r = 3, k = 1345: the last page, its last column runs past the end into the file's start", false,
       3, 1345},
      {"file, r = 1, k = 4678: the last page, its last column the last sample", false, 1, 4678},
  };
  for (const auto& v : views) {
    SCOPED_TRACE(v.name);
    if (v.demo)
      SetDemo(true);
    else if (!Form->SignalData)
      LoadFile(5000);
    SetDemo(v.demo);
    SetResolution(v.resolution);
    Form->GraphPlot.View.MoveTo(v.offset, static_cast<std::uint16_t>(v.resolution), Extent());
    ASSERT_EQ(Offset(), v.offset);
    for (int tag = 0; tag < 3; ++tag) {
      for (bool correct : {false, true}) {
        SCOPED_TRACE("filter " + std::to_string(tag) + (correct ? ", corrected" : ""));
        ShowOnly(tag, correct);
        Redraw();
        ASSERT_EQ(Traces().size(), 1u);
        EXPECT_EQ(Traces()[0].points,
                  Model(tag, correct, static_cast<std::uint32_t>(v.offset * v.resolution)));
      }
    }
  }
}

// At the start the picture is today's; moving away and back gives it again,
// and so does a resolution at which the view's sample lies in column 0.
TEST_F(NavigationTest, AtTheStartThePictureIsUnchanged) {
  Frame(0)->CheckBoxShowWave->SetChecked(true);
  Frame(1)->CheckBoxShowWave->SetChecked(true);
  Frame(1)->CheckBoxCorrectDelay->SetChecked(true);
  SetResolution(4);
  Redraw();
  const std::vector<TCanvasOperation> before = Operations;
  ASSERT_EQ(Traces().size(), 2u);
  EXPECT_EQ(Traces()[0].points, Model(0, false, 0));
  EXPECT_EQ(Traces()[1].points, Model(1, true, 0));

  QWidget* graph = GraphWidget();
  GraphInput::Key(graph, Qt::Key_PageDown);
  Redraw();
  EXPECT_NE(Traces()[0].points, before[before.size() - 2].points);
  GraphInput::Key(graph, Qt::Key_Home);
  Redraw();
  ASSERT_EQ(Operations.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(Operations[i].points, before[i].points) << "operation " << i;
    EXPECT_EQ(Operations[i].text, before[i].text) << "operation " << i;
  }

  Form->GraphPlot.View.MoveTo(3, 4, Extent());  // sample 12
  SetResolution(13);
  Redraw();
  EXPECT_EQ(Offset(), 0u);
  EXPECT_EQ(Traces()[0].points, Model(0, false, 0));
}

// The X-axis labels count samples from the start of the signal.
TEST_F(NavigationTest, LabelsCountSamplesFromTheStartOfTheSignal) {
  const struct {
    const char* name;
    int resolution;
    std::int64_t offset;
    std::vector<String> labels;
  } cases[] = {
      {"r = 2, k = 1000", 2, 1000, {"2.0E+3", "2.1E+3", "2.2E+3", "2.3E+3", "2.4E+3", "2.5E+3", "2.6E+3"}},
      {"r = 1, k = 0", 1, 0, {"0.0E+0", "5.4E+1", "1.1E+2", "1.6E+2", "2.1E+2", "2.7E+2", "3.2E+2"}},
      {"r = 65535, k = 65000: four digits tell the divisions apart",
       65535,
       65000,
       {"4.260E+9", "4.263E+9", "4.267E+9", "4.270E+9", "4.274E+9", "4.277E+9", "4.281E+9"}},
      {"r = 100, k = 3", 100, 3, {"3.0E+2", "5.7E+3", "1.1E+4", "1.6E+4", "2.2E+4", "2.7E+4", "3.2E+4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetResolution(c.resolution);
    Form->GraphPlot.View.MoveTo(c.offset, static_cast<std::uint16_t>(c.resolution), Extent());
    Redraw();
    const std::vector<TCanvasOperation> texts = OperationsOf(TCanvasOperation::TextOut);
    ASSERT_EQ(texts.size(), 14u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(texts[static_cast<std::size_t>(7 + i)].text, c.labels[i]) << i;
  }
}

// Away from the start the labels carry as many digits as it takes for the
// seven to differ, and no more: at End of a file of 2 * 10^6 samples at
// r = 1, six. Seven labels of six digits would overlap at the design size,
// so every other one is drawn.
TEST_F(NavigationTest, LabelsAwayFromTheStartTellTheDivisionsApart) {
  LoadFile(2000000);
  SetResolution(1);
  GraphInput::Key(GraphWidget(), Qt::Key_End);
  Redraw();
  ASSERT_EQ(Offset(), 2000000u - 322u);
  const std::vector<TCanvasOperation> texts = OperationsOf(TCanvasOperation::TextOut);
  ASSERT_EQ(texts.size(), 7u + 4u);
  const std::vector<String> labels = {"1.99968E+6", "1.99979E+6", "1.99989E+6", "2.00000E+6"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(texts[static_cast<std::size_t>(7 + i)].text, labels[i]) << i;
}

// Navigation redraws at the display's pace: a burst of keys or wheel notches
// gives one redraw, drawn as the timer's redraw draws the same view, and it
// neither starts nor stops the timer that the described changes enable.
TEST_F(NavigationTest, ABurstOfNavigationGivesOneRedrawAndLeavesTheTimer) {
  LoadFile(100000);
  Frame(0)->CheckBoxShowWave->SetChecked(true);
  SetResolution(10);
  ClickWidget(Form->ImageGraph);
  QWidget* graph = GraphWidget();
  ASSERT_TRUE(PumpUntil([&] { return !RedrawRequested(); }));
  const int redraws = Redraws, frames = FrameRedraws;
  ClearOperations();
  for (int i = 0; i < 5; ++i) GraphInput::Key(graph, Qt::Key_Right);
  for (int i = 0; i < 3; ++i) GraphInput::Wheel(Form->ImageGraph, 40 + 100, 100, 120);
  EXPECT_TRUE(FrameRequested());
  ASSERT_TRUE(WaitForRedraw());
  Pump(300);  // past the timer's 100 ms: nothing else comes
  EXPECT_EQ(Redraws, redraws + 1);
  EXPECT_EQ(FrameRedraws, frames + 1);
  EXPECT_EQ(Form->EditTimeResolution->Text(), "2") << "three notches in: 10, 8, 4, 2";
  const std::vector<TCanvasOperation> framed = Operations;
  Redraw();
  ASSERT_EQ(Operations.size(), framed.size());
  for (std::size_t i = 0; i < framed.size(); ++i)
    EXPECT_EQ(Operations[i].points, framed[i].points) << "operation " << i;

  // A described change before a step keeps its timer; both redraw.
  Frame(1)->CheckBoxShowWave->SetChecked(true);
  ASSERT_TRUE(Form->Timer->Enabled());
  GraphInput::Key(graph, Qt::Key_Left);
  EXPECT_TRUE(Form->Timer->Enabled()) << "the step stopped the described change's timer";
  EXPECT_TRUE(Form->ImageGraph->FramePending());
  const int before = Redraws;
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Redraws, before + 2) << "the step's frame and the timer's redraw";
}

// Dragging with the left button: the signal follows the pointer by whole
// columns, within the file, and each step only requests the redraw.
TEST_F(NavigationTest, DragMovesTheSignalWithThePointer) {
  LoadFile(5000);
  SetResolution(10);  // 500 columns: offsets 0 ... 178, the last page
  Form->GraphPlot.View.MoveTo(100, 10, Extent());
  Redraw();
  ClearOperations();
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseButtonPress, 200, 150, Qt::LeftButton, Qt::LeftButton);
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseMove, 150, 150, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(Offset(), 150u) << "50 pixels to the left show 50 columns further on";
  EXPECT_TRUE(FrameRequested());
  EXPECT_TRUE(Operations.empty()) << "the handler drew";
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseMove, 230, 150, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(Offset(), 70u);
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseMove, 390, 150, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(Offset(), 0u) << "not before the start";
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseMove, -900, 150, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(Offset(), 178u) << "not past the file's last page";
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseButtonRelease, -900, 150, Qt::LeftButton, Qt::NoButton);
  ASSERT_TRUE(WaitForRedraw());

  // After the release the pointer moves without dragging.
  GraphInput::Hover(Form->ImageGraph, 100, 150);
  EXPECT_EQ(Offset(), 178u);
  EXPECT_FALSE(RedrawRequested());
  // Other buttons do not drag.
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseButtonPress, 200, 150, Qt::RightButton, Qt::RightButton);
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseMove, 100, 150, Qt::NoButton, Qt::RightButton);
  EXPECT_EQ(Offset(), 178u);
}

// A resolution changed while the button is held (here by the - key) does not
// make the drag jump: it goes on one column per pixel of the new resolution.
TEST_F(NavigationTest, DragGoesOnOneColumnPerPixelAcrossAChangeOfResolution) {
  SetResolution(8);
  Form->GraphPlot.View.MoveTo(1000, 8, Extent());
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseButtonPress, 300, 150, Qt::LeftButton, Qt::LeftButton);
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseMove, 200, 150, Qt::NoButton, Qt::LeftButton);
  ASSERT_EQ(Offset(), 1100u);
  GraphInput::Key(GraphWidget(), Qt::Key_Minus);
  ASSERT_EQ(Form->EditTimeResolution->Text(), "16");
  const std::uint32_t zoomed = Offset();
  EXPECT_EQ(zoomed, (1100u + 160u) * 8u / 16u - 160u) << "the zoom about the centre column";
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseMove, 199, 150, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(Offset(), zoomed + 1) << "one pixel, one column";
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseMove, 209, 150, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(Offset(), zoomed - 9);
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseButtonRelease, 209, 150, Qt::LeftButton, Qt::NoButton);
}

// The wheel zooms about the sample under the pointer and writes the new
// resolution into the box as typing would.
TEST_F(NavigationTest, WheelZoomsAboutThePointer) {
  SetResolution(8);
  Form->GraphPlot.View.MoveTo(1000, 8, Extent());
  ASSERT_TRUE(PumpUntil([&] { return !RedrawRequested(); }));
  const int x = 40 + 50;  // plot column 50, starting at sample (1000 + 50) * 8 = 8400
  EXPECT_TRUE(GraphInput::Wheel(Form->ImageGraph, x, 100, 120));
  EXPECT_EQ(Form->EditTimeResolution->Text(), "4");
  EXPECT_EQ(Form->UpDownTimeResolution->Position(), 4);
  EXPECT_EQ(Offset(), 8400u / 4 - 50);
  EXPECT_TRUE(FrameRequested()) << "the box's change is the wheel's own";
  GraphInput::Wheel(Form->ImageGraph, x, 100, -120);
  EXPECT_EQ(Form->EditTimeResolution->Text(), "8");
  EXPECT_EQ(Offset(), 1000u);
  // Half notches add up; several notches at once.
  GraphInput::Wheel(Form->ImageGraph, x, 100, 60);
  EXPECT_EQ(Form->EditTimeResolution->Text(), "8");
  GraphInput::Wheel(Form->ImageGraph, x, 100, 60);
  EXPECT_EQ(Form->EditTimeResolution->Text(), "4");
  GraphInput::Wheel(Form->ImageGraph, x, 100, -360);
  EXPECT_EQ(Form->EditTimeResolution->Text(), "32");
  EXPECT_EQ(Offset(), 8400u / 32 - 50);
  EXPECT_EQ(Form->UpDownTimeResolution->Position(), 32);

  // The limits: not below 1, not above 65535, and no redraw when nothing changes.
  SetResolution(1);
  ASSERT_TRUE(PumpUntil([&] { return !RedrawRequested(); }));
  GraphInput::Wheel(Form->ImageGraph, x, 100, 120);
  EXPECT_EQ(Form->EditTimeResolution->Text(), "1");
  EXPECT_FALSE(RedrawRequested());
  SetResolution(40000);
  GraphInput::Wheel(Form->ImageGraph, x, 100, -120);
  EXPECT_EQ(Form->EditTimeResolution->Text(), "65535");
  EXPECT_EQ(Form->UpDownTimeResolution->Position(), 100) << "the arrows keep their range";
  ASSERT_TRUE(WaitForRedraw());
  GraphInput::Wheel(Form->ImageGraph, x, 100, -120);
  EXPECT_EQ(Form->EditTimeResolution->Text(), "65535");
  EXPECT_FALSE(RedrawRequested());
}

// Each key on the graph, after a click gave it the focus: 322 plot columns,
// a tenth is 32.
TEST_F(NavigationTest, KeysMoveZoomAndFit) {
  LoadFile(100000);
  ClickWidget(Form->ImageGraph);
  QWidget* focused = GraphWidget()->window()->focusWidget();
  ASSERT_EQ(focused, GraphWidget()) << "a click gives the graph the focus";
  const struct {
    const char* name;
    bool demo;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int resolution;
    std::uint32_t offset;
  } cases[] = {
      {"Left", false, Qt::Key_Left, Qt::NoModifier, 10, 1000 - 32},
      {"Right", false, Qt::Key_Right, Qt::NoModifier, 10, 1000 + 32},
      {"Page Up", false, Qt::Key_PageUp, Qt::NoModifier, 10, 1000 - 322},
      {"Page Down", false, Qt::Key_PageDown, Qt::NoModifier, 10, 1000 + 322},
      {"Home", false, Qt::Key_Home, Qt::NoModifier, 10, 0},
      {"End: the file's last page", false, Qt::Key_End, Qt::NoModifier, 10, 10000 - 322},
      {"End in demo mode: nothing", true, Qt::Key_End, Qt::NoModifier, 10, 1000},
      {"+: to the rung below, about the centre column 160", false, Qt::Key_Plus, Qt::ShiftModifier, 8,
       11600 / 8 - 160},
      {"+ on the keypad", false, Qt::Key_Plus, Qt::KeypadModifier, 8, 11600 / 8 - 160},
      {"-: to the rung above", false, Qt::Key_Minus, Qt::NoModifier, 16, 11600 / 16 - 160},
      {"F: the whole file", false, Qt::Key_F, Qt::NoModifier, 311, 0},
      {"F in demo mode: nothing", true, Qt::Key_F, Qt::NoModifier, 10, 1000},
      {"Ctrl+Right is not the graph's", false, Qt::Key_Right, Qt::ControlModifier, 10, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetDemo(c.demo);
    SetResolution(10);
    Form->GraphPlot.View.MoveTo(1000, 10, Extent());
    ASSERT_TRUE(PumpUntil([&] { return !RedrawRequested(); }));
    GraphInput::Key(focused, c.key, c.modifiers);
    EXPECT_EQ(Form->EditTimeResolution->Text(), std::to_string(c.resolution));
    EXPECT_EQ(Offset(), c.offset);
    const bool changed = c.resolution != 10 || c.offset != 1000;
    EXPECT_EQ(FrameRequested(), changed) << "a step requests the redraw, nothing else does";
    EXPECT_FALSE(Form->Timer->Enabled());
  }
  // Moves stop at the ends.
  SetDemo(false);
  Form->GraphPlot.View.MoveTo(10, 10, Extent());
  GraphInput::Key(focused, Qt::Key_PageUp);
  EXPECT_EQ(Offset(), 0u);
  Form->GraphPlot.View.MoveTo(9990, 10, Extent());
  EXPECT_EQ(Offset(), 10000u - 322u) << "the last page, where End stops";
  for (Qt::Key key : {Qt::Key_Right, Qt::Key_PageDown, Qt::Key_End}) {
    GraphInput::Key(focused, key);
    EXPECT_EQ(Offset(), 10000u - 322u) << "key " << key;
  }
  GraphInput::Key(focused, Qt::Key_Minus);
  EXPECT_EQ(Form->EditTimeResolution->Text(), "16");
  EXPECT_EQ(Offset(), 6250u - 322u) << "a zoom out stays on the last page";
}

// F draws the whole file in the plot; the fitted trace is the described one.
TEST_F(NavigationTest, FitDrawsTheWholeFile) {
  LoadFile(100000);
  ShowOnly(0, false);
  SetResolution(3);
  Form->GraphPlot.View.MoveTo(500, 3, Extent());
  GraphInput::Key(GraphWidget(), Qt::Key_F);
  Redraw();
  EXPECT_EQ(Form->EditTimeResolution->Text(), "311");
  ASSERT_EQ(Traces().size(), 1u);
  EXPECT_EQ(Traces()[0].points, Model(0, false, 0));
  EXPECT_EQ(OperationsOf(TCanvasOperation::TextOut)[13].text, "1.0E+5") << "the last label";
}

// The samples of a trace one at a time from the signal's start, through its
// filter, as the measurement takes them: element i is sample i.
std::vector<std::int16_t> ModelSamples(bool demo, const TSampleArray& data, int count, int tag,
                                       std::uint64_t upTo) {
  const std::vector<std::int64_t> outputs = difference_reference::EngineOutputs(
      {demo, data.get(), count}, static_cast<std::uint16_t>(tag), 0, static_cast<std::size_t>(upTo));
  std::vector<std::int16_t> samples;
  for (const std::int64_t output : outputs) samples.push_back(static_cast<std::int16_t>(output));
  return samples;
}

// "min to max" of samples [first, first + count).
String SampleRange(const std::vector<std::int16_t>& samples, std::uint64_t first, std::uint64_t count) {
  const auto begin = samples.begin() + static_cast<std::ptrdiff_t>(first);
  const auto [min, max] = std::minmax_element(begin, begin + static_cast<std::ptrdiff_t>(count));
  return std::to_string(*min) + " to " + std::to_string(*max);
}

template <typename Column>
String DrawnRange(const Column& column) {
  return std::to_string(column.Min) + " to " + std::to_string(column.Max);
}

// The readout under the pointer: the column's samples, and for each shown
// trace the true extremes of its samples beside its drawn column, with the
// window's measuring object and the picture left alone.
TEST_F(NavigationTest, ReadoutShowsTheColumnUnderThePointer) {
  SetResolution(5);
  Frame(0)->CheckBoxShowWave->SetChecked(true);
  Frame(2)->CheckBoxShowWave->SetChecked(true);
  Frame(2)->CheckBoxCorrectDelay->SetChecked(true);
  Form->GraphPlot.View.MoveTo(200, 5, Extent());
  Redraw();
  const std::vector<T_DATASET_FOR_DISPLAY> none =
      ModelColumns(true, Form->SignalData, 0, 0, false, 5, 1000, 402);
  const std::vector<T_DATASET_FOR_DISPLAY> typeB =
      ModelColumns(true, Form->SignalData, 0, 2, true, 5, 1000, 402);
  const std::vector<std::int16_t> noneSamples = ModelSamples(true, Form->SignalData, 0, 0, 4000);
  const std::vector<std::int16_t> typeBSamples = ModelSamples(true, Form->SignalData, 0, 2, 4000);
  const MeasureState before = MeasureStateOf(*Form->MeasureSignal);
  ClearOperations();

  const int column = 17;
  GraphInput::Hover(Form->ImageGraph, 40 + column, 100);
  // Type B, corrected by its 5 columns, shows samples 25 later.
  const String expected = "Samples 1085 - 1089\nFilterType : None   samples " +
                          SampleRange(noneSamples, 1085, 5) + "   drawn " + DrawnRange(none[column]) +
                          "\nFilterType : Type B   samples " + SampleRange(typeBSamples, 1110, 5) +
                          "   drawn " + DrawnRange(typeB[column]) + "   (Samples 1110 - 1114)";
  EXPECT_EQ(Form->ImageGraph->Hint(), expected);
  EXPECT_NE(SampleRange(noneSamples, 1085, 5), DrawnRange(none[column]))
      << "a column that shows the difference";
  GraphInput::RequestTooltip(Form->ImageGraph, 40 + column, 100);
  EXPECT_EQ(QToolTip::text().toStdString(), expected);
  QToolTip::hideText();
  EXPECT_TRUE(Operations.empty());
  EXPECT_FALSE(RedrawRequested());
  EXPECT_TRUE(MeasureStateOf(*Form->MeasureSignal) == before)
      << "the readout used the window's measuring object";

  GraphInput::Hover(Form->ImageGraph, 361, 100);
  EXPECT_EQ(Form->ImageGraph->Hint().substr(0, 22), "Samples 2605 - 2609\nFi") << "the last column";
  for (const auto& outside : {Point(39, 100), Point(362, 100), Point(100, 36), Point(100, 341)}) {
    GraphInput::Hover(Form->ImageGraph, outside.x, outside.y);
    EXPECT_EQ(Form->ImageGraph->Hint(), "") << outside.x << ", " << outside.y;
  }

  // At r = 1 a column is one sample: its value.
  Frame(2)->CheckBoxShowWave->SetChecked(false);
  SetResolution(1);
  Redraw();
  GraphInput::Hover(Form->ImageGraph, 40 + column, 100);
  const std::uint64_t sample = 1000 + column;
  EXPECT_EQ(Form->ImageGraph->Hint(),
            "Sample " + std::to_string(sample) + "\nFilterType : None   sample " +
                std::to_string(noneSamples[sample]) + "   drawn " +
                DrawnRange(ModelColumns(true, Form->SignalData, 0, 0, false, 1, 1000, 402)[column]));

  // A redraw refreshes the readout where the pointer rests; with no trace
  // there is nothing to read out.
  Frame(2)->CheckBoxShowWave->SetChecked(true);
  SetResolution(5);
  GraphInput::Hover(Form->ImageGraph, 40, 100);
  GraphInput::Key(GraphWidget(), Qt::Key_Home);
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Form->ImageGraph->Hint().substr(0, 15), "Samples 0 - 4\nF");
  Frame(0)->CheckBoxShowWave->SetChecked(false);
  Frame(2)->CheckBoxShowWave->SetChecked(false);
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Form->ImageGraph->Hint(), "");
}

// The readout never names a sample past the end: a column that runs past the
// last sample says how many of its samples wrapped to the start, and their
// extremes are those of the samples the trace took there.
TEST_F(NavigationTest, ReadoutSaysWhatWrappedToTheStart) {
  const struct {
    const char* name;
    int count;
    int resolution;
    bool end;
    int column;
    String samples;
    std::uint64_t first;
  } cases[] = {
      {"the last page's last column", 5000, 3, true, 321, "Samples 4998 - 4999 and 1 wrapped to the start",
       4998},
      {"a file shorter than the plot", 300, 1, false, 310, "Past the last sample 299: 1 wrapped to the start",
       310},
      {"a file shorter than a column", 3, 10, false, 0, "Samples 0 - 2 and 7 wrapped to the start", 0},
  };
  ShowOnly(1, false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadFile(c.count);
    SetResolution(c.resolution);
    if (c.end) GraphInput::Key(GraphWidget(), Qt::Key_End);
    Redraw();
    GraphInput::Hover(Form->ImageGraph, 40 + c.column, 100);
    const std::vector<std::int16_t> samples =
        ModelSamples(false, Form->SignalData, c.count, 1, c.first + static_cast<unsigned>(c.resolution));
    const TTraceColumn drawn =
        Form->GraphPlot.DrawnGraph.Traces[1].Columns[static_cast<std::size_t>(c.column)];
    EXPECT_EQ(Form->ImageGraph->Hint(),
              c.samples + "\nFilterType : Type A   " +
                  (c.resolution == 1
                       ? "sample " + std::to_string(samples[c.first])
                       : "samples " + SampleRange(samples, c.first, static_cast<unsigned>(c.resolution))) +
                  "   drawn " + DrawnRange(drawn));
  }
  // A new signal, even one of the same length, has no readout until it is drawn.
  LoadFile(3);
  GraphInput::Hover(Form->ImageGraph, 41, 100);
  EXPECT_EQ(Form->ImageGraph->Hint(), "");
  Redraw();
  GraphInput::Hover(Form->ImageGraph, 40, 100);
  EXPECT_EQ(Form->ImageGraph->Hint().substr(0, 13), "Samples 0 - 2");
}

// The tooltip on screen follows the readout: a redraw (here after Right)
// gives it the new text, a column without a readout hides it, and so does
// the pointer leaving the graph.
TEST_F(NavigationTest, TooltipFollowsEveryRedrawAndLeavesWithThePointer) {
  ShowOnly(0, false);
  SetResolution(100);
  Redraw();
  QWidget* graph = GraphWidget();
  QTest::mouseMove(graph, QPoint(100, 100));
  ASSERT_TRUE(PumpUntil([&] { return graph->underMouse(); }));
  GraphInput::Hover(Form->ImageGraph, 100, 100);
  GraphInput::RequestTooltip(Form->ImageGraph, 100, 100);
  ASSERT_TRUE(QToolTip::isVisible());
  const String first = Form->ImageGraph->Hint();
  ASSERT_EQ(QToolTip::text().toStdString(), first);

  GraphInput::Key(graph, Qt::Key_Right);
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_NE(Form->ImageGraph->Hint(), first);
  EXPECT_EQ(QToolTip::text().toStdString(), Form->ImageGraph->Hint()) << "the tooltip kept the old text";

  GraphInput::Hover(Form->ImageGraph, 101, 100);
  EXPECT_EQ(QToolTip::text().toStdString(), Form->ImageGraph->Hint()) << "a pointer move";

  GraphInput::Hover(Form->ImageGraph, 10, 100);  // left of the plot: no readout
  EXPECT_TRUE(PumpUntil([] { return !QToolTip::isVisible(); }));

  GraphInput::Hover(Form->ImageGraph, 100, 100);
  GraphInput::RequestTooltip(Form->ImageGraph, 100, 100);
  ASSERT_TRUE(QToolTip::isVisible());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(graph, &leave);
  EXPECT_TRUE(PumpUntil([] { return !QToolTip::isVisible(); }));
}

// At a fractional screen scale a pointer between two logical pixels belongs
// to the one it lies in: the readout, the drag and the wheel's anchor floor
// its position instead of rounding it.
TEST_F(NavigationTest, PointerPositionsBetweenPixelsAreFloored) {
  ShowOnly(0, false);
  SetResolution(10);
  Form->GraphPlot.View.MoveTo(1000, 10, Extent());
  Redraw();
  QWidget* graph = GraphWidget();
  auto send = [graph](QEvent::Type type, double x, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF at(x, 100.6);
    QMouseEvent event(type, at, graph->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(graph, &event);
  };
  send(QEvent::MouseMove, 57.6, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(Form->ImageGraph->Hint().substr(0, 20), "Samples 10170 - 1017") << "plot column 17, not 18";

  send(QEvent::MouseButtonPress, 200.6, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, 150.4, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(Offset(), 1050u) << "from pixel 200 to pixel 150";
  send(QEvent::MouseButtonRelease, 150.4, Qt::LeftButton, Qt::NoButton);

  const QPointF at(90.7, 100.0);  // plot column 50, starting at sample (1050 + 50) * 10
  QWheelEvent wheel(at, graph->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(graph, &wheel);
  EXPECT_EQ(Form->EditTimeResolution->Text(), "8");
  EXPECT_EQ(Offset(), 11000u / 8 - 50);
}

}  // namespace
