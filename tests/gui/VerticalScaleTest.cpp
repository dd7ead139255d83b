// The vertical scale through the real window: Ctrl+wheel, Shift+Up/Down,
// Shift+drag, Shift+F and Shift+Home on the graph and the View menu's
// commands; the labels following the range, the traces drawn on the moved
// scale, the readout naming the value under the pointer, and the described
// picture again, pixel for pixel, at the described scale.
#include <QImage>
#include <string>
#include <vector>

#include "GraphInput.h"
#include "WindowFixture.h"
#include "gui/GraphGeometry.h"

namespace {

class VerticalScaleTest : public ShownWindowFixture {
 protected:
  std::vector<String> YLabels() const {
    std::vector<String> labels;
    const std::vector<TCanvasOperation> texts = OperationsOf(TCanvasOperation::TextOut);
    for (std::size_t j = 0; j < 7 && j < texts.size(); ++j) labels.push_back(texts[j].text);
    return labels;
  }
  std::vector<TCanvasOperation> Traces() const { return OperationsOf(TCanvasOperation::Polyline); }
  QWidget* Graph() const { return vcl::WidgetOf(*Form->ImageGraph); }
  QImage Picture() const { return vcl::ImageOf(*Form->ImageGraph->Canvas()).copy(); }
  void ShowNoneTrace() {
    Frame(0)->CheckBoxShowWave->SetChecked(true);
    Redraw();
  }
  // The points of the unfiltered demo trace at the window's design size on
  // a scale of this range and centre.
  static std::vector<TPoint> DemoPoints(double range, std::int64_t centre) {
    CMeasureSignal model;
    model.SetBehavior(SOURCE_DEMO);
    model.SetFilter(FILTER_NONE);
    std::vector<TPoint> points;
    for (int c = 0; c <= GraphGeometry::LastColumn(402, 0); ++c) {
      T_DATASET_FOR_DISPLAY column;
      model.Measure(1);
      model.GetDisplayData(&column);
      const int x = GraphGeometry::ColumnX(402, c);
      points.push_back(Point(x, GraphGeometry::SampleY(378, column.Min, range, centre)));
      points.push_back(Point(x, GraphGeometry::SampleY(378, column.Max, range, centre)));
    }
    return points;
  }
};

const std::vector<String> DEFAULT_LABELS = {"3000", "2000", "1000", "0", "-1000", "-2000", "-3000"};

// Two notches in at the centre line give 750 ... -750; Shift+Home brings back
// the described labels and picture, pixel for pixel.
TEST_F(VerticalScaleTest, CtrlWheelMagnifiesAndShiftHomeGivesTheDescribedPictureBack) {
  ShowNoneTrace();
  const std::vector<TCanvasOperation> described = Operations;
  const QImage describedPicture = Picture();
  EXPECT_EQ(YLabels(), DEFAULT_LABELS);

  EXPECT_TRUE(GraphInput::Wheel(Form->ImageGraph, 200, 189, 120, Qt::ControlModifier));
  EXPECT_TRUE(GraphInput::Wheel(Form->ImageGraph, 200, 189, 120, Qt::ControlModifier));
  EXPECT_EQ(Form->EditTimeResolution->Text(), "1") << "Ctrl+wheel leaves the resolution";
  EXPECT_TRUE(FrameRequested()) << "a redraw at the display's pace";
  Redraw();
  EXPECT_EQ(YLabels(), (std::vector<String>{"750", "500", "250", "0", "-250", "-500", "-750"}));
  ASSERT_EQ(Traces().size(), 1u);
  EXPECT_EQ(Traces()[0].points, DemoPoints(750, 0));

  ClickWidget(Form->ImageGraph);
  GraphInput::Key(Graph(), Qt::Key_Home, Qt::ShiftModifier);
  Redraw();
  ASSERT_EQ(Operations.size(), described.size());
  for (std::size_t i = 0; i < described.size(); ++i) {
    EXPECT_EQ(Operations[i].points, described[i].points) << "operation " << i;
    EXPECT_EQ(Operations[i].text, described[i].text) << "operation " << i;
  }
  EXPECT_TRUE(Picture() == describedPicture) << "the described picture, pixel for pixel";
}

// Each key on the focused graph, from the described scale; each change
// requests the redraw, a key at a limit does not.
TEST_F(VerticalScaleTest, KeysMagnifyMoveBackAndFit) {
  ShowNoneTrace();
  ClickWidget(Form->ImageGraph);
  ASSERT_EQ(Graph()->window()->focusWidget(), Graph());
  const struct {
    const char* name;
    Qt::Key key;
    int presses;
    std::vector<String> labels;
  } cases[] = {
      {"Shift+Up", Qt::Key_Up, 1, {"1500", "1000", "500", "0", "-500", "-1000", "-1500"}},
      {"Shift+Down", Qt::Key_Down, 1, {"6000", "4000", "2000", "0", "-2000", "-4000", "-6000"}},
      {"Shift+Down to the whole 16-bit range",
       Qt::Key_Down,
       9,
       {"32768", "21845", "10923", "0", "-10923", "-21845", "-32768"}},
      {"Shift+Up to one unit per division", Qt::Key_Up, 15, {"3", "2", "1", "0", "-1", "-2", "-3"}},
      {"Shift+F: the demo's -1000 ... 1000",
       Qt::Key_F,
       1,
       {"1000", "667", "333", "0", "-333", "-667", "-1000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GraphInput::Key(Graph(), Qt::Key_Home, Qt::ShiftModifier);
    Redraw();
    for (int i = 0; i < c.presses; ++i) GraphInput::Key(Graph(), c.key, Qt::ShiftModifier);
    EXPECT_TRUE(FrameRequested());
    Redraw();
    EXPECT_EQ(YLabels(), c.labels);
    GraphInput::Key(Graph(), c.key, Qt::ShiftModifier);
    if (c.presses > 1 || c.key == Qt::Key_F) {
      EXPECT_FALSE(RedrawRequested()) << "nothing changes at the limit, or fitted again";
    }
  }
  // The keys without Shift keep their meaning: F fits the file, Home the view.
  GraphInput::Key(Graph(), Qt::Key_Home);
  EXPECT_EQ(Form->GraphPlot.Scale.Range(), 1000) << "Home leaves the scale";
  GraphInput::Key(Graph(), Qt::Key_Up);
  EXPECT_EQ(Form->GraphPlot.Scale.Range(), 1000) << "Up alone is not the graph's";
  GraphInput::Key(Graph(), Qt::Key_Up, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(Form->GraphPlot.Scale.Range(), 1000) << "Ctrl+Shift+Up is left to others";
  Form->EditTimeResolution->SetText("8");
  GraphInput::Key(Graph(), Qt::Key_Plus, Qt::ShiftModifier);
  EXPECT_EQ(Form->EditTimeResolution->Text(), "4") << "+ (Shift and =) still zooms the time axis";
}

// Ctrl+wheel about the value under the pointer: that value keeps its row.
TEST_F(VerticalScaleTest, CtrlWheelKeepsTheValueUnderThePointer) {
  ShowNoneTrace();
  const int y = 88;  // at the division of 2000
  const TValueScale described;
  const std::int64_t value = described.ValueAt(378, y);
  EXPECT_EQ(value, 2004);
  GraphInput::Wheel(Form->ImageGraph, 200, y, 120, Qt::ControlModifier);
  Redraw();
  const TValueScale& scale = Form->GraphPlot.Scale;
  EXPECT_EQ(scale.Range(), 1500);
  EXPECT_EQ(scale.Centre(), 1002) << "halfway from the value to the centre";
  EXPECT_EQ(scale.SampleY(378, value), described.SampleY(378, value)) << "the value keeps its row";
  EXPECT_EQ(Traces()[0].points, DemoPoints(1500, 1002));
  // Half notches add up; the plain wheel still zooms the time axis.
  GraphInput::Wheel(Form->ImageGraph, 200, y, -60, Qt::ControlModifier);
  EXPECT_EQ(scale.Range(), 1500);
  GraphInput::Wheel(Form->ImageGraph, 200, y, -60, Qt::ControlModifier);
  EXPECT_EQ(scale.Range(), 3000);
  Form->EditTimeResolution->SetText("8");
  GraphInput::Wheel(Form->ImageGraph, 200, y, 120);
  EXPECT_EQ(Form->EditTimeResolution->Text(), "4");
  EXPECT_EQ(scale.Range(), 3000);
}

// Shift+drag moves the range with the pointer, whole values at a time; the
// view stays; the readout names the value under the pointer on a moved scale.
TEST_F(VerticalScaleTest, ShiftDragMovesTheRangeAndTheReadoutNamesTheValue) {
  ShowNoneTrace();
  GraphInput::Hover(Form->ImageGraph, 45, 100);
  EXPECT_EQ(Form->ImageGraph->Hint().find("Value"), String::npos) << "not at the described scale";

  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseButtonPress, 200, 150, Qt::LeftButton, Qt::LeftButton,
                    Qt::ShiftModifier);
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseMove, 170, 250, Qt::NoButton, Qt::LeftButton,
                    Qt::ShiftModifier);
  EXPECT_EQ(Form->GraphPlot.Scale.Centre(), 1984) << "100 rows down, 19.84 per row";
  EXPECT_TRUE(Form->GraphPlot.View.AtStart()) << "the signal does not move sideways";
  EXPECT_TRUE(FrameRequested());
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseButtonRelease, 170, 250, Qt::LeftButton, Qt::NoButton,
                    Qt::ShiftModifier);
  Redraw();
  EXPECT_EQ(YLabels(), (std::vector<String>{"4984", "3984", "2984", "1984", "984", "-16", "-1016"}));
  EXPECT_EQ(Traces()[0].points, DemoPoints(3000, 1984));

  GraphInput::Hover(Form->ImageGraph, 45, 189);
  EXPECT_EQ(Form->ImageGraph->Hint().substr(0, 22), "Sample 5\nValue 1984\nFi");
  GraphInput::Hover(Form->ImageGraph, 45, 88);
  EXPECT_EQ(Form->ImageGraph->Hint().substr(0, 22), "Sample 5\nValue 3988\nFi") << "2004 above the centre";
}

// The View menu holds the scale's commands with their keys, after the
// difference traces; each does what its key does.
TEST_F(VerticalScaleTest, ViewMenuHoldsTheCommandsWithTheirKeys) {
  TMenuItem* bar = Form->MainMenu->Items();
  ASSERT_GE(bar->Count(), 3);
  EXPECT_EQ(bar->Items(2), Form->MenuItemView) << "after Mode";
  EXPECT_EQ(Form->MenuItemView->Caption(), "&View");
  const struct {
    TMenuItem* item;
    const char* caption;
    const char* key;
  } items[] = {
      {Form->MenuItemViewRawMinusTypeA, "Raw \u2212 Type A", ""},
      {Form->MenuItemViewRawMinusTypeB, "Raw \u2212 Type B", ""},
      {Form->MenuItemViewTypeAMinusTypeB, "Type A \u2212 Type B", ""},
      {Form->MenuItemViewScaleSeparator, "-", ""},
      {Form->MenuItemViewScaleIn, "Vertical Zoom &In", "Shift+Up"},
      {Form->MenuItemViewScaleOut, "Vertical Zoom &Out", "Shift+Down"},
      {Form->MenuItemViewScaleFit, "&Fit Vertical Scale", "Shift+F"},
      {Form->MenuItemViewScaleReset, "&Reset Vertical Scale", "Shift+Home"},
  };
  ASSERT_GE(Form->MenuItemView->Count(), 8);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(items[i].caption);
    EXPECT_EQ(Form->MenuItemView->Items(i), items[i].item);
    EXPECT_EQ(items[i].item->Caption(), items[i].caption);
    EXPECT_EQ(items[i].item->ShortCut(), items[i].key);
    EXPECT_FALSE(items[i].item->Checked());
  }

  ShowNoneTrace();
  ChooseMenuItem(Form->MenuItemViewScaleIn);
  Redraw();
  EXPECT_EQ(YLabels()[0], "1500");
  ChooseMenuItem(Form->MenuItemViewScaleOut);
  ChooseMenuItem(Form->MenuItemViewScaleOut);
  Redraw();
  EXPECT_EQ(YLabels()[0], "6000");
  ChooseMenuItem(Form->MenuItemViewScaleFit);
  Redraw();
  EXPECT_EQ(YLabels()[0], "1000");
  ChooseMenuItem(Form->MenuItemViewScaleReset);
  Redraw();
  EXPECT_EQ(YLabels(), DEFAULT_LABELS);
  EXPECT_TRUE(Form->GraphPlot.Scale.AtDefault());
}

}  // namespace
