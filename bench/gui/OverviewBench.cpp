// Milliseconds per redraw of the View > Overview window at 1920 pixels on
// Qt's offscreen platform, over a signal of 10^9 samples (made in memory,
// with the samples' summary built as a load builds it):
//
//   Overview/follow   a move of the main view: the frame and the cursors
//                     drawn over the columns it keeps
//   Overview/measure  a new signal or width: the columns measured from the
//                     summaries (OverviewColumns), then drawn
//
//   build-NAME/bench/gui/bench_overview

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryFile>
#include <QWidget>
#include <memory>

#include "gui/OverviewWindow.h"
#include "parallel/Cores.h"
#include "vcl/Forms.h"
#include "vcl/Qt_p.h"

namespace {

constexpr std::uint64_t LENGTH = 1000000000;
constexpr int WIDTH = 1920;

struct TBenchSignal {
  std::unique_ptr<std::int16_t[]> Samples{new std::int16_t[LENGTH]};
  // The engine's summary, as a load builds it, stands in for the one the
  // window lends.
  TExactSummaries Held;
  TBenchSignal() {
    std::int16_t* samples = Samples.get();
    const std::size_t shares = sigmetra::parallel::SharesFor(LENGTH, 1 << 20);
    sigmetra::parallel::RunShares(shares, [&](std::size_t share) noexcept {
      std::uint64_t state = 0x9E3779B97F4A7C15ull ^ (share * 0xBF58476D1CE4E5B9ull);
      for (std::uint64_t i = LENGTH * share / shares; i < LENGTH * (share + 1) / shares; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        samples[i] = static_cast<std::int16_t>(static_cast<std::int64_t>(state >> 53) - 1000);
      }
    });
    Held.Build(TTraceSignal::Buffer(samples, LENGTH), true, false);
  }
};

TFormOverview& Overview() {
  static TFormOverview* form = [] {
    auto* overview = new TFormOverview(Application);
    overview->AfterConstruction();
    overview->Show();
    QWidget* window = vcl::WidgetOf(*overview)->window();
    window->resize(WIDTH + window->width() - overview->PaintBoxOverview->Width(), window->height());
    QApplication::processEvents();
    return overview;
  }();
  return *form;
}

TBenchSignal& Signal() {
  static TBenchSignal signal;
  return signal;
}

void BM_Overview(benchmark::State& state) {
  const bool measure = state.range(0) != 0;
  TBenchSignal& signal = Signal();
  TFormOverview& overview = Overview();
  if (overview.PaintBoxOverview->Width() != WIDTH) {
    state.SkipWithError("the screen is narrower than 1920 pixels");
    return;
  }
  const TTraceSignal samples = TTraceSignal::Buffer(signal.Samples.get(), LENGTH);
  overview.SetSignal(samples, 1, &signal.Held);
  overview.SetCursors({true, true}, {LENGTH / 3, LENGTH / 2});
  std::uint64_t generation = 1, first = 0;
  overview.Draw();
  for (auto _ : state) {
    if (measure) overview.SetSignal(samples, ++generation, &signal.Held);
    first = (first + 7777777) % (LENGTH - 1000000);
    overview.SetView(first, first + 1000000);
    overview.Draw();
  }
  state.counters["measurings"] = static_cast<double>(overview.Measurings());
}
BENCHMARK(BM_Overview)->ArgName("measure")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // A screen wide enough for the window of 1920 pixels.
  QTemporaryFile screen;
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if ((platform.isEmpty() || platform == "offscreen") && screen.open()) {
    screen.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 3840, "height": 2160}]})");
    screen.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screen.fileName().toLocal8Bit());
  }
  QApplication app(argc, argv);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
