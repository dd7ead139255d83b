// View > True Extremes, Shift+F and the plot's clip through the real
// window: each shown trace's columns as bars of their true ranges, measured
// here sample by sample (at view offsets, resolutions up to 65535, past the
// file's end, through the filters, delay-corrected, for the differences),
// drawn in a lighter tint under the traces, which stay as they were; the
// readout naming the same ranges; unticked, the operations of the described
// picture; Shift+F holding every sample of the view; and the traces clipped
// to the plot frame only while the scale is moved.
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "GraphInput.h"
#include "WindowFixture.h"
#include "analysis/TraceValues.h"
#include "gui/GraphGeometry.h"

namespace {

class TrueExtremesTest : public ShownWindowFixture {
 protected:
  void SetDemo(bool demo) {
    if (Form->MenuItemModeDemo->Checked() != demo) ChooseMenuItem(Form->MenuItemModeDemo);
  }
  // Loads the samples in file mode.
  void LoadSamples(const std::vector<int>& samples) {
    SetDemo(false);
    ASSERT_TRUE(Directory.isValid());
    const std::string path = Directory.filePath("signal.csv").toStdString();
    std::ofstream out(path, std::ios::binary);
    for (int sample : samples) out << sample << "\n";
    out.close();
    Form->LoadSignalFile(path);
    ASSERT_EQ(Form->SignalDataCount, static_cast<int>(samples.size()));
  }
  static std::vector<int> RandomSamples(int count, int spread) {
    std::mt19937 random(static_cast<unsigned>(count));
    std::vector<int> samples(static_cast<std::size_t>(count));
    for (int& s : samples) s = static_cast<int>(random() % (2 * spread + 1)) - spread;
    return samples;
  }
  void Show(const std::vector<int>& frames, const std::vector<int>& differences, bool correctDelay) {
    for (int tag = 0; tag < 3; ++tag) {
      const bool shown = std::find(frames.begin(), frames.end(), tag) != frames.end();
      Frame(tag)->CheckBoxShowWave->SetChecked(shown);
      Frame(tag)->CheckBoxCorrectDelay->SetChecked(correctDelay);
    }
    TMenuItem* const items[] = {Form->MenuItemViewRawMinusTypeA, Form->MenuItemViewRawMinusTypeB,
                                Form->MenuItemViewTypeAMinusTypeB};
    for (int d = 0; d < 3; ++d) {
      const bool shown = std::find(differences.begin(), differences.end(), d) != differences.end();
      items[d]->SetChecked(shown);
    }
  }
  void SetView(std::uint16_t resolution, std::int64_t offset) {
    Form->EditTimeResolution->SetText(std::to_string(resolution));
    Form->GraphPlot.View.MoveTo(offset, resolution, Form->GraphPlot.Extent(Form->GraphRequest().Signal));
  }
  // The true range of each shown column of a trace, read value by value:
  // the signal replayed without end, the filters started empty at its
  // first sample, a corrected trace's columns d columns on.
  std::vector<TTrueRange> Reference(const TTrace& trace, std::uint64_t first, std::uint16_t r) const {
    const bool demo = Form->MenuItemModeDemo->Checked();
    const TTraceSignal signal =
        demo ? TTraceSignal::DemoSine()
             : TTraceSignal::RepeatedBuffer(Form->SignalData.get(),
                                            static_cast<std::uint64_t>(Form->SignalDataCount));
    const std::uint16_t delay = !trace.IsDifference() && trace.CorrectDelay ? FilterDelay(trace.Filter) : 0;
    const TTrace read = trace.IsDifference() ? trace : TTrace::Filtered(trace.Filter);
    const TTraceValues values(signal, read);
    const std::size_t shown = static_cast<std::size_t>(GraphGeometry::LastColumn(402, delay)) + 1 - delay;
    std::vector<TTrueRange> ranges(shown);
    std::vector<std::int32_t> column(r);
    for (std::size_t c = 0; c < shown; ++c) {
      values.Read(first + (c + delay) * r, r, column.data());
      const auto [min, max] = std::minmax_element(column.begin(), column.end());
      ranges[c] = TTrueRange{*min, *max};
    }
    return ranges;
  }
  // The bars' operations: the lines drawn before the first trace, after
  // the frame's last tick.
  std::vector<TCanvasOperation> Bars() const {
    std::vector<TCanvasOperation> bars;
    std::size_t firstTrace = 0;
    while (firstTrace < Operations.size() && Operations[firstTrace].kind != TCanvasOperation::Polyline)
      ++firstTrace;
    for (std::size_t k = FrameOperationCount(); k < firstTrace; ++k) bars.push_back(Operations[k]);
    return bars;
  }
  // The operations of the frame as the last redraw drew it: up to the
  // last tick of the horizontal axis, which ends on the bottom edge.
  std::size_t FrameOperationCount() const {
    std::size_t ticks = 0;
    for (std::size_t k = 1; k < Operations.size(); ++k) {
      const TCanvasOperation& from = Operations[k - 1];
      const TCanvasOperation& to = Operations[k];
      if (from.kind == TCanvasOperation::MoveTo && from.points[0].y == GraphGeometry::XTickTop(378) &&
          to.kind == TCanvasOperation::LineTo && to.points[0].y == GraphGeometry::BottomEdge(378))
        if (++ticks == 7) return k + 1;
    }
    return 0;
  }
  std::vector<TCanvasOperation> WithoutBars() const {
    std::vector<TCanvasOperation> rest(Operations.begin(), Operations.begin() + FrameOperationCount());
    for (const TCanvasOperation& operation : Operations)
      if (operation.kind == TCanvasOperation::Polyline) rest.push_back(operation);
    return rest;
  }
  static void ExpectSameOperations(const std::vector<TCanvasOperation>& a,
                                   const std::vector<TCanvasOperation>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      SCOPED_TRACE("operation " + std::to_string(i));
      EXPECT_EQ(a[i].kind, b[i].kind);
      EXPECT_EQ(a[i].points, b[i].points);
      EXPECT_EQ(a[i].text, b[i].text);
      EXPECT_EQ(a[i].penColor, b[i].penColor);
      EXPECT_EQ(a[i].clipped, b[i].clipped);
    }
  }
  QWidget* Graph() const { return vcl::WidgetOf(*Form->ImageGraph); }

  QTemporaryDir Directory;
};

// Every bar lies where the value-by-value range of its column puts it, in
// its trace's order and tint, and the traces over them are the ones drawn
// without bars.
TEST_F(TrueExtremesTest, BarsAreTheColumnsTrueRanges) {
  const std::vector<int> file = RandomSamples(200000, 32768);
  const struct {
    const char* name;
    bool demo;
    std::uint16_t resolution;
    std::int64_t offset;
    std::vector<int> frames;
    std::vector<int> differences;
    bool correctDelay;
  } cases[] = {
      {"demo, r = 1, all frames", true, 1, 0, {0, 1, 2}, {}, false},
      {"demo, r = 37, k = 12345, corrected", true, 37, 12345, {1, 2}, {}, true},
      {"file, r = 1, k = 777, all frames", false, 1, 777, {0, 1, 2}, {}, false},
      {"file, r = 64, k = 1000, corrected filters", false, 64, 1000, {1, 2}, {}, true},
      {"file, r = 500, at the start, differences", false, 500, 0, {}, {0, 1, 2}, false},
      {"file, r = 600, last page, past the end", false, 600, 1000000, {0, 1}, {2}, true},
      {"file, r = 65535, every column wraps", false, 65535, 0, {0, 2}, {1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.demo)
      SetDemo(true);
    else if (Form->SignalDataCount != static_cast<int>(file.size()) || Form->MenuItemModeDemo->Checked())
      LoadSamples(file);
    Show(c.frames, c.differences, c.correctDelay);
    SetView(c.resolution, c.offset);
    if (Form->MenuItemViewTrueExtremes->Checked()) ChooseMenuItem(Form->MenuItemViewTrueExtremes);
    Redraw();
    const std::vector<TCanvasOperation> unticked = Operations;
    ChooseMenuItem(Form->MenuItemViewTrueExtremes);
    ASSERT_TRUE(Form->MenuItemViewTrueExtremes->Checked());
    Redraw();
    ExpectSameOperations(WithoutBars(), unticked);

    const TGraphRequest request = Form->GraphRequest();
    const std::uint64_t first = Form->GraphPlot.DrawnGraph.FirstSample;
    const TValueScale& scale = Form->GraphPlot.Scale;
    const std::vector<TCanvasOperation> bars = Bars();
    // Each shown trace's rows of each column x: its whole bar, from its
    // true Max down to its true Min, both drawn; and those its own column
    // covers from its drawn Max down to its drawn Min (but for the last
    // column, whose Max the polyline leaves out).
    std::map<std::size_t, std::map<int, std::set<int>>> wholeBars, covered;
    for (std::size_t index = 0; index < TRACE_COUNT; ++index) {
      const TTraceRequest& trace = request.Traces[index];
      if (!trace.Show) continue;
      SCOPED_TRACE(trace.Caption);
      const std::vector<TTrueRange> expected = Reference(trace.Trace, first, c.resolution);
      EXPECT_EQ(Form->GraphPlot.DrawnGraph.Traces[index].TrueColumns, expected);
      const std::vector<TTraceColumn>& drawn = Form->GraphPlot.DrawnGraph.Traces[index].Columns;
      ASSERT_EQ(drawn.size(), expected.size());
      for (std::size_t column = 0; column < expected.size(); ++column) {
        const int x = GraphGeometry::ColumnX(402, static_cast<int>(column));
        for (int y = scale.SampleY(378, expected[column].Max); y <= scale.SampleY(378, expected[column].Min);
             ++y)
          wholeBars[index][x].insert(y);
        if (column + 1 < expected.size())
          for (int y = scale.SampleY(378, drawn[column].Max); y <= scale.SampleY(378, drawn[column].Min); ++y)
            covered[index][x].insert(y);
      }
    }
    // At most one call a trace, in their order, in its tint. A bar is drawn
    // but for the rows that something drawn after it covers: any trace's
    // column (the traces are drawn over all bars) or a later trace's bar.
    // So the picture is that of every whole bar drawn under the traces in
    // their order, and no pixel of it is written twice.
    std::size_t k = 0;
    for (std::size_t index = 0; index < TRACE_COUNT; ++index) {
      const TTraceRequest& trace = request.Traces[index];
      if (!trace.Show) continue;
      SCOPED_TRACE(trace.Caption);
      // The rows of each column that nothing drawn later covers.
      std::map<int, std::set<int>> over, needed;
      for (const auto& [x, rows] : wholeBars[index]) {
        for (const auto& [other, columns] : covered) {
          const auto at = columns.find(x);
          if (at != columns.end()) over[x].insert(at->second.begin(), at->second.end());
        }
        for (const auto& [other, columns] : wholeBars) {
          const auto at = columns.find(x);
          if (other > index && at != columns.end()) over[x].insert(at->second.begin(), at->second.end());
        }
        for (int y : rows)
          if (over[x].count(y) == 0) needed[x].insert(y);
      }
      if (needed.empty()) continue;  // nothing of its bars would show: no call
      ASSERT_GT(bars.size(), k);
      const TCanvasOperation& segments = bars[k++];
      ASSERT_EQ(segments.kind, TCanvasOperation::Segments);
      EXPECT_NE(segments.penColor, trace.Color) << "a lighter tint";
      std::map<int, std::set<int>> given;
      for (std::size_t p = 0; p + 1 < segments.points.size(); p += 2) {
        ASSERT_EQ(segments.points[p].x, segments.points[p + 1].x) << "a bar is vertical";
        for (int y = segments.points[p].y; y < segments.points[p + 1].y; ++y) {
          EXPECT_EQ(given[segments.points[p].x].count(y), 0u) << "a row drawn twice";
          given[segments.points[p].x].insert(y);
        }
      }
      EXPECT_EQ(given, needed);
    }
    EXPECT_EQ(k, bars.size()) << "the bars of each shown trace, nothing else";
  }
}

// The bar's colour is lighter than its trace's in every part, and never the
// plot's gray.
TEST_F(TrueExtremesTest, BarsAreALighterTintOfTheirTrace) {
  Show({0, 1, 2}, {}, false);
  ChooseMenuItem(Form->MenuItemViewTrueExtremes);
  Frame(0)->PanelColor->SetColor(clBlack);
  Redraw();
  const std::vector<TCanvasOperation> bars = Bars();
  ASSERT_FALSE(bars.empty());
  const TColor colors[] = {clBlack, Frame(1)->PanelColor->Color(), Frame(2)->PanelColor->Color()};
  ASSERT_EQ(bars.size(), 3u) << "one call a trace";
  for (std::size_t t = 0; t < 3; ++t) {
    SCOPED_TRACE(t);
    const auto tint = static_cast<std::uint32_t>(bars[t].penColor);
    const auto trace = static_cast<std::uint32_t>(colors[t]);
    EXPECT_NE(tint, static_cast<std::uint32_t>(clGray));
    for (int shift = 0; shift < 24; shift += 8) {
      const std::uint32_t part = (tint >> shift) & 0xFF, original = (trace >> shift) & 0xFF;
      EXPECT_TRUE(part > original || original == 0xFF) << "part " << shift;
    }
  }
}

// The readout's range of a column is its bar's.
TEST_F(TrueExtremesTest, ReadoutNamesTheBarsRange) {
  LoadSamples(RandomSamples(50000, 20000));
  Show({1}, {0}, false);
  SetView(250, 30);
  ChooseMenuItem(Form->MenuItemViewTrueExtremes);
  Redraw();
  const int column = 100;
  GraphInput::Hover(Form->ImageGraph, GraphGeometry::ColumnX(402, column), 189);
  const String readout = Form->ImageGraph->Hint();
  for (std::size_t index : {std::size_t{1}, FRAME_TRACE_COUNT}) {
    const TDrawnTrace& trace = Form->GraphPlot.DrawnGraph.Traces[index];
    const TTrueRange bar = trace.TrueColumns[column];
    SCOPED_TRACE(trace.Caption);
    EXPECT_NE(readout.find(std::to_string(bar.Min) + " to " + std::to_string(bar.Max) + "   drawn"),
              String::npos)
        << readout;
  }
}

// Shift+F and View's Fit item bring every sample of the view onto the
// scale, also the one -32768 the drawn columns may trim away, with and
// without True Extremes.
TEST_F(TrueExtremesTest, FitHoldsEverySampleOfTheView) {
  // A rising ramp: every column's maximum rises above the one before, so
  // the column rule trims each column's bottom to the previous top, and
  // the drawn columns never reach the one -32768.
  std::vector<int> samples(100000);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = -10000 + static_cast<int>(i / 10);
  samples[54321] = -32768;
  LoadSamples(samples);
  Show({0}, {}, false);
  for (bool ticked : {false, true}) {
    SCOPED_TRACE(ticked ? "ticked" : "unticked");
    if (Form->MenuItemViewTrueExtremes->Checked() != ticked) ChooseMenuItem(Form->MenuItemViewTrueExtremes);
    for (bool menu : {false, true}) {
      SCOPED_TRACE(menu ? "View > Fit" : "Shift+F");
      GraphInput::Key(Graph(), Qt::Key_Home, Qt::ShiftModifier);
      SetView(256, 0);  // the view ends before the file does
      Redraw();
      ClickWidget(Form->ImageGraph);
      if (menu)
        ChooseMenuItem(Form->MenuItemViewScaleFit);
      else
        GraphInput::Key(Graph(), Qt::Key_F, Qt::ShiftModifier);
      Redraw();
      const TValueScale& scale = Form->GraphPlot.Scale;
      EXPECT_LE(scale.SampleY(378, -32768), GraphGeometry::BottomEdge(378));
      EXPECT_GE(scale.SampleY(378, -10000 + 322 * 256 / 10), GraphGeometry::TopEdge(378));
    }
  }
}

// At a moved scale the bars and traces are drawn clipped to the plot frame
// and nothing else is; at the described scale nothing is clipped.
TEST_F(TrueExtremesTest, TracesAreClippedOnlyWhileTheScaleIsMoved) {
  Show({0, 1}, {}, false);
  ChooseMenuItem(Form->MenuItemViewTrueExtremes);
  ClickWidget(Form->ImageGraph);
  Redraw();
  for (const TCanvasOperation& operation : Operations) EXPECT_FALSE(operation.clipped);

  GraphInput::Key(Graph(), Qt::Key_Up, Qt::ShiftModifier);
  GraphInput::Key(Graph(), Qt::Key_Up, Qt::ShiftModifier);
  Redraw();
  const TRect inside = Rect(GraphGeometry::LeftEdge(402), GraphGeometry::TopEdge(378) + 1,
                            GraphGeometry::RightEdge(402) + 1, GraphGeometry::BottomEdge(378) - 1);
  const std::size_t frame = FrameOperationCount();
  ASSERT_GT(frame, 0u);
  ASSERT_GT(Operations.size(), frame);
  for (std::size_t i = 0; i < Operations.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Operations[i].clipped, i >= frame);
    if (Operations[i].clipped) {
      EXPECT_EQ(Operations[i].clip.Left, inside.Left);
      EXPECT_EQ(Operations[i].clip.Top, inside.Top);
      EXPECT_EQ(Operations[i].clip.Right, inside.Right);
      EXPECT_EQ(Operations[i].clip.Bottom, inside.Bottom);
    }
  }
  // The pixels above the frame stay the background's, though the magnified
  // demo runs past the top.
  const TCanvas& canvas = *Form->ImageGraph->Canvas();
  for (int x = GraphGeometry::LeftEdge(402) + 2; x < GraphGeometry::RightEdge(402) - 2; ++x)
    EXPECT_EQ(canvas.Pixels(x, GraphGeometry::TopEdge(378) - 3), clGray) << x;
  EXPECT_FALSE(Form->ImageGraph->Canvas()->Clipped()) << "the clip is removed after the traces";
}

}  // namespace
