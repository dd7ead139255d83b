// Milliseconds from a request of the spectrum window (TFormSpectrum::Follow,
// as the main window makes it after a redraw) to its curves drawn, on Qt's
// offscreen platform, for 10^8 samples in view at the default segment of
// 4096: the unfiltered trace alone, and the three frames' traces with both
// filters' expected curves. Also the longest the window's thread stays away
// from its event loop meanwhile (the request and the drawing).
//
//   bench_spectrum_window

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdint>
#include <vector>

#include "gui/SpectrumWindow.h"

namespace {

constexpr std::uint64_t kSamples = 100'000'000;
std::vector<std::int16_t> Samples;
TFormSpectrum* Window = nullptr;

void BM_SpectrumWindow(benchmark::State& state) {
  const bool all = state.range(0) != 0;
  const TTraceSignal signal = TTraceSignal::Buffer(Samples.data(), kSamples);
  std::vector<TSpectrumTrace> traces;
  for (std::uint16_t filter = 0; filter < (all ? 3 : 1); ++filter) {
    TSpectrumTrace trace;
    trace.Caption = TraceCaption(TTrace::Filtered(filter));
    trace.Values = TTraceValues(signal, TTrace::Filtered(filter));
    if (filter != FILTER_NONE) {
      trace.Filter = filter;
      trace.Unfiltered = TTraceValues(signal, TTrace::Filtered(FILTER_NONE));
    }
    traces.push_back(trace);
  }
  Window->CheckBoxExpected->SetChecked(all);
  double longestAway = 0;
  for (auto _ : state) {
    QElapsedTimer away;
    away.start();
    Window->Follow(traces, 0, kSamples, false, 48000);
    longestAway = std::max(longestAway, away.nsecsElapsed() / 1e6);
    while (Window->Pending()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    benchmark::DoNotOptimize(Window->Curves().data());
  }
  state.counters["follow_call_ms"] = longestAway;
  state.SetLabel(all ? "None, Type A, Type B and 2 expected" : "None");
}
BENCHMARK(BM_SpectrumWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // A tone on noise, as a recording might hold.
  Samples.resize(kSamples);
  std::uint32_t seed = 1;
  for (std::uint64_t n = 0; n < kSamples; ++n) {
    seed = seed * 1664525u + 1013904223u;
    Samples[n] =
        static_cast<std::int16_t>(static_cast<int>(seed >> 20) - 2048 + ((n / 40) % 2 ? 8000 : -8000));
  }
  Window = new TFormSpectrum(Application);
  Window->AfterConstruction();
  Window->Show();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Window->Settle();
  delete Window;
  return 0;
}
