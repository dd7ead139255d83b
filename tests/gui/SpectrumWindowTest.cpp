// View > Spectrum: the curves of the window are the spectra `sigmetra
// spectrum` prints for the shown traces over the view's (or the selection's)
// samples, at the window's pixel columns; the window follows the view, takes
// its segment length, says when the range is too short, and draws each
// filter's expected curve.

#include <cmath>
#include <sstream>

#include "GraphInput.h"
#include "WindowFixture.h"
#include "analysis/FilterResponse.h"
#include "gui/SampleRate.h"
#include "tests/console/ChildProcess.h"
#include "tests/support/RandomSamples.h"
#include "tests/support/TestFolder.h"

namespace {

constexpr int kSamples = 60000;

class SpectrumWindowTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(ShowAndSettle());
    std::string lines;
    for (std::int16_t s : RandomSamples(kSamples, 7)) lines += std::to_string(s / 4) + "\n";
    File = Folder.Write("signal.csv", lines);
    ChooseMenuItem(Form->MenuItemModeDemo);
    Form->LoadSignalFile(File);
    Frame(0)->CheckBoxShowWave->SetChecked(true);
    Form->EditTimeResolution->SetText("100");  // 322 columns of 100 samples
    ASSERT_TRUE(WaitForRedraw());
  }

  // Opens the window and waits for the spectra of the view.
  void OpenSpectrum() {
    ChooseMenuItem(Form->MenuItemViewSpectrum);
    ASSERT_NE(Form->FormSpectrum, nullptr);
    ASSERT_TRUE(Form->FormSpectrum->Visible());
    ASSERT_NO_FATAL_FAILURE(Settled());
  }
  void Settled() {
    ASSERT_TRUE(PumpUntil([&] { return !Form->FormSpectrum->Pending(); }));
  }

  TTraceValues Values(const TTrace& trace) const {
    return TTraceValues(TTraceSignal::Buffer(Form->SignalData.get(), kSamples), trace);
  }

  // The index of the curve with this caption, -1 for none.
  int CurveIndex(const String& caption) const {
    const auto& curves = Form->FormSpectrum->Curves();
    for (std::size_t i = 0; i < curves.size(); ++i)
      if (curves[i].Caption == caption) return static_cast<int>(i);
    return -1;
  }

  // The curve's levels are those of the spectrum of values over first ...
  // last - 1, and its point at each pixel column the highest of the
  // column's bins.
  void ExpectCurve(const String& caption, const TTraceValues& values, std::uint64_t first,
                   std::uint64_t last) {
    SCOPED_TRACE(caption);
    const TFormSpectrum* window = Form->FormSpectrum;
    const int index = CurveIndex(caption);
    ASSERT_GE(index, 0);
    const TSpectrumCurve& curve = window->Curves()[static_cast<std::size_t>(index)];
    EXPECT_EQ(curve.First, first);
    EXPECT_EQ(curve.Last, last);
    const TSpectrum spectrum = ComputeSpectrum(values, first, last, window->Segment());
    ASSERT_EQ(curve.Levels.size(), spectrum.Power.size());
    for (std::size_t k = 0; k < spectrum.Power.size(); ++k)
      ASSERT_EQ(curve.Levels[k], SpectrumLevel(spectrum.Power[k], window->Segment())) << "bin " << k;
    ExpectPoints(static_cast<std::size_t>(index), curve.Levels);
  }

  void ExpectPoints(std::size_t index, const std::vector<double>& levels) {
    const TFormSpectrum* window = Form->FormSpectrum;
    const std::vector<TPoint>& points = window->CurvePoints(index);
    ASSERT_EQ(points.size(), static_cast<std::size_t>(window->PlotRight() - window->PlotLeft() + 1));
    for (std::size_t i = 0; i < points.size(); ++i) {
      const int x = window->PlotLeft() + static_cast<int>(i);
      ASSERT_EQ(points[i].x, x);
      std::uint32_t k0 = 0, k1 = 0;
      window->ColumnBins(x, k0, k1);
      double level = -INFINITY;
      for (std::uint32_t k = k0; k <= k1; ++k) level = std::max(level, levels[k]);
      ASSERT_EQ(points[i].y, window->DecibelY(level)) << "column " << x;
    }
  }

  TestFolder Folder;
  String File;
};

// Type A's curve through `sigmetra spectrum --filter A` over the view's
// samples: every level to the command's two decimals, and every point of the
// curve within a pixel of the highest printed level of its column's bins.
TEST_F(SpectrumWindowTest, FilterTraceIsThatOfTheCommandLine) {
  Frame(0)->CheckBoxShowWave->SetChecked(false);
  Frame(1)->CheckBoxShowWave->SetChecked(true);
  ASSERT_TRUE(WaitForRedraw());
  ASSERT_NO_FATAL_FAILURE(OpenSpectrum());
  const TFormSpectrum* window = Form->FormSpectrum;
  ASSERT_EQ(window->Curves().size(), 1u);
  const TSpectrumCurve& curve = window->Curves()[0];
  EXPECT_EQ(curve.Caption, Frame(1)->GroupBoxFilterType->Caption());
  EXPECT_EQ(curve.Color, Frame(1)->PanelColor->Color());
  EXPECT_EQ(curve.First, 0u);
  EXPECT_EQ(curve.Last, 32200u);
  EXPECT_EQ(window->Message(), "");

  ChildProcess sigmetra(SIGMETRA_PATH, ChildProcess::Input::Closed, ChildProcess::OutputTo::Pipe, "",
                        {"spectrum", "--filter", "A", "--from", "0", "--to", "32200", File});
  ASSERT_TRUE(sigmetra.Wait(std::chrono::seconds(20)));
  ASSERT_EQ(sigmetra.ExitStatus(), 0) << sigmetra.Errors();
  std::vector<double> printed;
  std::istringstream lines(sigmetra.Output());
  for (std::string f, level; lines >> f >> level;) {
    EXPECT_NEAR(std::stod(f), static_cast<double>(printed.size()) / 4096, 6e-7);
    printed.push_back(level == "-inf" ? -INFINITY : std::stod(level));
  }
  ASSERT_EQ(printed.size(), curve.Levels.size());
  for (std::size_t k = 0; k < printed.size(); ++k) EXPECT_NEAR(curve.Levels[k], printed[k], 0.0051) << k;
  const std::vector<TPoint>& points = window->CurvePoints(0);
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::uint32_t k0 = 0, k1 = 0;
    window->ColumnBins(points[i].x, k0, k1);
    double level = -INFINITY;
    for (std::uint32_t k = k0; k <= k1; ++k) level = std::max(level, printed[k]);
    EXPECT_NEAR(points[i].y, window->DecibelY(level), 1) << "column " << points[i].x;
  }
}

// The curves of a difference trace and of a delay-corrected filter trace
// (its values d columns on, as drawn) in a moved view, then over a
// selection; after each redraw the window follows.
TEST_F(SpectrumWindowTest, DifferenceTraceMovedViewAndSelection) {
  Frame(0)->CheckBoxShowWave->SetChecked(false);
  Frame(2)->CheckBoxShowWave->SetChecked(true);
  Frame(2)->CheckBoxCorrectDelay->SetChecked(true);
  Form->MenuItemViewTypeAMinusTypeB->SetChecked(true);
  ASSERT_TRUE(WaitForRedraw());
  ASSERT_NO_FATAL_FAILURE(OpenSpectrum());
  const String difference = TraceCaption(TTrace::OfDifference(DIFFERENCE_TYPE_A_TYPE_B));
  const String typeB = Frame(2)->GroupBoxFilterType->Caption();
  ExpectCurve(difference, Values(TTrace::OfDifference(DIFFERENCE_TYPE_A_TYPE_B)), 0, 32200);

  Form->GraphPlot.View.MoveTo(170, 100, TViewExtent(kSamples, 322));
  ASSERT_NO_FATAL_FAILURE(Redraw());
  ASSERT_NO_FATAL_FAILURE(Settled());
  ASSERT_EQ(Form->GraphPlot.DrawnGraph.FirstSample, 17000u);
  EXPECT_EQ(Form->FormSpectrum->Caption(), "Spectrum: samples 17000 to 49199");
  ExpectCurve(difference, Values(TTrace::OfDifference(DIFFERENCE_TYPE_A_TYPE_B)), 17000, 49200);
  ExpectCurve(typeB, Values(TTrace::Filtered(FILTER_TYPE_B)), 17000 + 5 * 100, 49200 + 5 * 100);

  // Plot columns 20 to 89 by a right drag: 7000 samples.
  const int left = Form->GraphPlot.DrawnGraph.Left;
  const int y = Form->ImageGraph->Height() / 2;
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseButtonPress, left + 20, y, Qt::RightButton,
                    Qt::RightButton);
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseMove, left + 89, y, Qt::NoButton, Qt::RightButton);
  GraphInput::Mouse(Form->ImageGraph, QEvent::MouseButtonRelease, left + 89, y, Qt::RightButton,
                    Qt::NoButton);
  ASSERT_TRUE(Form->GraphPlot.Selection.Active);
  ASSERT_TRUE(WaitForRedraw());
  ASSERT_NO_FATAL_FAILURE(Settled());
  const std::uint64_t first = Form->GraphPlot.Selection.First, last = Form->GraphPlot.Selection.Last;
  EXPECT_EQ(last - first, 7000u);
  EXPECT_EQ(Form->FormSpectrum->Caption(), "Spectrum: 7000 samples selected");
  ExpectCurve(difference, Values(TTrace::OfDifference(DIFFERENCE_TYPE_A_TYPE_B)), first, last);
}

// The segment box: a typed power of two, the arrows doubling and halving,
// and a text that is none leaving the segment as it was.
TEST_F(SpectrumWindowTest, SegmentOption) {
  ASSERT_NO_FATAL_FAILURE(OpenSpectrum());
  TFormSpectrum* window = Form->FormSpectrum;
  EXPECT_EQ(window->Segment(), 4096u);
  struct Case {
    const char* name;
    std::function<void()> act;
    std::uint32_t segment;
  } cases[] = {
      {"typed 1024", [&] { TypeInto(window->EditSegment, "1024"); }, 1024},
      {"arrow up", [&] { window->UpDownSegment->ArrowClick(btNext); }, 2048},
      {"typed 1000", [&] { TypeInto(window->EditSegment, "1000"); }, 2048},
      {"typed 65536", [&] { TypeInto(window->EditSegment, "65536"); }, 65536},
      {"arrow up at the top", [&] { window->UpDownSegment->ArrowClick(btNext); }, 65536},
      {"typed 256", [&] { TypeInto(window->EditSegment, "256"); }, 256},
      {"arrow down at the bottom", [&] { window->UpDownSegment->ArrowClick(btPrev); }, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    ASSERT_NO_FATAL_FAILURE(Settled());
    EXPECT_EQ(window->Segment(), c.segment);
    if (c.segment == 65536) {
      EXPECT_EQ(window->Message(),
                "The view holds fewer than 65536 samples: zoom out or choose a shorter segment.");
      EXPECT_TRUE(window->Curves().empty());
      continue;
    }
    EXPECT_EQ(window->Message(), "");
    ExpectCurve(Frame(0)->GroupBoxFilterType->Caption(), Values(TTrace::Filtered(FILTER_NONE)), 0, 32200);
  }
}

// A view shorter than a segment: the message instead of curves; zoomed out
// again, the curves come back.
TEST_F(SpectrumWindowTest, ShortRangeSaysSo) {
  Form->EditTimeResolution->SetText("10");
  ASSERT_TRUE(WaitForRedraw());
  ASSERT_NO_FATAL_FAILURE(OpenSpectrum());
  EXPECT_EQ(Form->FormSpectrum->Message(),
            "The view holds fewer than 4096 samples: zoom out or choose a shorter segment.");
  EXPECT_TRUE(Form->FormSpectrum->Curves().empty());
  Form->EditTimeResolution->SetText("20");
  ASSERT_TRUE(WaitForRedraw());
  ASSERT_NO_FATAL_FAILURE(Settled());
  EXPECT_EQ(Form->FormSpectrum->Message(), "");
  ExpectCurve(Frame(0)->GroupBoxFilterType->Caption(), Values(TTrace::Filtered(FILTER_NONE)), 0, 6440);
}

// With Expected response ticked, each filter trace has a thin curve: the
// unfiltered spectrum of its samples plus the filter's gain in dB.
TEST_F(SpectrumWindowTest, ExpectedResponseIsTheUnfilteredSpectrumPlusTheGain) {
  Frame(1)->CheckBoxShowWave->SetChecked(true);
  Frame(2)->CheckBoxShowWave->SetChecked(true);
  Frame(2)->CheckBoxCorrectDelay->SetChecked(true);
  ASSERT_TRUE(WaitForRedraw());
  ASSERT_NO_FATAL_FAILURE(OpenSpectrum());
  TFormSpectrum* window = Form->FormSpectrum;
  EXPECT_EQ(window->Curves().size(), 3u);
  window->CheckBoxExpected->SetChecked(true);
  ASSERT_NO_FATAL_FAILURE(Settled());
  ASSERT_EQ(window->Curves().size(), 5u);
  const struct {
    std::uint16_t filter;
    std::uint64_t offset;
  } filters[] = {{FILTER_TYPE_A, 0}, {FILTER_TYPE_B, 5 * 100}};
  for (const auto& f : filters) {
    const String caption = Frame(f.filter)->GroupBoxFilterType->Caption();
    SCOPED_TRACE(caption);
    const int index = CurveIndex(caption + " (expected)");
    ASSERT_GE(index, 0);
    const TSpectrumCurve& curve = window->Curves()[static_cast<std::size_t>(index)];
    EXPECT_TRUE(curve.Expected);
    EXPECT_EQ(curve.Color, Frame(f.filter)->PanelColor->Color());
    const TSpectrum raw =
        ComputeSpectrum(Values(TTrace::Filtered(FILTER_NONE)), f.offset, 32200 + f.offset, 4096);
    ASSERT_EQ(curve.Levels.size(), raw.Power.size());
    for (std::uint32_t k = 0; k < raw.Power.size(); ++k) {
      ASSERT_EQ(curve.Levels[k],
                SpectrumLevel(raw.Power[k], 4096) + GainDecibels(FilterGainAt(f.filter, k, 4096)))
          << "bin " << k;
    }
    ExpectPoints(static_cast<std::size_t>(index), curve.Levels);
  }
  window->CheckBoxExpected->SetChecked(false);
  ASSERT_NO_FATAL_FAILURE(Settled());
  EXPECT_EQ(window->Curves().size(), 3u);
}

// The pointer over the plot: the frequency and each curve's level at its
// column, on a linear and a logarithmic axis, in hertz with a sample rate.
TEST_F(SpectrumWindowTest, ReadoutUnderThePointer) {
  ASSERT_NO_FATAL_FAILURE(OpenSpectrum());
  TFormSpectrum* window = Form->FormSpectrum;
  const int x = (window->PlotLeft() + window->PlotRight()) / 2;
  const int y = (window->PlotTop() + window->PlotBottom()) / 2;
  GraphInput::Hover(window->PaintBoxSpectrum, x, y);
  std::uint32_t k0 = 0, k1 = 0;
  window->ColumnBins(x, k0, k1);
  const std::vector<double>& levels = window->Curves()[0].Levels;
  double level = -INFINITY;
  for (std::uint32_t k = k0; k <= k1; ++k) level = std::max(level, levels[k]);
  char expected[128];
  std::snprintf(expected, sizeof expected, "%.5f cycles/sample   %s: %.1f dB", window->FrequencyAt(x),
                Frame(0)->GroupBoxFilterType->Caption().c_str(), level);
  EXPECT_EQ(window->Readout(), expected);
  EXPECT_NEAR(window->FrequencyAt(x), 0.25, 0.5 / (window->PlotRight() - window->PlotLeft()));

  window->CheckBoxLogFrequency->SetChecked(true);
  const double f = window->FrequencyAt(x);
  EXPECT_NEAR(f, std::sqrt(0.5 / 4096), 1e-6);  // the middle of 1/N ... 1/2
  EXPECT_EQ(window->Readout().substr(0, 22), "0.01105 cycles/sample ");

  Form->SetSampleRate(48000);
  ASSERT_TRUE(WaitForRedraw());
  ASSERT_NO_FATAL_FAILURE(Settled());
  EXPECT_EQ(window->SampleRate(), 48000);
  EXPECT_EQ(window->Readout().substr(0, window->Readout().find("   ")), FrequencyText(f * 48000, 5));

  GraphInput::Hover(window->PaintBoxSpectrum, 2, y);
  EXPECT_EQ(window->Readout(), "");
}

}  // namespace
