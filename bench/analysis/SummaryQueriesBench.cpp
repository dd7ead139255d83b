// The queries on the exact summaries over long signals: the true extremes of
// the 1920 columns of a redraw for the three frames' traces, the overview
// of the whole signal at 1920 columns, the search for an excursion over the
// whole signal, and the streamed search that `sigmetra find` runs on the
// pieces it reads. The signals hold 10^8 and 2^31 - 1 samples
// (4.3 GB) of noise within +-1000 with a few excursions; one is held at a
// time.
//   build-summaries/bench/analysis/bench_summary_queries --benchmark_filter=TrueColumns

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/ExcursionSearch.h"
#include "analysis/StreamedExcursions.h"
#include "analysis/TrueExtremes.h"
#include "parallel/Cores.h"
#include "signalfile/SignalFile.h"

namespace {

constexpr std::int64_t SMALL = 100000000;
constexpr std::int64_t LARGE = 2147483647;

struct TBenchSignal {
  std::uint64_t Length = 0;
  std::unique_ptr<std::int16_t[]> Samples;
  TExactSummaries Summaries;
  TTraceSignal Signal() const { return TTraceSignal::Buffer(Samples.get(), Length); }
};

// The signal of `length` samples with both summaries built, made once and
// kept until another length is asked for.
TBenchSignal& SignalOf(std::uint64_t length) {
  static TBenchSignal held;
  if (held.Length == length) return held;
  held.Summaries.Clear();
  held.Samples.reset();
  held.Samples.reset(new std::int16_t[length]);
  held.Length = length;
  std::int16_t* samples = held.Samples.get();
  const std::size_t shares = sigmetra::parallel::SharesFor(length, 1 << 20);
  sigmetra::parallel::RunShares(shares, [&](std::size_t share) noexcept {
    const std::uint64_t first = length * share / shares, end = length * (share + 1) / shares;
    std::uint64_t state = 0x9E3779B97F4A7C15ull ^ (first * 0xBF58476D1CE4E5B9ull);
    for (std::uint64_t i = first; i < end; ++i) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      samples[i] = static_cast<std::int16_t>(static_cast<std::int64_t>(state >> 53) - 1000);
    }
  });
  // Excursions near the start, the middle and the end.
  for (const std::uint64_t at : {length / 10, length / 2, length - 1000}) {
    for (std::uint64_t i = at; i < at + 500; ++i) samples[i] = 20000;
  }
  held.Summaries.Build(held.Signal(), true, true);
  return held;
}

// args: samples, resolution. The three frames' traces (none, Type A, Type B
// with delay correction) at 1920 columns, from a third of the signal on.
void BM_TrueColumns(benchmark::State& state) {
  TBenchSignal& signal = SignalOf(static_cast<std::uint64_t>(state.range(0)));
  const auto resolution = static_cast<std::uint16_t>(state.range(1));
  const TTrace traces[] = {TTrace::Filtered(FILTER_NONE), TTrace::Filtered(FILTER_TYPE_A),
                           TTrace::Filtered(FILTER_TYPE_B, true)};
  std::vector<TTrueRange> columns(1920);
  const std::uint64_t first = signal.Length / 3 / resolution * resolution;
  for (auto _ : state) {
    for (const TTrace& trace : traces) {
      TrueColumnExtremes(signal.Signal(), signal.Summaries, trace, first, resolution, columns.size(),
                         columns.data());
      benchmark::DoNotOptimize(columns.data());
    }
  }
}
BENCHMARK(BM_TrueColumns)
    ->ArgNames({"samples", "r"})
    ->ArgsProduct({{SMALL, LARGE}, {1, 7, 64, 100, 1000, 4097, 12345, 40000, 65535}})
    ->Unit(benchmark::kMillisecond);

// The three difference traces, as BM_TrueColumns.
void BM_TrueColumnsDifferences(benchmark::State& state) {
  TBenchSignal& signal = SignalOf(static_cast<std::uint64_t>(state.range(0)));
  const auto resolution = static_cast<std::uint16_t>(state.range(1));
  std::vector<TTrueRange> columns(1920);
  const std::uint64_t first = signal.Length / 3 / resolution * resolution;
  for (auto _ : state) {
    for (std::uint16_t d = 0; d < DIFFERENCE_ROW_COUNT; ++d) {
      TrueColumnExtremes(signal.Signal(), signal.Summaries, TTrace::OfDifference(d), first, resolution,
                         columns.size(), columns.data());
      benchmark::DoNotOptimize(columns.data());
    }
  }
}
BENCHMARK(BM_TrueColumnsDifferences)
    ->ArgNames({"samples", "r"})
    ->ArgsProduct({{SMALL, LARGE}, {1, 1000, 65535}})
    ->Unit(benchmark::kMillisecond);

// args: samples. The whole signal in 1920 columns.
void BM_Overview(benchmark::State& state) {
  TBenchSignal& signal = SignalOf(static_cast<std::uint64_t>(state.range(0)));
  std::vector<TOverviewColumn> columns(1920);
  for (auto _ : state) {
    OverviewColumns(signal.Signal(), signal.Summaries, columns.size(), columns.data());
    benchmark::DoNotOptimize(columns.data());
  }
}
BENCHMARK(BM_Overview)->ArgName("samples")->Arg(SMALL)->Arg(LARGE)->Unit(benchmark::kMillisecond);

// args: samples, trace (0 none, 1 Type A corrected, 2 A-B). The search from
// the signal's start for an excursion above 5000 that lies only at the end:
// the first two excursions are below the band's top for this search.
void BM_FindExcursion(benchmark::State& state) {
  TBenchSignal& signal = SignalOf(static_cast<std::uint64_t>(state.range(0)));
  const TTrace trace = state.range(1) == 0   ? TTrace::Filtered(FILTER_NONE)
                       : state.range(1) == 1 ? TTrace::Filtered(FILTER_TYPE_A, true)
                                             : TTrace::OfDifference(DIFFERENCE_TYPE_A_TYPE_B);
  const TTraceValues values(signal.Signal(), trace);
  const TExcursionBounds bounds{true, -30000, true, 25000};
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindExcursion(values, signal.Summaries, bounds, 0, TSearchDirection::Forward));
    benchmark::DoNotOptimize(
        FindExcursion(values, signal.Summaries, bounds, values.Length(), TSearchDirection::Backward));
  }
}
BENCHMARK(BM_FindExcursion)
    ->ArgNames({"samples", "trace"})
    ->ArgsProduct({{SMALL, LARGE}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// args: samples, differences. What `sigmetra find` does as it reads: the
// signal handed to the streamed search in the reader's pieces, every run
// above 5000 found and counted.
void BM_FindCommandAfterReading(benchmark::State& state) {
  TBenchSignal& signal = SignalOf(static_cast<std::uint64_t>(state.range(0)));
  const bool differences = state.range(1) != 0;
  const TTrace trace =
      differences ? TTrace::OfDifference(DIFFERENCE_RAW_TYPE_A) : TTrace::Filtered(FILTER_TYPE_B);
  const TExcursionBounds bounds{false, 0, true, 5000};
  std::size_t runs = 0;
  for (auto _ : state) {
    runs = 0;
    TStreamedExcursions search(trace, bounds, 0, UINT64_MAX, UINT64_MAX, [&](const TExcursionRun&) {
      ++runs;
      return true;
    });
    for (std::uint64_t first = 0; first < signal.Length; first += TSignalSamples::DefaultPieceSamples) {
      const TSamplePiece piece{
          first, signal.Samples.get() + first,
          static_cast<std::size_t>(
              std::min<std::uint64_t>(TSignalSamples::DefaultPieceSamples, signal.Length - first)),
          static_cast<std::size_t>(std::min<std::uint64_t>(first, TSignalPiece::MaxHistory))};
      search.Take(&piece, 1);
    }
    search.Finish();
  }
  state.counters["runs"] = static_cast<double>(runs);
}
BENCHMARK(BM_FindCommandAfterReading)
    ->ArgNames({"samples", "differences"})
    ->ArgsProduct({{SMALL, LARGE}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
