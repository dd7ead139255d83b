// Statistics of 10^8 samples (random 16-bit values) for each filter, on one
// thread and on all, beside a plain loop of one Filter call per sample; and
// the columns of a trace at r = 65535 over the same samples.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "analysis/TraceColumns.h"
#include "analysis/TraceStatistics.h"

namespace {

constexpr std::uint64_t SAMPLES = 100000000;

const std::vector<std::int16_t>& Samples() {
  static const std::vector<std::int16_t> samples = [] {
    std::vector<std::int16_t> s(SAMPLES);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::int16_t& v : s) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      v = static_cast<std::int16_t>(state >> 20);
    }
    return s;
  }();
  return samples;
}

TTraceStream Stream(std::uint16_t filter) {
  TTraceStream stream;
  stream.Signal = TTraceSignal::Buffer(Samples().data(), Samples().size());
  stream.Filter = filter;
  return stream;
}

// args: filter, threads (0: all)
void BM_Statistics(benchmark::State& state) {
  const TTraceStream stream = Stream(static_cast<std::uint16_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ComputeTraceStatistics(stream, 0, SAMPLES, static_cast<unsigned>(state.range(1))));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * SAMPLES));
}
BENCHMARK(BM_Statistics)
    ->ArgNames({"filter", "threads"})
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same through one virtual Filter call per sample and plain sums.
void BM_StatisticsPlainLoop(benchmark::State& state) {
  const auto filter = static_cast<std::uint16_t>(state.range(0));
  for (auto _ : state) {
    CHighCutFilterTypeA typeA;
    CHighCutFilterTypeB typeB;
    CHighCutFilter* applied = filter == FILTER_TYPE_A ? static_cast<CHighCutFilter*>(&typeA) : &typeB;
    std::int16_t min = INT16_MAX, max = INT16_MIN;
    std::int64_t sum = 0;
    std::uint64_t squares = 0;
    for (std::int16_t x : Samples()) {
      const std::int16_t v = filter == FILTER_NONE ? x : applied->Filter(x);
      min = v < min ? v : min;
      max = v > max ? v : max;
      sum += v;
      squares += static_cast<std::uint64_t>(std::int32_t{v} * v);
    }
    benchmark::DoNotOptimize(min + max + sum + static_cast<std::int64_t>(squares));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * SAMPLES));
}
BENCHMARK(BM_StatisticsPlainLoop)->ArgName("filter")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Every column of a trace at r = 65535, as `sigmetra columns` prints them.
void BM_Columns(benchmark::State& state) {
  const auto filter = static_cast<std::uint16_t>(state.range(0));
  for (auto _ : state) {
    CMeasureSignal measure;
    CMeasureDifference difference;
    measure.SetBehavior(SOURCE_BUFFER);
    measure.SetSignalData(static_cast<std::int32_t>(SAMPLES), Samples().data());
    TTraceColumns columns(measure, difference, false, TTrace::Filtered(filter, true), 65535, 0);
    columns.DropDelay();
    while (columns.FirstSample() < SAMPLES) benchmark::DoNotOptimize(columns.Next());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * SAMPLES));
}
BENCHMARK(BM_Columns)->ArgName("filter")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
