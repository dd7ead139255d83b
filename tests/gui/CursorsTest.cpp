// Cursors A and B through the real window: placing them under the pointer,
// their lines staying on their samples as the view moves and zooms, never
// drawn outside the view, dragged, removed, gone with a new signal; and the
// Statistics window's cursor section with its selection of A ... B.

#include <sstream>

#include "GraphInput.h"
#include "WindowFixture.h"
#include "gui/GraphGeometry.h"
#include "tests/console/ChildProcess.h"
#include "tests/support/RandomSamples.h"
#include "tests/support/TestFolder.h"

namespace {

class CursorsTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(ShowAndSettle());
  }

  // Random samples divided by 100, near the zero line, so that the rows
  // near the plot's top show only the background and the cursors.
  String LoadFile(std::size_t count, const String& name = "signal.csv") {
    std::string lines;
    for (std::int16_t s : RandomSamples(count, 3)) lines += std::to_string(s / 100) + "\n";
    const String path = Folder.Write(name, lines);
    if (Form->MenuItemModeDemo->Checked()) ChooseMenuItem(Form->MenuItemModeDemo);
    Form->LoadSignalFile(path);
    Frame(0)->CheckBoxShowWave->SetChecked(true);
    Form->Timer->SetEnabled(true);
    EXPECT_TRUE(WaitForRedraw());
    return path;
  }

  QWidget* Graph() const { return vcl::WidgetOf(*Form->ImageGraph); }
  int Left() const { return GraphGeometry::LeftEdge(Form->ImageGraph->Width()); }
  // A row inside the plot, a few pixels under its top edge.
  int Row() const { return GraphGeometry::TopEdge(Form->ImageGraph->Height()) + 5; }

  // Points at (x, Row()) and presses a key there.
  void KeyAt(int x, Qt::Key key) {
    GraphInput::Hover(Form->ImageGraph, x, Row());
    GraphInput::Key(Graph(), key);
  }

  // The x of every pixel of the plot's row in the colour.
  std::vector<int> XsOf(TColor color) const {
    std::vector<int> xs;
    const int right = GraphGeometry::RightEdge(Form->ImageGraph->Width());
    for (int x = Left(); x < right; ++x)
      if (Form->ImageGraph->Canvas()->Pixels(x, Row()) == color) xs.push_back(x);
    return xs;
  }
  // Where the view draws a sample's column: its x, or -1 outside the view.
  int ExpectedX(std::uint64_t sample) const {
    const TDrawnGraph& drawn = Form->GraphPlot.DrawnGraph;
    if (sample < drawn.FirstSample) return -1;
    const std::uint64_t column = (sample - drawn.FirstSample) / drawn.Resolution;
    if (column >= static_cast<std::uint64_t>(Form->GraphPlot.PlotColumnCount())) return -1;
    return GraphGeometry::ColumnX(Form->ImageGraph->Width(), static_cast<int>(column));
  }
  // The names drawn above the plot.
  std::vector<String> Labels() const {
    std::vector<String> labels;
    for (const TCanvasOperation& op : OperationsOf(TCanvasOperation::TextOut))
      if (op.text == "A" || op.text == "B") labels.push_back(op.text);
    return labels;
  }
  // Checks that cursor `which` is drawn where its sample is, or not at all.
  void ExpectCursorDrawn(std::size_t which) {
    const std::uint64_t sample = Form->GraphPlot.Cursors.Cursor[which].Sample;
    const int x = ExpectedX(sample);
    if (x < 0)
      EXPECT_TRUE(XsOf(CURSOR_COLORS[which]).empty()) << "sample " << sample << " is outside the view";
    else
      EXPECT_EQ(XsOf(CURSOR_COLORS[which]), std::vector<int>{x}) << "sample " << sample;
  }

  TestFolder Folder;
};

TEST_F(CursorsTest, PlacedOnTheSampleUnderThePointerAtAnyResolution) {
  LoadFile(100000);
  const struct {
    const char* name;
    const char* resolution;
    std::int64_t offset;  // the view's first column
    int column;           // under the pointer
    std::uint64_t sample;
  } rows[] = {
      {"r = 1 at the start", "1", 0, 50, 50},
      {"r = 1 moved", "1", 1234, 7, 1241},
      {"r = 7 moved: the column's first sample", "7", 300, 10, 7 * 310},
      {"r = 100, near the plot's end", "100", 2, 310, 100 * 312},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Form->EditTimeResolution->SetText(row.resolution);
    const auto r = static_cast<std::uint16_t>(std::stoi(row.resolution));
    Form->GraphPlot.View.MoveTo(row.offset, r, TViewExtent(100000, 322));
    ASSERT_NO_FATAL_FAILURE(Redraw());
    KeyAt(Left() + row.column, Qt::Key_A);
    KeyAt(Left() + row.column + 3, Qt::Key_B);
    ASSERT_TRUE(WaitForRedraw());
    EXPECT_EQ(Form->GraphPlot.Cursors.Cursor[CURSOR_A].Sample, row.sample);
    EXPECT_EQ(Form->GraphPlot.Cursors.Cursor[CURSOR_B].Sample, row.sample + 3u * r);
    ASSERT_NO_FATAL_FAILURE(Redraw());
    ExpectCursorDrawn(CURSOR_A);
    ExpectCursorDrawn(CURSOR_B);
    EXPECT_EQ(Labels(), (std::vector<String>{"A", "B"}));
  }
}

// Beyond a short file's last sample the plot's columns replay the file; a
// cursor goes on its last sample there.
TEST_F(CursorsTest, PastTheLastSampleOnTheLast) {
  LoadFile(100);
  KeyAt(Left() + 200, Qt::Key_A);
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Form->GraphPlot.Cursors.Cursor[CURSOR_A].Sample, 99u);
}

TEST_F(CursorsTest, StayOnTheirSamplesThroughMovesAndZoomsAndAreNotDrawnOutsideTheView) {
  LoadFile(100000);
  Form->EditTimeResolution->SetText("4");
  ASSERT_TRUE(WaitForRedraw());
  Form->GraphPlot.View.MoveTo(1000, 4, TViewExtent(100000, 322));
  ASSERT_NO_FATAL_FAILURE(Redraw());
  KeyAt(Left() + 100, Qt::Key_A);
  KeyAt(Left() + 200, Qt::Key_B);
  ASSERT_TRUE(WaitForRedraw());
  const std::uint64_t a = Form->GraphPlot.Cursors.Cursor[CURSOR_A].Sample;
  const std::uint64_t b = Form->GraphPlot.Cursors.Cursor[CURSOR_B].Sample;
  ASSERT_EQ(a, 4u * 1100);
  ASSERT_EQ(b, 4u * 1200);
  const struct {
    const char* name;
    std::function<void()> input;
    int aShown, bShown;  // 1: in the view, 0: outside it, -1: either
  } steps[] = {
      {"Right: a tenth of the plot on", [&] { GraphInput::Key(Graph(), Qt::Key_Right); }, 1, 1},
      {"a drag of 160 pixels to the right: B leaves the view",
       [&] {
         GraphInput::Drag(Form->ImageGraph, 80, 300, {150, 200, 240});
       },
       1, 0},
      {"a drag of 240 pixels to the left: A leaves the view",
       [&] {
         GraphInput::Drag(Form->ImageGraph, 300, 300, {200, 60});
       },
       0, 1},
      {"a notch out about the pointer", [&] { GraphInput::Wheel(Form->ImageGraph, Left() + 10, 300, -120); },
       -1, 1},
      {"three notches in about B", [&] { GraphInput::Wheel(Form->ImageGraph, ExpectedX(b), 300, 360); }, 0,
       1},
      {"End: both before the view", [&] { GraphInput::Key(Graph(), Qt::Key_End); }, 0, 0},
      {"Home: both after it", [&] { GraphInput::Key(Graph(), Qt::Key_Home); }, 0, 0},
      {"F: the whole file", [&] { GraphInput::Key(Graph(), Qt::Key_F); }, 1, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.input();
    ASSERT_TRUE(WaitForRedraw());
    ASSERT_NO_FATAL_FAILURE(Redraw());
    EXPECT_EQ(Form->GraphPlot.Cursors.Cursor[CURSOR_A].Sample, a);
    EXPECT_EQ(Form->GraphPlot.Cursors.Cursor[CURSOR_B].Sample, b);
    if (step.aShown >= 0) {
      EXPECT_EQ(ExpectedX(a) >= 0, step.aShown == 1);
    }
    if (step.bShown >= 0) {
      EXPECT_EQ(ExpectedX(b) >= 0, step.bShown == 1);
    }
    ExpectCursorDrawn(CURSOR_A);
    ExpectCursorDrawn(CURSOR_B);
    EXPECT_EQ(Labels().size(), (ExpectedX(a) >= 0 ? 1u : 0u) + (ExpectedX(b) >= 0 ? 1u : 0u));
  }
}

// A left drag that begins on a cursor's line moves the cursor, column by
// column, and leaves the view where it was; one beside it moves the view.
TEST_F(CursorsTest, DragMovesTheCursorInsteadOfTheView) {
  LoadFile(100000);
  Form->EditTimeResolution->SetText("3");
  ASSERT_TRUE(WaitForRedraw());
  KeyAt(Left() + 100, Qt::Key_A);
  KeyAt(Left() + 150, Qt::Key_B);
  ASSERT_TRUE(WaitForRedraw());
  GraphInput::Drag(Form->ImageGraph, Left() + 102, 200, {Left() + 120, Left() + 140});
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Form->GraphPlot.Cursors.Cursor[CURSOR_A].Sample, 3u * 140);
  EXPECT_EQ(Form->GraphPlot.Cursors.Cursor[CURSOR_B].Sample, 3u * 150) << "B stays";
  EXPECT_TRUE(Form->GraphPlot.View.AtStart()) << "the view stays";
  ASSERT_NO_FATAL_FAILURE(Redraw());
  ExpectCursorDrawn(CURSOR_A);

  GraphInput::Drag(Form->ImageGraph, Left() + 200, 200, {Left() + 190, Left() + 180});
  ASSERT_TRUE(WaitForRedraw());
  EXPECT_EQ(Form->GraphPlot.View.Offset(3, TViewExtent(100000, 322)), 20u) << "away from a line: the view";
  EXPECT_EQ(Form->GraphPlot.Cursors.Cursor[CURSOR_A].Sample, 3u * 140);
}

// Delete removes both, and the picture is again the one without cursors,
// pixel for pixel; a new signal has none.
TEST_F(CursorsTest, DeleteAndANewSignalLeaveThePictureWithoutCursors) {
  LoadFile(5000);
  ASSERT_NO_FATAL_FAILURE(Redraw());
  const std::vector<TCanvasOperation> without = Operations;
  KeyAt(Left() + 10, Qt::Key_A);
  KeyAt(Left() + 20, Qt::Key_B);
  ASSERT_TRUE(WaitForRedraw());
  ASSERT_NO_FATAL_FAILURE(Redraw());
  EXPECT_EQ(Operations.size(), without.size() + 2 * 3) << "a line and a label each";
  GraphInput::Key(Graph(), Qt::Key_Delete);
  ASSERT_TRUE(WaitForRedraw());
  ASSERT_NO_FATAL_FAILURE(Redraw());
  ASSERT_EQ(Operations.size(), without.size());
  for (std::size_t i = 0; i < without.size(); ++i) {
    EXPECT_EQ(Operations[i].kind, without[i].kind);
    EXPECT_EQ(Operations[i].points, without[i].points);
    EXPECT_EQ(Operations[i].penColor, without[i].penColor);
    EXPECT_EQ(Operations[i].text, without[i].text);
  }

  KeyAt(Left() + 10, Qt::Key_A);
  ASSERT_TRUE(WaitForRedraw());
  LoadFile(5000, "other.csv");
  ASSERT_NO_FATAL_FAILURE(Redraw());
  EXPECT_TRUE(XsOf(CURSOR_COLORS[CURSOR_A]).empty());
  EXPECT_TRUE(Labels().empty());
}

// The Statistics window while cursors are placed.
class CursorStatisticsTest : public CursorsTest {
 protected:
  void OpenStatistics() {
    ChooseMenuItem(Form->MenuItemViewStatistics);
    ASSERT_NE(Form->FormStatistics, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !Form->FormStatistics->Pending(); }));
  }
  // The window's text after its first empty line: the cursor section.
  std::vector<std::string> CursorLines() const {
    std::vector<std::string> lines;
    std::istringstream text(Form->FormStatistics->Text());
    bool section = false;
    for (std::string line; std::getline(text, line);) {
      if (line.empty()) section = true;
      if (section) lines.push_back(line);
    }
    return lines;
  }
  // Waits for the statistics of the next redraw.
  void Settle() {
    ASSERT_TRUE(WaitForRedraw());
    ASSERT_TRUE(PumpUntil([&] { return !Form->FormStatistics->Pending(); }));
  }
};

TEST_F(CursorStatisticsTest, SectionGivesSamplesTimesAndValues) {
  LoadFile(100000);
  ASSERT_NO_FATAL_FAILURE(OpenStatistics());
  EXPECT_TRUE(CursorLines().empty()) << "no section without cursors";
  const std::string none = Frame(0)->GroupBoxFilterType->Caption();
  auto value = [&](std::uint64_t sample) { return std::to_string(Form->SignalData[sample]); };

  KeyAt(Left() + 100, Qt::Key_A);
  ASSERT_NO_FATAL_FAILURE(Settle());
  EXPECT_EQ(CursorLines(), (std::vector<std::string>{"", "Cursor\tSample", "A\t100", "B", "",
                                                     "Trace\tat A\tat B", none + "\t" + value(100) + "\t"}));

  KeyAt(Left() + 300, Qt::Key_B);
  ASSERT_NO_FATAL_FAILURE(Settle());
  EXPECT_EQ(CursorLines(),
            (std::vector<std::string>{"", "Cursor\tSample", "A\t100", "B\t300", "B - A (ΔN, Δt)\t200", "",
                                      "Trace\tat A\tat B", none + "\t" + value(100) + "\t" + value(300),
                                      "S: select the samples A ... B"}));

  // With a rate: the times, Δt and 1/Δt.
  Form->SetSampleRate(1000);
  ASSERT_NO_FATAL_FAILURE(Settle());
  const std::vector<std::string> timed = CursorLines();
  ASSERT_GE(timed.size(), 5u);
  EXPECT_EQ(timed[1], "Cursor\tSample\tTime\t1/Δt");
  EXPECT_EQ(timed[2], "A\t100\t100 ms");
  EXPECT_EQ(timed[3], "B\t300\t300 ms");
  EXPECT_EQ(timed[4], "B - A (ΔN, Δt)\t200\t200 ms\t5 Hz");

  // At r = 10 a cursor's value is the true range of the column it starts.
  Form->EditTimeResolution->SetText("10");
  ASSERT_NO_FATAL_FAILURE(Settle());
  auto range = [&](std::uint64_t first) {
    int min = 100000, max = -100000;
    for (std::uint64_t s = first; s < first + 10; ++s) {
      min = std::min<int>(min, Form->SignalData[s]);
      max = std::max<int>(max, Form->SignalData[s]);
    }
    return min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
  };
  const std::vector<std::string> wide = CursorLines();
  ASSERT_EQ(wide.size(), 9u);
  EXPECT_EQ(wide[7], none + "\t" + range(100) + "\t" + range(300));
}

// S in the Statistics window selects A ... B (B before A too): its figures
// are those of `sigmetra stats --from A --to B+1`.
TEST_F(CursorStatisticsTest, SelectingAToBGivesTheFiguresOfTheCommandLine) {
  const String file = LoadFile(100000);
  Form->EditTimeResolution->SetText("5");
  ASSERT_TRUE(WaitForRedraw());
  ASSERT_NO_FATAL_FAILURE(OpenStatistics());
  KeyAt(Left() + 250, Qt::Key_A);
  KeyAt(Left() + 40, Qt::Key_B);
  ASSERT_NO_FATAL_FAILURE(Settle());
  QWidget* statistics = vcl::WidgetOf(*Form->FormStatistics->PaintBoxStatistics);
  GraphInput::Key(statistics, Qt::Key_S);
  ASSERT_NO_FATAL_FAILURE(Settle());
  ASSERT_TRUE(Form->GraphPlot.Selection.Active);
  EXPECT_EQ(Form->GraphPlot.Selection.First, 200u);
  EXPECT_EQ(Form->GraphPlot.Selection.Last, 1251u);

  std::istringstream text(Form->FormStatistics->Text());
  std::string header, row;
  std::getline(text, header);
  std::getline(text, row);
  std::vector<std::string> cells;
  std::istringstream fields(row);
  for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
  ASSERT_EQ(cells.size(), 11u);
  EXPECT_EQ(cells[1], "200");
  EXPECT_EQ(cells[2], "1250");
  ChildProcess sigmetra(SIGMETRA_PATH, ChildProcess::Input::Closed, ChildProcess::OutputTo::Pipe, "",
                        {"stats", "--from", "200", "--to", "1251", file});
  ASSERT_TRUE(sigmetra.Wait(std::chrono::seconds(20)));
  EXPECT_EQ(sigmetra.ExitStatus(), 0) << sigmetra.Errors();
  EXPECT_EQ(sigmetra.Output(), "samples " + cells[3] + "\nmin " + cells[4] + " at " + cells[5] + "\nmax " +
                                   cells[6] + " at " + cells[7] + "\npeak-to-peak " + cells[8] + "\nmean " +
                                   cells[9] + "\nrms " + cells[10] + "\n");
}

}  // namespace
