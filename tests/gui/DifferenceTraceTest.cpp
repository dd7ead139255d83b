// The difference traces through the real window: each item of the View menu
// draws its difference, in its own colour, where the sample-by-sample
// computation from the engine's own output puts it (demo and file, at view
// offsets, with and without the frames' delay correction, on a moved
// scale); the readout names them; unticked, the picture is the one before.
#include <QTemporaryDir>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "GraphInput.h"
#include "WindowFixture.h"
#include "engine/DifferenceTable.h"
#include "gui/GraphGeometry.h"
#include "tests/support/DifferenceReference.h"

namespace {

class DifferenceTraceTest : public ShownWindowFixture {
 protected:
  TMenuItem* Item(std::size_t difference) const {
    TMenuItem* const items[] = {Form->MenuItemViewRawMinusTypeA, Form->MenuItemViewRawMinusTypeB,
                                Form->MenuItemViewTypeAMinusTypeB};
    return items[difference];
  }
  void SetDemo(bool demo) {
    if (Form->MenuItemModeDemo->Checked() != demo) ChooseMenuItem(Form->MenuItemModeDemo);
  }
  // Random samples over the whole 16-bit range, loaded in file mode.
  void LoadFile(int count) {
    SetDemo(false);
    ASSERT_TRUE(Directory.isValid());
    const std::string path = Directory.filePath("signal.csv").toStdString();
    std::ofstream out(path, std::ios::binary);
    std::mt19937 random(static_cast<unsigned>(count));
    for (int i = 0; i < count; ++i) out << static_cast<int>(random() % 65536) - 32768 << "\n";
    out.close();
    Form->LoadSignalFile(path);
    ASSERT_EQ(Form->SignalDataCount, count);
  }
  // The points the sample-by-sample computation puts the difference at, on
  // the window's scale.
  std::vector<TPoint> Model(std::size_t difference, std::uint32_t first, std::uint16_t resolution) const {
    const difference_reference::Signal signal{Form->MenuItemModeDemo->Checked(), Form->SignalData.get(),
                                              Form->SignalDataCount};
    const std::size_t columns = static_cast<std::size_t>(GraphGeometry::LastColumn(402, 0)) + 1;
    const std::vector<T_DIFFERENCE_FOR_DISPLAY> expected = difference_reference::DifferenceColumns(
        signal, static_cast<std::uint16_t>(difference), first, resolution, columns);
    const TValueScale& scale = Form->GraphPlot.Scale;
    std::vector<TPoint> points;
    for (std::size_t c = 0; c < expected.size(); ++c) {
      const int x = GraphGeometry::ColumnX(402, static_cast<int>(c));
      points.push_back(Point(x, scale.SampleY(378, expected[c].Min)));
      points.push_back(Point(x, scale.SampleY(378, expected[c].Max)));
    }
    return points;
  }
  std::vector<TCanvasOperation> Traces() const { return OperationsOf(TCanvasOperation::Polyline); }

  QTemporaryDir Directory;
};

TEST_F(DifferenceTraceTest, EachIsDrawnWhereTheSampleBySampleComputationPutsIt) {
  const struct {
    const char* name;
    bool demo;
    std::uint16_t resolution;
    std::int64_t offset;
    int scaleNotches;  // Shift+Up presses before drawing
  } views[] = {
      {"demo at the start", true, 1, 0, 0},
      {"demo, r = 7, k = 12347, magnified", true, 7, 12347, 2},
      {"file, r = 3, k = 1000", false, 3, 1000, 0},
      {"file, r = 1, at its last page, magnified", false, 1, 4999, 3},
      {"file, r = 100, at the start", false, 100, 0, 0},
      // Columns longer than the file's summary answers, passing its end.
      {"file, r = 2000, at the start", false, 2000, 0, 0},
  };
  for (const auto& v : views) {
    SCOPED_TRACE(v.name);
    if (!v.demo && !Form->SignalData) LoadFile(5000);
    SetDemo(v.demo);
    Form->EditTimeResolution->SetText(std::to_string(v.resolution));
    const TViewExtent extent = Form->GraphPlot.Extent(Form->GraphRequest().Signal);
    Form->GraphPlot.View.MoveTo(v.offset, v.resolution, extent);
    Form->GraphPlot.Scale.Reset();
    for (int i = 0; i < v.scaleNotches; ++i) Form->GraphPlot.ScaleIn();
    // The view stops at a file's last page.
    const std::uint32_t first = Form->GraphPlot.View.FirstSample(v.resolution, extent);
    if (v.offset > 0) {
      EXPECT_GT(first, 0u) << "away from the start";
    }
    // The Type A trace beside it, with and without its delay corrected in
    // every frame: the differences take the delays out themselves.
    Frame(1)->CheckBoxShowWave->SetChecked(true);
    for (bool correct : {false, true}) {
      for (int tag = 0; tag < 3; ++tag) Frame(tag)->CheckBoxCorrectDelay->SetChecked(correct);
      for (std::size_t d = 0; d < DIFFERENCE_COUNT; ++d) {
        SCOPED_TRACE(Item(d)->Caption() + (correct ? ", delays corrected" : ""));
        for (std::size_t other = 0; other < DIFFERENCE_COUNT; ++other) Item(other)->SetChecked(other == d);
        Redraw();
        ASSERT_EQ(Traces().size(), 2u) << "the Type A trace, then the difference";
        EXPECT_EQ(Traces()[1].penColor, DIFFERENCE_COLORS[d]);
        EXPECT_EQ(Traces()[1].points, Model(d, first, v.resolution));
        // The first difference drawn on the file had its summary built.
        EXPECT_EQ(Form->Signal.DifferenceSummary() != nullptr, !v.demo);
      }
    }
  }
}

// Choosing an item ticks it and requests the redraw; all three are drawn
// after the frames' traces in their order; the readout names each; unticked
// again, the picture is the one before, operation for operation.
// The layout's captions and tags and the plot's colours are those of the
// engine's tables of filters and differences, row by row.
TEST_F(DifferenceTraceTest, TheWindowShowsTheRowsOfTheFilterAndDifferenceTables) {
  ASSERT_EQ(DIFFERENCE_ROW_COUNT, DIFFERENCE_COUNT);
  for (std::size_t d = 0; d < DIFFERENCE_COUNT; ++d) {
    SCOPED_TRACE(DIFFERENCES[d].Caption);
    EXPECT_EQ(Item(d)->Caption(), DIFFERENCES[d].Caption);
    EXPECT_EQ(DIFFERENCE_COLORS[d], static_cast<TColor>(DIFFERENCES[d].Color));
  }
  for (std::size_t k = 0; k < FILTER_COUNT; ++k) {
    SCOPED_TRACE(FILTERS[k].Caption);
    EXPECT_EQ(Frame(static_cast<int>(k))->GroupBoxFilterType->Caption(), FILTERS[k].Caption);
    EXPECT_EQ(Frame(static_cast<int>(k))->Tag(), FILTERS[k].Selector);
  }
}

TEST_F(DifferenceTraceTest, MenuTicksThemTheReadoutNamesThemAndUntickedThePictureIsBack) {
  Frame(0)->CheckBoxShowWave->SetChecked(true);
  Redraw();
  const std::vector<TCanvasOperation> before = Operations;

  for (std::size_t d = 0; d < DIFFERENCE_COUNT; ++d) {
    ASSERT_TRUE(PumpUntil([&] { return !RedrawRequested(); }));
    ChooseMenuItem(Item(d));
    EXPECT_TRUE(Item(d)->Checked());
    EXPECT_TRUE(Form->Timer->Enabled());
  }
  Redraw();
  ASSERT_EQ(Traces().size(), 4u);
  for (std::size_t d = 0; d < DIFFERENCE_COUNT; ++d) {
    EXPECT_EQ(Traces()[1 + d].penColor, DIFFERENCE_COLORS[d]);
    EXPECT_EQ(Traces()[1 + d].points, Model(d, 0, 1));
  }

  const int column = 17;
  GraphInput::Hover(Form->ImageGraph, 40 + column, 100);
  const TDrawnGraph& drawn = Form->GraphPlot.DrawnGraph;
  // At one sample per column each line gives the column's one value and
  // the range its drawn column shows.
  auto drawnRange = [](const auto& shown) {
    return std::to_string(shown.Min) + " to " + std::to_string(shown.Max);
  };
  String expected = "Sample 17\nFilterType : None   sample " + std::to_string(DEMO_WAVE_TABLE[17]) +
                    "   drawn " + drawnRange(drawn.Traces[0].Columns[column]);
  const char* const names[] = {"Raw \u2212 Type A", "Raw \u2212 Type B", "Type A \u2212 Type B"};
  for (std::size_t d = 0; d < DIFFERENCE_COUNT; ++d) {
    const T_DIFFERENCE_FOR_DISPLAY value = difference_reference::DifferenceColumns(
        {true, nullptr, 0}, static_cast<std::uint16_t>(d), column, 1, 1)[0];
    expected += "\n" + String(names[d]) + "   difference " + std::to_string(value.Min) + "   drawn " +
                drawnRange(drawn.Difference(d).Columns[column]);
  }
  EXPECT_EQ(Form->ImageGraph->Hint(), expected);

  for (std::size_t d = 0; d < DIFFERENCE_COUNT; ++d) ChooseMenuItem(Item(d));
  EXPECT_FALSE(Item(0)->Checked());
  Redraw();
  ASSERT_EQ(Operations.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(Operations[i].points, before[i].points) << "operation " << i;
    EXPECT_EQ(Operations[i].penColor, before[i].penColor) << "operation " << i;
  }
}

// A difference alone, with no frame shown, is drawn and fits the scale
// (Shift+F); with no signal (file mode, no file) nothing is drawn.
TEST_F(DifferenceTraceTest, AloneItIsDrawnAndFittedAndWithoutSignalNothing) {
  Item(DIFFERENCE_TYPE_A_TYPE_B)->SetChecked(true);
  Redraw();
  ASSERT_EQ(Traces().size(), 1u);
  std::int32_t low = INT32_MAX, high = INT32_MIN;
  for (const TTraceColumn& column : Form->GraphPlot.DrawnGraph.Difference(2).Columns) {
    low = std::min(low, column.Min);
    high = std::max(high, column.Max);
  }
  ClickWidget(Form->ImageGraph);
  GraphInput::Key(vcl::WidgetOf(*Form->ImageGraph), Qt::Key_F, Qt::ShiftModifier);
  Redraw();
  const TValueScale& scale = Form->GraphPlot.Scale;
  EXPECT_EQ(scale.Centre(), low + (high - low) / 2);
  EXPECT_GE(scale.Range(), TValueScale::NARROWEST_RANGE);
  EXPECT_EQ(Traces()[0].points, Model(DIFFERENCE_TYPE_A_TYPE_B, 0, 1));

  SetDemo(false);
  Redraw();
  EXPECT_TRUE(Traces().empty());
}

}  // namespace
