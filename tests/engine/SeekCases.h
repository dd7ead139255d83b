#pragma once

// The cases of the Seek test, shared with the summaries' differential test:
// every source, every filter setting, positions around the ring lengths,
// around the buffer's length and its multiples and up to the largest 32-bit
// sample, and columns of several counts after the Seek. Each case runs the
// engine beside the plain per-sample reference (which resets the source and
// the applied filter and takes the samples one by one) and compares the
// complete state after the Seek and after every column.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ReferenceMeasureSignal.h"
#include "engine/MeasureSignal.h"
#include "engine/SignalSummary.h"
#include "tests/support/MeasureState.h"

namespace seek_cases {

struct SourceCase {
  std::string name;
  std::uint16_t behavior;
  int bufferSize;  // samples handed to the buffer source; 0 hands it none
};

struct FilterCase {
  std::string name;
  std::vector<std::uint16_t> setFilterCalls;  // in this order
};

inline std::vector<SourceCase> Sources() {
  return {
      {"demo", SOURCE_DEMO, 0},
      {"empty buffer", SOURCE_BUFFER, 0},
      {"buffer of 1", SOURCE_BUFFER, 1},
      {"buffer of 2", SOURCE_BUFFER, 2},
      {"buffer of 7", SOURCE_BUFFER, 7},
      {"buffer of 8", SOURCE_BUFFER, 8},
      {"buffer of 9", SOURCE_BUFFER, 9},
      {"buffer of 17", SOURCE_BUFFER, 17},
      {"buffer of 20", SOURCE_BUFFER, 20},
      {"buffer of 37", SOURCE_BUFFER, 37},
      {"buffer of 1000", SOURCE_BUFFER, 1000},
      {"buffer of 3001", SOURCE_BUFFER, 3001},
  };
}

inline std::vector<FilterCase> Filters() {
  return {
      {"no filter", {FILTER_NONE}},
      {"Type A", {FILTER_TYPE_A}},
      {"Type B", {FILTER_TYPE_B}},
      {"Type A switched off", {FILTER_TYPE_A, FILTER_NONE}},
      {"Type B switched off", {FILTER_TYPE_B, FILTER_NONE}},
  };
}

inline std::vector<std::int16_t> RandomSamples(int size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(size));
  for (auto& x : samples) {
    x = static_cast<std::int16_t>(static_cast<int>(random() % 65536) - 32768);
  }
  return samples;
}

inline std::vector<std::uint32_t> Positions(std::uint32_t period) {
  std::vector<std::uint32_t> positions = {
      0,  1,  2,  6,       7,          8,          9,          10,         11,
      15, 16, 17, 1000003, 0x7FFFFFFF, 0x80000000, 4000000000, 0xFFFFFFFE, 0xFFFFFFFF};
  for (std::uint32_t multiple : {1u, 2u, 3u, 16u}) {
    for (int offset : {-1, 0, 1}) {
      positions.push_back(period * multiple + static_cast<std::uint32_t>(offset));
    }
  }
  return positions;
}

// Columns after the Seek, on both sides of the fast path's threshold.
inline std::vector<std::uint16_t> ColumnCounts() { return {1, 5, 16, 17, 1000, 4099}; }

// Runs every case of sources x Filters() x Positions() with the columns of
// `counts`; with `summarised`, the engine is lent a complete summary of the
// buffer.
inline void ExpectMatchesTakingTheSamplesOneByOne(const std::vector<SourceCase>& sources,
                                                  const std::vector<std::uint16_t>& counts, bool summarised) {
  for (const auto& source : sources) {
    const auto samples = RandomSamples(source.bufferSize, static_cast<std::uint32_t>(source.bufferSize));
    std::vector<std::int16_t> storage(CSignalSummary::StorageLength(source.bufferSize));
    CSignalSummary summary(samples.data(), source.bufferSize, storage.data());
    summary.BuildNext(summary.BlockCount());
    const std::uint32_t period =
        source.behavior == SOURCE_DEMO ? DEMO_WAVE_LENGTH : (source.bufferSize == 0 ? 1 : source.bufferSize);
    for (const auto& filter : Filters()) {
      for (std::uint32_t position : Positions(period)) {
        SCOPED_TRACE(source.name + ", " + filter.name + ", Seek " + std::to_string(position));
        CMeasureSignal engine;
        reference::MeasureSignal plain;
        // A measurement under way, with history in both filters, so that
        // Seek has to reset what it resets and keep what it keeps.
        auto setUp = [&](auto& m, auto lend) {
          m.SetBehavior(source.behavior);
          m.SetSignalData(source.bufferSize, samples.data());
          lend(m);
          m.SetFilter(FILTER_TYPE_B);
          m.Measure(23);
          for (std::uint16_t type : filter.setFilterCalls) {
            m.SetFilter(type);
          }
          m.Measure(41);
          T_DATASET_FOR_DISPLAY column{};
          m.GetDisplayData(&column);
        };
        setUp(engine, [&](CMeasureSignal& m) { m.SetSignalSummary(summarised ? &summary : nullptr); });
        setUp(plain, [](reference::MeasureSignal&) {});
        engine.Seek(position);
        plain.Seek(position);
        ASSERT_EQ(MeasureStateOf(engine), MeasureStateOf(plain)) << "after Seek";
        for (std::uint16_t count : counts) {
          engine.Measure(count);
          plain.Measure(count);
          T_DATASET_FOR_DISPLAY fromEngine{}, fromPlain{};
          engine.GetDisplayData(&fromEngine);
          plain.GetDisplayData(&fromPlain);
          ASSERT_EQ(fromEngine.Min, fromPlain.Min) << "column of " << count;
          ASSERT_EQ(fromEngine.Max, fromPlain.Max) << "column of " << count;
          ASSERT_EQ(MeasureStateOf(engine), MeasureStateOf(plain)) << "after a column of " << count;
        }
      }
    }
  }
}

}  // namespace seek_cases
