// Samples per second of CMeasureSignal::Measure, one column per iteration,
// for each source and filter at several samples per column, beside, in the
// same run, the plain per-sample reference of the tests (virtual calls, out
// of line) and a plain per-sample loop written here over the engine's own
// source and filter classes (everything inline, the column's extremes and
// trim in locals): the bound a column of one sample is held to. Seeks per
// second to far positions; and the difference traces (CMeasureDifference),
// which cost about what the traces of the signals they subtract cost
// together.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "ReferenceMeasureSignal.h"
#include "engine/MeasureDifference.h"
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

// The plain loop: per column, perColumn samples from the source through the
// filter into the running extremes in locals, then the column handed out by
// the rule GetDisplayData follows.
template <typename Source, typename Filter>
void PlainLoop(benchmark::State& state, std::uint16_t perColumn) {
  Source source;
  source.SetSignalData(kBufferLength, Buffer().data());
  Filter filter;
  std::int16_t value = filter.Filter(source.GetSignal());
  std::int16_t min = value, max = value, lastMin = value, lastMax = value;
  T_DATASET_FOR_DISPLAY column{};
  for (auto _ : state) {
    for (std::uint16_t i = 0; i < perColumn; ++i) {
      value = filter.Filter(source.GetSignal());
      max = value > max ? value : max;
      min = value < min ? value : min;
    }
    HandOutColumn(min, max, lastMin, lastMax, &column);
    benchmark::DoNotOptimize(column);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * perColumn);
}

template <typename Source>
void RegisterPlainLoops(const std::string& sourceName) {
  for (std::uint16_t r : {std::uint16_t{1}, std::uint16_t{100}}) {
    const std::string suffix = "/r:" + std::to_string(r);
    benchmark::RegisterBenchmark(("Measure/loop/" + sourceName + "/none" + suffix).c_str(),
                                 PlainLoop<Source, CUnfiltered>, r);
    benchmark::RegisterBenchmark(("Measure/loop/" + sourceName + "/TypeA" + suffix).c_str(),
                                 PlainLoop<Source, CHighCutFilterTypeA>, r);
    benchmark::RegisterBenchmark(("Measure/loop/" + sourceName + "/TypeB" + suffix).c_str(),
                                 PlainLoop<Source, CHighCutFilterTypeB>, r);
  }
}

// Seeks per second to far positions (around 4e9, each a different one),
// each followed by the first column there, as the window starts a trace.
void SeekAndColumn(benchmark::State& state, std::uint16_t behavior, std::uint16_t filter) {
  CMeasureSignal measure;
  measure.SetBehavior(behavior);
  measure.SetSignalData(kBufferLength, Buffer().data());
  measure.SetFilter(filter);
  std::uint32_t sample = 4000000000u;
  T_DATASET_FOR_DISPLAY column{};
  for (auto _ : state) {
    measure.Seek(sample);
    measure.Measure(1);
    measure.GetDisplayData(&column);
    benchmark::DoNotOptimize(column);
    sample += 1000003u;
  }
  measure.Stop();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void DifferenceColumns(benchmark::State& state, std::uint16_t behavior, std::uint16_t difference,
                       std::uint16_t perColumn) {
  CMeasureDifference measure;
  measure.SetBehavior(behavior);
  measure.SetSignalData(kBufferLength, Buffer().data());
  measure.SetDifference(difference);
  T_DIFFERENCE_FOR_DISPLAY column{};
  for (auto _ : state) {
    measure.Measure(perColumn);
    measure.GetDisplayData(&column);
    benchmark::DoNotOptimize(column);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * perColumn);
}

struct Selector {
  const char* name;
  std::uint16_t value;
};

const int kRegistered = [] {
  const Selector sources[] = {{"buffer", SOURCE_BUFFER}, {"demo", SOURCE_DEMO}};
  const Selector filters[] = {{"none", FILTER_NONE}, {"TypeA", FILTER_TYPE_A}, {"TypeB", FILTER_TYPE_B}};
  const Selector differences[] = {{"RawTypeA", DIFFERENCE_RAW_TYPE_A},
                                  {"RawTypeB", DIFFERENCE_RAW_TYPE_B},
                                  {"TypeATypeB", DIFFERENCE_TYPE_A_TYPE_B}};
  for (const Selector& source : sources) {
    for (const Selector& difference : differences) {
      for (std::uint16_t r : {std::uint16_t{1}, std::uint16_t{100}, std::uint16_t{65535}}) {
        const std::string name = std::string(source.name) + "/" + difference.name + "/r:" + std::to_string(r);
        benchmark::RegisterBenchmark(("Difference/" + name).c_str(), DifferenceColumns, source.value,
                                     difference.value, r);
      }
    }
    for (const Selector& filter : filters) {
      for (std::uint16_t r : {std::uint16_t{1}, std::uint16_t{100}, std::uint16_t{65535}}) {
        const std::string name = std::string(source.name) + "/" + filter.name + "/r:" + std::to_string(r);
        benchmark::RegisterBenchmark(("Measure/engine/" + name).c_str(), MeasureColumns<CMeasureSignal>,
                                     source.value, filter.value, r);
        benchmark::RegisterBenchmark(("Measure/reference/" + name).c_str(),
                                     MeasureColumns<reference::MeasureSignal>, source.value, filter.value, r);
      }
      benchmark::RegisterBenchmark(("Seek/engine/" + std::string(source.name) + "/" + filter.name).c_str(),
                                   SeekAndColumn, source.value, filter.value);
    }
  }
  RegisterPlainLoops<CBehaviorOnVirtualSystem>("buffer");
  RegisterPlainLoops<CBehaviorOnVirtualDemo>("demo");
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
