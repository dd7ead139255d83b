// The traces: what the real window measures and draws for each frame, read
// from the canvas's recorded Polyline calls and from the window's members.
#include <QWidget>
#include <string>

#include "WindowFixture.h"
#include "tests/support/MeasureState.h"
#include "tests/support/TestFolder.h"

namespace {

class WaveformTest : public ShownWindowFixture {
 protected:
  // Ticks exactly the given boxes, without waiting for the redraw they ask for.
  void Show(bool none, bool typeA, bool typeB, bool correctDelay = false) {
    const bool shown[] = {none, typeA, typeB};
    for (int tag = 0; tag < 3; ++tag) {
      Frame(tag)->CheckBoxShowWave->SetChecked(shown[tag]);
      Frame(tag)->CheckBoxCorrectDelay->SetChecked(correctDelay);
    }
  }

  std::vector<TCanvasOperation> Traces() const { return OperationsOf(TCanvasOperation::Polyline); }

  // Leaves demo mode and loads a signal file of these lines through the
  // window's own loading.
  void LoadFile(const std::string& lines) {
    if (Form->MenuItemModeDemo->Checked()) ChooseMenuItem(Form->MenuItemModeDemo);
    Form->LoadSignalFile(Folder.Write("signal.csv", lines));
    ASSERT_NE(Form->SignalData, nullptr);
  }

  TestFolder Folder;
};

std::vector<TPoint> Head(const std::vector<TPoint>& points, size_t count) {
  return std::vector<TPoint>(points.begin(),
                             points.begin() + static_cast<std::ptrdiff_t>(std::min(count, points.size())));
}

// One trace alone, demo mode, 402 x 378: the columns it measured, the points
// it drew and its colour.
TEST_F(WaveformTest, OneTraceMeasuresAColumnPerPixelAndDrawsTwoPointsEach) {
  const struct {
    const char* name;
    int tag;
    bool correct;
    const char* resolution;
    size_t columns;
    std::vector<TPoint> first;
    std::vector<TPoint> last;
  } cases[] = {
      {"unfiltered",
       0,
       false,
       "1",
       322,
       {{40, 189},
        {40, 189},
        {41, 189},
        {41, 173},
        {42, 173},
        {42, 159},
        {43, 159},
        {43, 148},
        {44, 148},
        {44, 141},
        {45, 141},
        {45, 138},
        {46, 141},
        {46, 141},
        {47, 148},
        {47, 141}},
       {{360, 204}, {360, 189}, {361, 188}, {361, 173}}},
      {"unfiltered, corrected: no filter, no delay",
       0,
       true,
       "1",
       322,
       {{40, 189}, {40, 189}, {41, 189}, {41, 173}, {42, 173}, {42, 159}, {43, 159}, {43, 148}},
       {{360, 204}, {360, 189}, {361, 188}, {361, 173}}},
      {"Type A",
       1,
       false,
       "1",
       322,
       {{40, 189}, {40, 189}, {41, 189}, {41, 188}, {42, 188}, {42, 185}, {43, 185}, {43, 179}},
       {}},
      {"Type A corrected: 3 columns to the left",
       1,
       true,
       "1",
       325,
       {{40, 185}, {40, 179}, {41, 179}, {41, 171}},
       {}},
      {"Type B corrected at r = 4: 5 columns of 4 samples dropped", 2, true, "4", 327, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Form->EditTimeResolution->SetText(c.resolution);
    Show(c.tag == 0, c.tag == 1, c.tag == 2, c.correct);
    Redraw();
    const std::vector<TCanvasOperation> traces = Traces();
    ASSERT_EQ(traces.size(), 1u);
    const std::vector<TPoint>& points = traces[0].points;
    EXPECT_EQ(Form->DisplayDataList.size(), c.columns);
    ASSERT_EQ(points.size(), 644u) << "two points for each of the 322 pixel columns";
    EXPECT_EQ(Head(points, c.first.size()), c.first);
    if (!c.last.empty()) {
      EXPECT_EQ(std::vector<TPoint>(points.end() - static_cast<std::ptrdiff_t>(c.last.size()), points.end()),
                c.last);
    }
    for (size_t k = 0; k < points.size(); ++k) {
      if (points[k].x != 40 + static_cast<int>(k / 2)) {
        ADD_FAILURE() << "point " << k << " at x = " << points[k].x;
        break;
      }
    }
    EXPECT_EQ(traces[0].penColor, Frame(c.tag)->PanelColor->Color());
    EXPECT_EQ(traces[0].penWidth, 1);
    EXPECT_EQ(traces[0].penStyle, psSolid);
    const T_DATASET_FOR_DISPLAY lastColumn = Form->DisplayDataList.back();
    EXPECT_EQ(Form->DisplayData.Min, lastColumn.Min) << "DisplayData keeps the last column";
    EXPECT_EQ(Form->DisplayData.Max, lastColumn.Max);
  }
}

// The three traces lie in the order none, Type A, Type B, each in its own
// colour, and each starts at the first sample of the signal.
TEST_F(WaveformTest, AllThreeTracesInOrderWithTheirColours) {
  Show(true, true, true);
  Redraw();
  const std::vector<TCanvasOperation> traces = Traces();
  ASSERT_EQ(traces.size(), 3u);
  const TColor colours[] = {clBlue, clRed, clLime};
  const std::vector<TPoint> starts[] = {{{40, 189}, {40, 189}, {41, 189}, {41, 173}},
                                        {{40, 189}, {40, 189}, {41, 189}, {41, 188}},
                                        {{40, 189}, {40, 189}}};
  for (int tag = 0; tag < 3; ++tag) {
    SCOPED_TRACE("frame " + std::to_string(tag));
    EXPECT_EQ(traces[static_cast<size_t>(tag)].penColor, Frame(tag)->PanelColor->Color());
    EXPECT_EQ(traces[static_cast<size_t>(tag)].penColor, colours[tag]);
    EXPECT_EQ(traces[static_cast<size_t>(tag)].points.size(), 644u);
    EXPECT_EQ(Head(traces[static_cast<size_t>(tag)].points, starts[tag].size()), starts[tag]);
  }
  // The traces come after the whole frame.
  EXPECT_EQ(Operations[Operations.size() - 4].kind, TCanvasOperation::LineTo);
  EXPECT_EQ(MeasureStateOf(*Form->MeasureSignal).Filter, FILTER_TYPE_B)
      << "the last trace's filter stays selected";
  EXPECT_EQ(MeasureStateOf(*Form->MeasureSignal).Running, 0) << "stopped after the last column";

  // A colour changed in a frame is the colour of its next trace.
  Form->FrameFilterSettingTypeA->PanelColor->SetColor(clYellow);
  Redraw();
  ASSERT_EQ(Traces().size(), 3u);
  EXPECT_EQ(Traces()[1].penColor, clYellow);
}

// The column list is emptied for each trace without giving up its storage,
// so a window that has drawn once measures without allocating.
TEST_F(WaveformTest, ColumnListKeepsItsStorageFromTraceToTrace) {
  Form->DisplayDataList.reserve(5000);
  const T_DATASET_FOR_DISPLAY* storage = Form->DisplayDataList.data();
  Show(true, true, true, true);
  Redraw();
  ASSERT_EQ(Traces().size(), 3u);
  EXPECT_EQ(Form->DisplayDataList.size(), 327u) << "the columns of the last trace, Type B corrected";
  EXPECT_EQ(Form->DisplayDataList.capacity(), 5000u);
  EXPECT_EQ(Form->DisplayDataList.data(), storage);
}

// When nothing is to be drawn the measuring object is not called at all:
// its state, the column list and the scratch column stay as they were.
TEST_F(WaveformTest, NothingToDrawLeavesTheMeasuringObjectUntouched) {
  const struct {
    const char* name;
    bool demo;
    bool shown;
  } cases[] = {
      {"demo mode, no Show box ticked", true, false},
      {"file mode without a file, every Show box ticked", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (Form->MenuItemModeDemo->Checked() != c.demo) ChooseMenuItem(Form->MenuItemModeDemo);
    Show(c.shown, c.shown, c.shown, true);
    ASSERT_TRUE(PumpUntil([&] { return !Form->Timer->Enabled(); }));
    // A state no redraw would leave: source part-way, a column taken.
    Form->MeasureSignal->SetBehavior(c.demo ? 1 : 0);
    Form->MeasureSignal->SetFilter(2);
    Form->MeasureSignal->Measure(7);
    const MeasureState before = MeasureStateOf(*Form->MeasureSignal);
    Form->DisplayDataList.assign(3, T_DATASET_FOR_DISPLAY{-7, 7});
    Form->DisplayData = T_DATASET_FOR_DISPLAY{-9, 9};

    Redraw();
    EXPECT_TRUE(Traces().empty());
    EXPECT_FALSE(Operations.empty()) << "the frame is still drawn";
    EXPECT_TRUE(MeasureStateOf(*Form->MeasureSignal) == before) << "the measuring object was called";
    ASSERT_EQ(Form->DisplayDataList.size(), 3u);
    EXPECT_EQ(Form->DisplayDataList[0].Max, 7);
    EXPECT_EQ(Form->DisplayData.Min, -9);
  }
}

// A resolution the plot cannot pass to Measure (set with the change handler
// off, since the window keeps such values out of the box as they are typed):
// the redraw beeps once and draws no trace, and no sample is measured.
TEST_F(WaveformTest, ResolutionOutside1To65535BeepsAndDrawsNoTrace) {
  Show(true, true, false);
  Redraw();
  ASSERT_EQ(Traces().size(), 2u);
  for (const char* text : {"0", "-1", "65536", "131072", "2147483647"}) {
    SCOPED_TRACE(std::string("resolution ") + text);
    SetResolutionTextUnchecked(text);
    const unsigned long beeps = Seams::BeepCount();
    Redraw();
    EXPECT_EQ(Seams::BeepCount(), beeps + 1);
    EXPECT_TRUE(Traces().empty());
    EXPECT_EQ(OperationsOf(TCanvasOperation::TextOut).size(), 14u) << "the frame takes any integer";
    EXPECT_TRUE(Form->DisplayDataList.empty());
    EXPECT_EQ(MeasureStateOf(*Form->MeasureSignal).HasValue, 0) << "a sample was measured";
  }
  SetResolutionTextUnchecked("65535");
  const unsigned long beeps = Seams::BeepCount();
  Redraw();
  EXPECT_EQ(Seams::BeepCount(), beeps);
  EXPECT_EQ(Traces().size(), 2u) << "65535 is the largest count Measure takes";
}

// A file: its samples are drawn in file mode, beyond the frame and clipped
// by the canvas only; demo mode draws the sine even while a file is loaded.
TEST_F(WaveformTest, FileSamplesAreScaledUnlimitedAndDemoModeIgnoresThem) {
  LoadFile("32767\n-32768\n");
  Show(true, false, false);
  Redraw();
  const std::vector<TCanvasOperation> traces = Traces();
  ASSERT_EQ(traces.size(), 1u);
  const std::vector<TPoint>& points = traces[0].points;
  ASSERT_EQ(points.size(), 644u);
  // The first column is (32767, 32767); from the second on the extremes have
  // reached both ends and every column is (-32768, 32767).
  EXPECT_EQ(
      Head(points, 6),
      (std::vector<TPoint>{{40, -1462}, {40, -1462}, {41, 1840}, {41, -1462}, {42, 1840}, {42, -1462}}));
  EXPECT_EQ(points.back(), Point(361, -1462));

  ChooseMenuItem(Form->MenuItemModeDemo);
  ASSERT_TRUE(Form->MenuItemModeDemo->Checked());
  Redraw();
  ASSERT_EQ(Traces().size(), 1u);
  EXPECT_EQ(Head(Traces()[0].points, 4), (std::vector<TPoint>{{40, 189}, {40, 189}, {41, 189}, {41, 173}}));
}

// A paint box of width 0 still has one column, at x = 0.
TEST_F(WaveformTest, ZeroWidthDrawsOneColumnOfTwoPoints) {
  SetGraphSize(0, 378);
  Show(true, false, false);
  Redraw();
  ASSERT_EQ(Traces().size(), 1u);
  EXPECT_EQ(Traces()[0].points, (std::vector<TPoint>{{0, 189}, {0, 189}}));
  EXPECT_EQ(Form->DisplayDataList.size(), 1u);
}

}  // namespace
