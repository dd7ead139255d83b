#pragma once

// The difference traces computed sample by sample from the engine's own
// output, for the tests of CMeasureDifference and of the window's difference
// traces: for every sample, the unfiltered, Type A and Type B values that
// CMeasureSignal hands out one sample per column, each filter's output
// taken from the input its delay later, subtracted in 64 bits and reduced to
// columns by the column rule written out plainly.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/MeasureDifference.h"
#include "engine/MeasureSignal.h"

namespace difference_reference {

// The signal: the demo, or `count` samples at `data`.
struct Signal {
  bool demo = false;
  const std::int16_t* data = nullptr;
  std::int32_t count = 0;
};

// The engine's output for the inputs first ... first + count - 1 through
// filter `tag` (0: the input itself), one sample per column after a reset,
// so that each column is that sample's output.
inline std::vector<std::int64_t> EngineOutputs(const Signal& signal, std::uint16_t tag, std::uint32_t first,
                                               std::size_t count) {
  CMeasureSignal engine;
  engine.SetBehavior(signal.demo ? SOURCE_DEMO : SOURCE_BUFFER);
  if (!signal.demo) engine.SetSignalData(signal.count, signal.data);
  engine.SetFilter(tag);
  engine.Seek(first);
  std::vector<std::int64_t> outputs;
  for (std::size_t i = 0; i < count; ++i) {
    T_DATASET_FOR_DISPLAY column;
    engine.ResetMeasure();
    engine.Measure(1);
    engine.GetDisplayData(&column);
    outputs.push_back(column.Min);
  }
  return outputs;
}

// The column rule of the traces, written out plainly in 64 bits: extremes
// carried from column to column, the first value standing in for the column
// before, a column that grew above (below) the one before starting one above
// its top (ending one below its bottom).
class Columns {
 public:
  void Take(std::int64_t v) {
    if (!has_) {
      min_ = max_ = lastMin_ = lastMax_ = v;
      has_ = true;
    }
    min_ = std::min(min_, v);
    max_ = std::max(max_, v);
  }
  T_DIFFERENCE_FOR_DISPLAY Hand() {
    if (lastMax_ < max_ && lastMax_ > min_)
      min_ = lastMax_ + 1;
    else if (lastMin_ > min_ && lastMin_ < max_)
      max_ = lastMin_ - 1;
    lastMin_ = min_;
    lastMax_ = max_;
    return {static_cast<std::int32_t>(min_), static_cast<std::int32_t>(max_)};
  }

 private:
  bool has_ = false;
  std::int64_t min_ = 0, max_ = 0, lastMin_ = 0, lastMax_ = 0;
};

// The columns of one difference (DIFFERENCE_RAW_TYPE_A, ...) from sample
// `first`, `resolution` samples per column.
inline std::vector<T_DIFFERENCE_FOR_DISPLAY> DifferenceColumns(const Signal& signal, std::uint16_t difference,
                                                               std::uint32_t first, std::uint16_t resolution,
                                                               std::size_t columns) {
  constexpr std::size_t delayA = CHighCutFilterTypeA::Design::DELAY;
  constexpr std::size_t delayB = CHighCutFilterTypeB::Design::DELAY;
  const std::size_t count = columns * resolution;
  const std::vector<std::int64_t> raw = EngineOutputs(signal, FILTER_NONE, first, count);
  const std::vector<std::int64_t> a = EngineOutputs(signal, FILTER_TYPE_A, first, count + delayA);
  const std::vector<std::int64_t> b = EngineOutputs(signal, FILTER_TYPE_B, first, count + delayB);
  Columns reduced;
  std::vector<T_DIFFERENCE_FOR_DISPLAY> result;
  std::size_t sample = 0;
  for (std::size_t c = 0; c < columns; ++c) {
    for (std::uint16_t i = 0; i < resolution; ++i, ++sample) {
      const std::int64_t lineA = a[sample + delayA];
      const std::int64_t lineB = b[sample + delayB];
      reduced.Take(difference == DIFFERENCE_RAW_TYPE_A   ? raw[sample] - lineA
                   : difference == DIFFERENCE_RAW_TYPE_B ? raw[sample] - lineB
                                                         : lineA - lineB);
    }
    result.push_back(reduced.Hand());
  }
  return result;
}

}  // namespace difference_reference
