// Samples per second of the difference traces (CMeasureDifference), one
// column per iteration, for each source and difference at several samples
// per column; beside them, in the same program, the traces they compare
// (Measure/engine/...): a difference costs no more than the traces of the
// signals it subtracts.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/MeasureDifference.h"

namespace {

constexpr std::int32_t kBufferLength = 1000000;

const std::vector<std::int16_t>& DifferenceBuffer() {
  static const std::vector<std::int16_t> buffer = [] {
    std::vector<std::int16_t> samples(kBufferLength);
    std::mt19937 random(1);
    for (auto& x : samples) x = static_cast<std::int16_t>(static_cast<int>(random() % 65536) - 32768);
    return samples;
  }();
  return buffer;
}

void DifferenceColumns(benchmark::State& state, std::uint16_t behavior, std::uint16_t difference,
                       std::uint16_t perColumn) {
  CMeasureDifference measure;
  measure.SetBehavior(behavior);
  measure.SetSignalData(kBufferLength, DifferenceBuffer().data());
  measure.SetDifference(difference);
  T_DIFFERENCE_FOR_DISPLAY column{};
  for (auto _ : state) {
    measure.Measure(perColumn);
    measure.GetDisplayData(&column);
    benchmark::DoNotOptimize(column);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * perColumn);
}

const int kDifferencesRegistered = [] {
  const struct {
    const char* name;
    std::uint16_t value;
  } sources[] = {{"buffer", SOURCE_BUFFER}, {"demo", SOURCE_DEMO}},
    differences[] = {{"RawTypeA", DIFFERENCE_RAW_TYPE_A},
                     {"RawTypeB", DIFFERENCE_RAW_TYPE_B},
                     {"TypeATypeB", DIFFERENCE_TYPE_A_TYPE_B}};
  for (const auto& source : sources)
    for (const auto& difference : differences)
      for (std::uint16_t r : {std::uint16_t{1}, std::uint16_t{100}, std::uint16_t{65535}})
        benchmark::RegisterBenchmark(
            ("Difference/" + std::string(source.name) + "/" + difference.name + "/r:" + std::to_string(r))
                .c_str(),
            DifferenceColumns, source.value, difference.value, r);
  return 0;
}();

}  // namespace
