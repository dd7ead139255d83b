// Samples per second of CMeasureSignal::Measure, one column per iteration,
// for each source and filter at several samples per column, beside the
// plain per-sample reference of the tests measured in the same run.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "ReferenceMeasureSignal.h"
#include "engine/MeasureSignal.h"

namespace {

constexpr std::int32_t kBufferLength = 1000000;

const std::vector<std::int16_t>& Buffer() {
  static const std::vector<std::int16_t> buffer = [] {
    std::vector<std::int16_t> samples(kBufferLength);
    std::mt19937 random(1);
    for (auto& x : samples) {
      x = static_cast<std::int16_t>(static_cast<int>(random() % 65536) - 32768);
    }
    return samples;
  }();
  return buffer;
}

template <typename Measuring>
void MeasureColumns(benchmark::State& state, std::uint16_t behavior, std::uint16_t filter,
                    std::uint16_t perColumn) {
  Measuring measure;
  measure.SetBehavior(behavior);
  measure.SetSignalData(kBufferLength, Buffer().data());
  measure.SetFilter(filter);
  T_DATASET_FOR_DISPLAY column{};
  for (auto _ : state) {
    measure.Measure(perColumn);
    measure.GetDisplayData(&column);
    benchmark::DoNotOptimize(column);
  }
  measure.Stop();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * perColumn);
}

const int kRegistered = [] {
  const char* sources[] = {"buffer", "demo"};
  const char* filters[] = {"none", "TypeA", "TypeB"};
  for (std::uint16_t behavior : {std::uint16_t{0}, std::uint16_t{1}}) {
    for (std::uint16_t filter : {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{2}}) {
      for (std::uint16_t r : {std::uint16_t{1}, std::uint16_t{100}, std::uint16_t{65535}}) {
        const std::string name =
            std::string(sources[behavior]) + "/" + filters[filter] + "/r:" + std::to_string(r);
        benchmark::RegisterBenchmark(("Measure/engine/" + name).c_str(), MeasureColumns<CMeasureSignal>,
                                     behavior, filter, r);
        benchmark::RegisterBenchmark(("Measure/reference/" + name).c_str(),
                                     MeasureColumns<reference::MeasureSignal>, behavior, filter, r);
      }
    }
  }
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
