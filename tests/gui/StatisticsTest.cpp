// View > Statistics: the tool window follows the view, its figures are those
// `sigmetra stats` prints for the same file and range, and Ctrl+C copies
// them.

#include <QKeyEvent>
#include <sstream>

#include "GraphInput.h"
#include "StatisticsLines.h"
#include "WindowFixture.h"
#include "gui/DrawnColumns.h"
#include "tests/console/ChildProcess.h"
#include "tests/support/RandomSamples.h"
#include "tests/support/TestFolder.h"
#include "vcl/Clipbrd.h"

namespace {

class StatisticsTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(ShowAndSettle());
  }

  // Random samples, divided by `scale` (a scale of 100 keeps the trace
  // near the zero line).
  String LoadRandomFile(std::size_t count, int scale = 1) {
    std::string lines;
    for (std::int16_t s : RandomSamples(count, 21)) lines += std::to_string(s / scale) + "\n";
    const String path = Folder.Write("signal.csv", lines);
    if (Form->MenuItemModeDemo->Checked()) ChooseMenuItem(Form->MenuItemModeDemo);
    Form->LoadSignalFile(path);
    return path;
  }

  // Opens the statistics window and waits for the figures of the view.
  void OpenStatistics() {
    ChooseMenuItem(Form->MenuItemViewStatistics);
    ASSERT_NE(Form->FormStatistics, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !Form->FormStatistics->Pending(); }));
  }

  // The window's rows: its copied text split into cells, header first.
  std::vector<std::vector<std::string>> Rows() const {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(Form->FormStatistics->Text());
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> cells;
      std::istringstream fields(line);
      for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
      rows.push_back(cells);
    }
    return rows;
  }

  TestFolder Folder;
};

// Each shown trace's row, run through `sigmetra stats` for its filter and
// range: the same numbers to the last digit. A delay-corrected trace's row
// holds the filter's outputs for the samples its columns were drawn from, d
// columns on, so it is `sigmetra stats` without the sample-exact shift of
// `--correct-delay` over the row's First ... Last.
TEST_F(StatisticsTest, FiguresAreThoseOfTheCommandLineForTheViewsSamples) {
  const String file = LoadRandomFile(20000);
  for (int tag : {0, 1, 2}) Frame(tag)->CheckBoxShowWave->SetChecked(true);
  Frame(2)->CheckBoxCorrectDelay->SetChecked(true);
  Form->EditTimeResolution->SetText("7");
  ASSERT_TRUE(WaitForRedraw());
  Form->GraphPlot.View.MoveToEnd(7,
                                 TViewExtent(20000, 322));  // the last page: the view ends at the file's end
  ASSERT_NO_FATAL_FAILURE(Redraw());
  ASSERT_NO_FATAL_FAILURE(OpenStatistics());

  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0][0], "Trace");
  const char* const filters[] = {"none", "A", "B"};
  for (int tag : {0, 1, 2}) {
    const std::vector<std::string>& row = rows[static_cast<std::size_t>(tag) + 1];
    SCOPED_TRACE(row[0]);
    ASSERT_EQ(row.size(), 11u);
    EXPECT_EQ(row[0], Frame(tag)->GroupBoxFilterType->Caption());
    EXPECT_EQ(row[1], std::to_string(Form->GraphPlot.DrawnGraph.FirstSample + (tag == 2 ? 5 * 7 : 0)));
    std::vector<std::string> arguments = {
        "stats", "--filter", filters[tag], "--from", row[1], "--to", std::to_string(std::stoull(row[2]) + 1),
        file};
    ChildProcess sigmetra(SIGMETRA_PATH, ChildProcess::Input::Closed, ChildProcess::OutputTo::Pipe, "",
                          arguments);
    ASSERT_TRUE(sigmetra.Wait(std::chrono::seconds(20)));
    EXPECT_EQ(sigmetra.ExitStatus(), 0) << sigmetra.Errors();
    EXPECT_EQ(sigmetra.Output(), "samples " + row[3] + "\nmin " + row[4] + " at " + row[5] + "\nmax " +
                                     row[6] + " at " + row[7] + "\npeak-to-peak " + row[8] + "\nmean " +
                                     row[9] + "\nrms " + row[10] + "\n");
  }
  // The last page ends at the file's end; Type B's trace, drawn five
  // columns on, runs past it, and its row ends there too.
  EXPECT_EQ(rows[1][2], "19999");
  EXPECT_EQ(rows[3][2], "19999");
}

// Each difference trace through `sigmetra columns --difference` and
// `sigmetra stats --difference`: the columns the window drew and the row
// the Statistics window gives, to the last digit, in a moved view.
TEST_F(StatisticsTest, DifferenceTracesAreThoseOfTheCommandLine) {
  const String file = LoadRandomFile(20000);
  const char* const names[] = {"raw-A", "raw-B", "A-B"};
  TMenuItem* const items[] = {Form->MenuItemViewRawMinusTypeA, Form->MenuItemViewRawMinusTypeB,
                              Form->MenuItemViewTypeAMinusTypeB};
  Frame(0)->CheckBoxShowWave->SetChecked(false);
  for (TMenuItem* item : items) item->SetChecked(true);
  Form->EditTimeResolution->SetText("13");
  ASSERT_TRUE(WaitForRedraw());
  Form->GraphPlot.View.MoveTo(700, 13, TViewExtent(20000, 322));
  ASSERT_NO_FATAL_FAILURE(Redraw());
  ASSERT_NO_FATAL_FAILURE(OpenStatistics());
  const TDrawnGraph& drawn = Form->GraphPlot.DrawnGraph;
  ASSERT_GT(drawn.FirstSample, 0u);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t d = 0; d < 3; ++d) {
    SCOPED_TRACE(names[d]);
    const std::vector<TTraceColumn>& columns = drawn.Difference(d).Columns;
    std::string expected;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      expected += std::to_string(drawn.FirstSample + 13 * c) + "\t" + std::to_string(columns[c].Min) + "\t" +
                  std::to_string(columns[c].Max) + "\n";
    }
    ChildProcess sigmetraColumns(
        SIGMETRA_PATH, ChildProcess::Input::Closed, ChildProcess::OutputTo::Pipe, "",
        {"columns", "--difference", names[d], "--resolution", "13", "--offset",
         std::to_string(drawn.FirstSample / 13), "--count", std::to_string(columns.size()), file});
    ASSERT_TRUE(sigmetraColumns.Wait(std::chrono::seconds(20)));
    EXPECT_EQ(sigmetraColumns.ExitStatus(), 0) << sigmetraColumns.Errors();
    EXPECT_EQ(sigmetraColumns.Output(), expected);

    const std::vector<std::string>& row = rows[d + 1];
    ASSERT_EQ(row.size(), 11u);
    ChildProcess sigmetraStats(SIGMETRA_PATH, ChildProcess::Input::Closed, ChildProcess::OutputTo::Pipe, "",
                               {"stats", "--difference", names[d], "--from", row[1], "--to",
                                std::to_string(std::stoull(row[2]) + 1), file});
    ASSERT_TRUE(sigmetraStats.Wait(std::chrono::seconds(20)));
    EXPECT_EQ(sigmetraStats.ExitStatus(), 0) << sigmetraStats.Errors();
    EXPECT_EQ(sigmetraStats.Output(), "samples " + row[3] + "\nmin " + row[4] + " at " + row[5] + "\nmax " +
                                          row[6] + " at " + row[7] + "\npeak-to-peak " + row[8] + "\nmean " +
                                          row[9] + "\nrms " + row[10] + "\n");
  }
}

// A delay-corrected trace's row covers exactly the samples its drawn columns
// hold, d columns (d * r samples) after the view's, as the readout and the
// exported columns name them, up to the end of the file; its figures are
// those of the filter's plain outputs for those samples, computed here one
// sample at a time with the engine's filter. The old rule, the values at
// n + d for the view's own samples, gives other figures.
TEST_F(StatisticsTest, DelayCorrectedRowCoversTheDrawnSamples) {
  constexpr std::uint64_t FILE_LENGTH = 1000000;
  std::vector<std::int16_t> samples = RandomSamples(FILE_LENGTH, 5);
  for (std::int16_t& s : samples) s = static_cast<std::int16_t>(s / 4);
  std::string bytes;
  for (std::int16_t s : samples) {
    bytes += static_cast<char>(static_cast<std::uint16_t>(s) & 0xFF);
    bytes += static_cast<char>(static_cast<std::uint16_t>(s) >> 8);
  }
  if (Form->MenuItemModeDemo->Checked()) ChooseMenuItem(Form->MenuItemModeDemo);
  Form->LoadSignalFile(Folder.Write("signal.raw", bytes));
  ASSERT_EQ(static_cast<std::uint64_t>(Form->SignalDataCount), FILE_LENGTH);

  struct {
    const char* name;
    bool demo;
    int tag;  // 1: Type A, 2: Type B
    std::uint16_t resolution;
    std::int64_t column;  // the view's first column
  } const cases[] = {
      {"Type A, r = 1, at the start", false, 1, 1, 0},
      {"Type B, r = 1, at the start", false, 2, 1, 0},
      {"Type A, r = 1, moved", false, 1, 1, 5000},
      {"Type B, r = 1, moved", false, 2, 1, 5000},
      {"Type A, r = 7, at the start", false, 1, 7, 0},
      {"Type B, r = 7, at the start", false, 2, 7, 0},
      {"Type A, r = 7, moved", false, 1, 7, 1000},
      {"Type B, r = 7, moved", false, 2, 7, 1000},
      {"Type A, r = 65535, at the start, past the file's end", false, 1, 65535, 0},
      {"Type B, r = 65535, at the start, past the file's end", false, 2, 65535, 0},
      {"Type A, r = 65535, demo, moved", true, 1, 65535, 10},
      {"Type B, r = 65535, demo, moved", true, 2, 65535, 10},
  };
  bool opened = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.demo != Form->MenuItemModeDemo->Checked()) ChooseMenuItem(Form->MenuItemModeDemo);
    for (int tag : {0, 1, 2}) {
      Frame(tag)->CheckBoxShowWave->SetChecked(tag == c.tag);
      Frame(tag)->CheckBoxCorrectDelay->SetChecked(tag == c.tag);
    }
    Form->EditTimeResolution->SetText(std::to_string(c.resolution));
    ASSERT_NO_FATAL_FAILURE(Redraw());
    Form->GraphPlot.View.MoveTo(c.column, c.resolution,
                                Form->GraphPlot.Extent(Form->GraphPlot.DrawnGraph.Signal));
    ASSERT_NO_FATAL_FAILURE(Redraw());
    if (!opened) {
      ASSERT_NO_FATAL_FAILURE(OpenStatistics());
      opened = true;
    }
    ASSERT_TRUE(PumpUntil([&] { return !Form->FormStatistics->Pending(); }));

    const TDrawnGraph& drawn = Form->GraphPlot.DrawnGraph;
    const std::uint16_t filter = c.tag == 1 ? FILTER_TYPE_A : FILTER_TYPE_B;
    const std::uint64_t r = c.resolution;
    const std::uint64_t d = FilterDelay(filter);
    ASSERT_EQ(drawn.Resolution, c.resolution);
    ASSERT_EQ(drawn.FirstSample, static_cast<std::uint64_t>(c.column) * r);
    ASSERT_EQ(drawn.Traces[static_cast<std::size_t>(c.tag)].Delay, d);
    const auto columns = static_cast<std::uint64_t>(drawn.ColumnCount);
    const std::uint64_t first = drawn.FirstSample + d * r;
    const std::uint64_t end = c.demo ? first + columns * r : std::min(first + columns * r, FILE_LENGTH);
    ASSERT_LT(first, end);

    // The exported columns start at the view's first sample and say the
    // trace shows the samples d columns on.
    const String csv = DrawnColumnsCsv(drawn);
    EXPECT_NE(csv.find("(delay corrected: " + std::to_string(d) + " columns on)"), String::npos);
    EXPECT_EQ(csv.substr(csv.find('\n') + 1, std::to_string(drawn.FirstSample).size() + 1),
              std::to_string(drawn.FirstSample) + ",");
    // The readout names the drawn trace's first sample in its first column
    // and its last sample in the last column that holds one.
    const int y = Form->ImageGraph->Height() / 2;
    const auto readout = [&](std::uint64_t column) {
      GraphInput::Mouse(Form->ImageGraph, QEvent::MouseMove, drawn.Left + static_cast<int>(column), y,
                        Qt::NoButton, Qt::NoButton);
      return Form->GraphPlot.Readout(drawn.Signal);
    };
    EXPECT_NE(readout(0).find((r == 1 ? "(Sample " : "(Samples ") + std::to_string(first)), String::npos);
    EXPECT_NE(readout((end - 1 - first) / r).find((r == 1 ? "(Sample " : " - ") + std::to_string(end - 1)),
              String::npos);

    // The filter's outputs, one sample at a time from the signal's start.
    CHighCutFilterTypeA typeA;
    CHighCutFilterTypeB typeB;
    TTraceStatistics plain;
    for (std::uint64_t m = 0; m < end; ++m) {
      const std::int16_t x = c.demo ? DEMO_WAVE_TABLE[m % DEMO_WAVE_LENGTH] : samples[m];
      const std::int32_t v = c.tag == 1 ? typeA.Filter(x) : typeB.Filter(x);
      if (m < first) continue;
      if (plain.Count == 0 || v < plain.Min) {
        plain.Min = v;
        plain.MinAt = m;
      }
      if (plain.Count == 0 || v > plain.Max) {
        plain.Max = v;
        plain.MaxAt = m;
      }
      ++plain.Count;
      plain.Sum += v;
      plain.SumOfSquares += static_cast<std::uint64_t>(std::int64_t{v} * v);
    }

    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::string>& row = rows[1];
    ASSERT_EQ(row.size(), 11u);
    EXPECT_EQ(row[1], std::to_string(first));
    EXPECT_EQ(row[2], std::to_string(end - 1));
    EXPECT_EQ(row[3], std::to_string(plain.Count));
    EXPECT_EQ(row[4], std::to_string(plain.Min));
    EXPECT_EQ(row[5], std::to_string(plain.MinAt));
    EXPECT_EQ(row[6], std::to_string(plain.Max));
    EXPECT_EQ(row[7], std::to_string(plain.MaxAt));
    EXPECT_EQ(row[8], std::to_string(plain.PeakToPeak()));
    EXPECT_EQ(row[9], plain.MeanText());
    EXPECT_EQ(row[10], plain.RmsText());
    EXPECT_NE(Form->FormStatistics->Caption().find("Correct Delay"), String::npos);

    // The old rule: the values at n + d over the view's own samples.
    const TTraceSignal signal =
        c.demo ? TTraceSignal::DemoSine() : TTraceSignal::Buffer(samples.data(), FILE_LENGTH);
    const TTraceStream shifted{signal, filter, true};
    const TTraceStatistics old = ComputeTraceStatistics(
        shifted, drawn.FirstSample, std::min(drawn.FirstSample + columns * r, shifted.Length()));
    EXPECT_NE(row[1], std::to_string(drawn.FirstSample));
    if (r == 1) {
      // The same outputs, each named d samples later.
      EXPECT_EQ(old.Min, plain.Min);
      EXPECT_EQ(old.MinAt + d, plain.MinAt);
      EXPECT_EQ(old.MaxAt + d, plain.MaxAt);
      EXPECT_EQ(old.Sum, plain.Sum);
    } else {
      EXPECT_FALSE(old == plain);
    }
  }
}

// A move of the view brings the figures of its new samples; a trace whose
// Show box is cleared leaves the window at the next redraw.
TEST_F(StatisticsTest, FollowsTheView) {
  LoadRandomFile(5000);
  Frame(1)->CheckBoxShowWave->SetChecked(true);
  ASSERT_TRUE(WaitForRedraw());
  ASSERT_NO_FATAL_FAILURE(OpenStatistics());
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(Rows()[1][1], "0");
  EXPECT_EQ(Rows()[1][3], std::to_string(Form->GraphPlot.DrawnGraph.ColumnCount));

  Form->GraphPlot.View.MoveTo(100, 1, TViewExtent(5000, 322));
  ASSERT_NO_FATAL_FAILURE(Redraw());
  ASSERT_TRUE(PumpUntil([&] { return !Form->FormStatistics->Pending(); }));
  EXPECT_EQ(Rows()[1][1], "100");

  Frame(0)->CheckBoxShowWave->SetChecked(true);
  Frame(1)->CheckBoxShowWave->SetChecked(false);
  ASSERT_NO_FATAL_FAILURE(Redraw());
  ASSERT_TRUE(PumpUntil([&] { return !Form->FormStatistics->Pending(); }));
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(Rows()[1][0], Frame(0)->GroupBoxFilterType->Caption());
}

// A shown difference trace has its row: the extremes of x(s) - A(s + 3)
// over the view's samples.
TEST_F(StatisticsTest, DifferenceTracesHaveTheirRows) {
  LoadRandomFile(4000);
  ChooseMenuItem(Form->MenuItemViewRawMinusTypeA);
  ASSERT_TRUE(WaitForRedraw());
  ASSERT_NO_FATAL_FAILURE(OpenStatistics());
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][0], Form->MenuItemViewRawMinusTypeA->Caption());
  const std::uint64_t count = std::stoull(rows[1][3]);
  EXPECT_EQ(count, static_cast<std::uint64_t>(Form->GraphPlot.DrawnGraph.ColumnCount));
  std::vector<std::int16_t> raw(count), typeA(count);
  const TTraceSignal signal =
      TTraceSignal::Buffer(Form->SignalData.get(), static_cast<std::uint64_t>(Form->SignalDataCount));
  TTraceStream{signal, FILTER_NONE, false}.Read(0, count, raw.data());
  TTraceStream{signal, FILTER_TYPE_A, true}.Read(0, count, typeA.data());
  int min = 1 << 20, max = -(1 << 20);
  for (std::size_t i = 0; i < count; ++i) {
    min = std::min(min, raw[i] - typeA[i]);
    max = std::max(max, raw[i] - typeA[i]);
  }
  EXPECT_EQ(rows[1][4], std::to_string(min));
  EXPECT_EQ(rows[1][6], std::to_string(max));
}

// The window is as tall as its rows: with the three difference traces ticked
// every row shows, with as much room below the last as above the header, and
// no scroll bar; it grows and shrinks as rows come and go.
TEST_F(StatisticsTest, WindowIsAsTallAsItsRows) {
  LoadRandomFile(4000);
  for (TMenuItem* item :
       {Form->MenuItemViewRawMinusTypeA, Form->MenuItemViewRawMinusTypeB, Form->MenuItemViewTypeAMinusTypeB})
    ChooseMenuItem(item);
  ASSERT_TRUE(WaitForRedraw());
  ChooseMenuItem(Form->MenuItemViewStatistics);
  TFormStatistics* statistics = Form->FormStatistics;
  ASSERT_NE(statistics, nullptr);
  StatisticsLines lines(statistics);
  ASSERT_TRUE(PumpUntil([&] { return !statistics->Pending(); }));
  ASSERT_EQ(Rows().size(), 4u);
  ASSERT_EQ(lines.Count(), 4u);
  const int lineStep = (lines.LastTop() - lines.FirstTop()) / 3;  // a line and the gap below it
  struct {
    const char* name;
    std::function<void()> change;
    std::size_t rows;
  } const cases[] = {
      {"three difference traces", [] {}, 4},
      {"one difference trace less", [&] { ChooseMenuItem(Form->MenuItemViewRawMinusTypeB); }, 3},
      {"the three frames' traces more",
       [&] {
         for (int tag : {0, 1, 2}) Frame(tag)->CheckBoxShowWave->SetChecked(true);
       },
       6},
  };
  int height = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    ASSERT_NO_FATAL_FAILURE(Redraw());
    ASSERT_TRUE(PumpUntil([&] { return !statistics->Pending(); }));
    ASSERT_EQ(Rows().size(), c.rows);
    ASSERT_EQ(lines.Count(), c.rows);
    EXPECT_FALSE(statistics->VertScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(statistics->PaintBoxStatistics->Height(), statistics->ClientHeight());
    EXPECT_EQ(statistics->ClientHeight() - lines.LastBottom(), lines.FirstTop());
    EXPECT_EQ(vcl::WidgetOf(*statistics)->height(), statistics->ClientHeight());
    if (height) {
      EXPECT_EQ(statistics->ClientHeight() - height, (static_cast<int>(c.rows) - 4) * lineStep);
    }
    if (!height) height = statistics->ClientHeight();
  }

  // A height the user gives the window stands until rows come or go.
  QWidget* window = vcl::WidgetOf(*statistics);
  const int rowsHeight = statistics->ClientHeight();
  window->resize(window->width(), rowsHeight + 40);
  ASSERT_TRUE(PumpUntil([&] { return statistics->ClientHeight() == rowsHeight + 40; }));
  ASSERT_NO_FATAL_FAILURE(Redraw());
  ASSERT_TRUE(PumpUntil([&] { return !statistics->Pending(); }));
  EXPECT_EQ(statistics->ClientHeight(), rowsHeight + 40);
  ChooseMenuItem(Form->MenuItemViewRawMinusTypeA);
  ASSERT_NO_FATAL_FAILURE(Redraw());
  ASSERT_TRUE(PumpUntil([&] { return !statistics->Pending(); }));
  ASSERT_EQ(lines.Count(), 5u);
  EXPECT_EQ(statistics->ClientHeight(), rowsHeight - lineStep);
}

TEST_F(StatisticsTest, CtrlCCopiesTheTabSeparatedText) {
  LoadRandomFile(3000);
  Frame(0)->CheckBoxShowWave->SetChecked(true);
  ASSERT_TRUE(WaitForRedraw());
  ASSERT_NO_FATAL_FAILURE(OpenStatistics());
  Clipboard()->SetAsText("");
  QWidget* box = vcl::WidgetOf(*Form->FormStatistics->PaintBoxStatistics);
  QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard()->AsText(), Form->FormStatistics->Text());
  EXPECT_NE(Form->FormStatistics->Text().find("\t"), String::npos);
}

// A right-button drag selects whole columns, shown as a lighter band under
// the traces; the statistics then cover the selected samples, as `sigmetra
// stats` gives them; Escape and a right click remove it.
TEST_F(StatisticsTest, RightDragSelectsColumnsForTheStatistics) {
  const String file = LoadRandomFile(20000, 100);
  Frame(1)->CheckBoxShowWave->SetChecked(true);
  Form->EditTimeResolution->SetText("3");
  ASSERT_TRUE(WaitForRedraw());
  ASSERT_NO_FATAL_FAILURE(OpenStatistics());
  const int left = Form->GraphPlot.DrawnGraph.Left;
  const int y = Form->ImageGraph->Height() / 2;

  // From plot column 90 back to column 20: samples 60 ... 272.
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseButtonPress, left + 90, y, Qt::RightButton,
                    Qt::RightButton);
  for (int x : {left + 60, left + 20})
    GraphInput::Mouse(Form->ImageGraph, QEvent::MouseMove, x, y, Qt::NoButton, Qt::RightButton);
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseButtonRelease, left + 20, y, Qt::RightButton,
                    Qt::NoButton);
  ASSERT_TRUE(Form->GraphPlot.Selection.Active);
  EXPECT_EQ(Form->GraphPlot.Selection.First, 60u);
  EXPECT_EQ(Form->GraphPlot.Selection.Last, 273u);
  ASSERT_TRUE(WaitForRedraw());
  ASSERT_TRUE(PumpUntil([&] { return !Form->FormStatistics->Pending(); }));
  EXPECT_EQ(Form->FormStatistics->Caption(), "Statistics: 213 samples selected");
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][1], "60");
  EXPECT_EQ(rows[1][2], "272");
  EXPECT_EQ(rows[1][3], "213");
  ChildProcess sigmetra(SIGMETRA_PATH, ChildProcess::Input::Closed, ChildProcess::OutputTo::Pipe, "",
                        {"stats", "--filter", "A", "--from", "60", "--to", "273", file});
  ASSERT_TRUE(sigmetra.Wait(std::chrono::seconds(20)));
  EXPECT_EQ(sigmetra.Output(), "samples 213\nmin " + rows[1][4] + " at " + rows[1][5] + "\nmax " +
                                   rows[1][6] + " at " + rows[1][7] + "\npeak-to-peak " + rows[1][8] +
                                   "\nmean " + rows[1][9] + "\nrms " + rows[1][10] + "\n");

  // The band lies over the background between the selected columns, under
  // the trace; outside it the background stays.
  const QImage image = vcl::ImageOf(*Form->ImageGraph->Canvas());
  const int top = Form->GraphPlot.DrawnGraph.Top + 3;
  EXPECT_EQ(image.pixel(left + 20, top), QColor(192, 192, 192).rgb());
  EXPECT_EQ(image.pixel(left + 90, top), QColor(192, 192, 192).rgb());
  EXPECT_EQ(image.pixel(left + 19, top), QColor(128, 128, 128).rgb());
  EXPECT_EQ(image.pixel(left + 91, top), QColor(128, 128, 128).rgb());

  // Escape removes it, and the statistics are the view's again.
  Form->ImageGraph->SetFocus();
  GraphInput::Key(vcl::WidgetOf(*Form->ImageGraph), Qt::Key_Escape);
  EXPECT_FALSE(Form->GraphPlot.Selection.Active);
  ASSERT_TRUE(WaitForRedraw());
  ASSERT_TRUE(PumpUntil([&] { return !Form->FormStatistics->Pending(); }));
  EXPECT_EQ(Rows()[1][1], "0");
  EXPECT_EQ(Form->FormStatistics->Caption(), "Statistics");
  EXPECT_EQ(vcl::ImageOf(*Form->ImageGraph->Canvas()).pixel(left + 20, top), QColor(128, 128, 128).rgb());

  // So does a right click.
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseButtonPress, left + 10, y, Qt::RightButton,
                    Qt::RightButton);
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseMove, left + 30, y, Qt::NoButton, Qt::RightButton);
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseButtonRelease, left + 30, y, Qt::RightButton,
                    Qt::NoButton);
  ASSERT_TRUE(Form->GraphPlot.Selection.Active);
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseButtonPress, left + 50, y, Qt::RightButton,
                    Qt::RightButton);
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseButtonRelease, left + 50, y, Qt::RightButton,
                    Qt::NoButton);
  EXPECT_FALSE(Form->GraphPlot.Selection.Active);
}

}  // namespace
