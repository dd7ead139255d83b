// Samples per second of CMeasureSignal::Measure, one column per iteration,
// for each source and filter at several samples per column, beside, in the
// same run, the plain per-sample reference of the tests (virtual calls, out
// of line) and a plain per-sample loop written here over the engine's own
// source and filter classes (everything inline, the column's extremes and
// trim in locals, the rule in either coding): the bound a column of one
// sample is held to; and that loop once more with its state kept in memory
// between columns, as the engine's members keep it. Seeks per
// second to far positions; and the difference traces (CMeasureDifference),
// which cost about what the traces of the signals they subtract cost
// together.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "ReferenceMeasureSignal.h"
#include "engine/DifferenceSummary.h"
#include "engine/MeasureDifference.h"
#include "engine/MeasureSignal.h"
#include "engine/SignalSummary.h"
#include "parallel/Cores.h"

namespace {

constexpr std::int32_t kBufferLength = 1000000;

std::vector<std::int16_t> RandomSamples(std::size_t count);

const std::vector<std::int16_t>& Buffer() {
  static const std::vector<std::int16_t> buffer = RandomSamples(kBufferLength);
  return buffer;
}

std::vector<std::int16_t> RandomSamples(std::size_t count) {
  std::vector<std::int16_t> samples(count);
  std::mt19937 random(1);
  for (auto& x : samples) {
    x = static_cast<std::int16_t>(static_cast<int>(random() % 65536) - 32768);
  }
  return samples;
}

// The summary of Buffer(), built once.
const CSignalSummary& BufferSummary() {
  static std::vector<std::int16_t> storage(CSignalSummary::StorageLength(kBufferLength));
  static const CSignalSummary summary = [] {
    CSignalSummary built(Buffer().data(), kBufferLength, storage.data());
    built.BuildNext(built.BlockCount());
    return built;
  }();
  return summary;
}

// The summary of Buffer()'s differences, built once.
const CDifferenceSummary& BufferDifferenceSummary() {
  static std::vector<std::int32_t> storage(CDifferenceSummary::StorageLength(kBufferLength));
  static const CDifferenceSummary summary = [] {
    CDifferenceSummary built(Buffer().data(), kBufferLength, storage.data());
    built.BuildBlocks(0, built.BlockCount());
    built.MarkBuilt(built.BlockCount());
    return built;
  }();
  return summary;
}

// Building the summary of state.range(0) samples, as a load does after
// reading them: samples per second, and the storage it takes beside the
// samples' memory.
void BuildSummary(benchmark::State& state) {
  const auto samples = RandomSamples(static_cast<std::size_t>(state.range(0)));
  const auto size = static_cast<std::int32_t>(samples.size());
  std::vector<std::int16_t> storage(CSignalSummary::StorageLength(size));
  for (auto _ : state) {
    CSignalSummary summary(samples.data(), size, storage.data());
    summary.BuildNext(summary.BlockCount());
    benchmark::DoNotOptimize(storage.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0) * 2);
  state.counters["storage_MB"] = static_cast<double>(storage.size() * sizeof(std::int16_t)) / 1e6;
  state.counters["storage_of_samples"] = static_cast<double>(storage.size()) / static_cast<double>(size);
}

// The same build shared among state.range(1) threads in contiguous ranges of
// blocks, as a load builds it on the machine's cores; the counter "cores"
// says how many the process may run on, which more shares only share.
void BuildSummaryOnThreads(benchmark::State& state) {
  const auto samples = RandomSamples(static_cast<std::size_t>(state.range(0)));
  const auto size = static_cast<std::int32_t>(samples.size());
  const auto shares = static_cast<std::uint32_t>(state.range(1));
  std::vector<std::int16_t> storage(CSignalSummary::StorageLength(size));
  for (auto _ : state) {
    CSignalSummary summary(samples.data(), size, storage.data());
    const std::uint32_t blocks = summary.BlockCount();
    auto bound = [&](std::size_t share) {
      return static_cast<std::uint32_t>(static_cast<std::uint64_t>(blocks) * share / shares);
    };
    sigmetra::parallel::RunShares(
        shares, [&](std::size_t share) { summary.BuildBlocks(bound(share), bound(share + 1)); });
    summary.MarkBuilt(blocks);
    benchmark::DoNotOptimize(storage.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.counters["cores"] = static_cast<double>(sigmetra::parallel::Cores());
}

// Columns of perColumn samples; with `summarised`, the engine is lent the
// buffer's summary.
template <typename Measuring>
void MeasureColumns(benchmark::State& state, std::uint16_t behavior, std::uint16_t filter,
                    std::uint16_t perColumn, bool summarised) {
  Measuring measure;
  measure.SetBehavior(behavior);
  measure.SetSignalData(kBufferLength, Buffer().data());
  if constexpr (std::is_same_v<Measuring, CMeasureSignal>) {
    measure.SetSignalSummary(summarised ? &BufferSummary() : nullptr);
  }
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
// the rule GetDisplayData follows, in either of its codings.
template <typename Source, typename Filter, ColumnCoding Coding>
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
    HandOutColumn<Coding>(min, max, lastMin, lastMax, &column);
    benchmark::DoNotOptimize(column);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * perColumn);
}

// The plain loop with its latest value and extremes kept in memory from one
// column to the next, where CMeasureSignal keeps them, in its members, for
// the calls that follow; the rule in the coding the engine gives the
// source. What keeping the state there costs a column.
template <typename Source, typename Filter>
void PlainLoopStateInMemory(benchmark::State& state, std::uint16_t perColumn) {
  Source source;
  source.SetSignalData(kBufferLength, Buffer().data());
  Filter filter;
  struct {
    std::int16_t value, max, min, lastMax, lastMin;
  } kept{};
  benchmark::DoNotOptimize(&kept);  // seen from outside: every column reads and writes it
  kept.value = filter.Filter(source.GetSignal());
  kept.max = kept.min = kept.lastMax = kept.lastMin = kept.value;
  T_DATASET_FOR_DISPLAY column{};
  for (auto _ : state) {
    std::int16_t max = kept.max, min = kept.min;
    for (std::uint16_t i = 0; i < perColumn; ++i) {
      kept.value = filter.Filter(source.GetSignal());
      max = kept.value > max ? kept.value : max;
      min = kept.value < min ? kept.value : min;
    }
    std::int16_t lastMin = kept.lastMin, lastMax = kept.lastMax;
    HandOutColumn<Source::COLUMN_CODING>(min, max, lastMin, lastMax, &column);
    kept.min = min;
    kept.max = max;
    asm("" : "+m"(kept.min), "+m"(kept.max));  // the engine's stores, unpacked as there
    kept.lastMin = lastMin;
    kept.lastMax = lastMax;
    benchmark::DoNotOptimize(column);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * perColumn);
}

template <typename Source, typename Filter>
void RegisterPlainLoops(const std::string& sourceName, const std::string& filterName) {
  const std::string name = sourceName + "/" + filterName + "/r:";
  for (std::uint16_t r : {std::uint16_t{1}, std::uint16_t{100}}) {
    benchmark::RegisterBenchmark(("Measure/loop/" + name + std::to_string(r)).c_str(),
                                 PlainLoop<Source, Filter, ColumnCoding::Selections>, r);
  }
  // A column of one sample, where the coding of the rule and where the
  // state is kept weigh most.
  benchmark::RegisterBenchmark(("Measure/loop-branches/" + name + "1").c_str(),
                               PlainLoop<Source, Filter, ColumnCoding::Branches>, std::uint16_t{1});
  benchmark::RegisterBenchmark(("Measure/loop-state-in-memory/" + name + "1").c_str(),
                               PlainLoopStateInMemory<Source, Filter>, std::uint16_t{1});
}

template <typename Source>
void RegisterPlainLoops(const std::string& sourceName) {
  RegisterPlainLoops<Source, CUnfiltered>(sourceName, "none");
  RegisterPlainLoops<Source, CHighCutFilterTypeA>(sourceName, "TypeA");
  RegisterPlainLoops<Source, CHighCutFilterTypeB>(sourceName, "TypeB");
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
                       std::uint16_t perColumn, bool summarised) {
  CMeasureDifference measure;
  measure.SetBehavior(behavior);
  measure.SetSignalData(kBufferLength, Buffer().data());
  if (summarised) measure.SetDifferenceSummary(&BufferDifferenceSummary());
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
                                     difference.value, r, false);
        if (source.value == SOURCE_BUFFER) {
          benchmark::RegisterBenchmark(("Difference/summarised/" + name).c_str(), DifferenceColumns,
                                       source.value, difference.value, r, true);
        }
      }
    }
    for (const Selector& filter : filters) {
      for (std::uint16_t r :
           {std::uint16_t{1}, std::uint16_t{100}, std::uint16_t{4096}, std::uint16_t{65535}}) {
        const std::string name = std::string(source.name) + "/" + filter.name + "/r:" + std::to_string(r);
        benchmark::RegisterBenchmark(("Measure/engine/" + name).c_str(), MeasureColumns<CMeasureSignal>,
                                     source.value, filter.value, r, false);
        if (source.value == SOURCE_BUFFER) {
          benchmark::RegisterBenchmark(("Measure/summarised/" + name).c_str(), MeasureColumns<CMeasureSignal>,
                                       source.value, filter.value, r, true);
        }
        benchmark::RegisterBenchmark(("Measure/reference/" + name).c_str(),
                                     MeasureColumns<reference::MeasureSignal>, source.value, filter.value, r,
                                     false);
      }
      benchmark::RegisterBenchmark(("Seek/engine/" + std::string(source.name) + "/" + filter.name).c_str(),
                                   SeekAndColumn, source.value, filter.value);
    }
  }
  benchmark::RegisterBenchmark("Summary/build", BuildSummary)
      ->Arg(10000000)
      ->Arg(100000000)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Summary/build-threads", BuildSummaryOnThreads)
      ->ArgsProduct({{100000000}, {1, 2, 4, 8}})
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  RegisterPlainLoops<CBehaviorOnVirtualSystem>("buffer");
  RegisterPlainLoops<CBehaviorOnVirtualDemo>("demo");
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
