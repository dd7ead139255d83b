// The difference traces against a sample-by-sample computation from the
// engine's own filtered output (tests/support/DifferenceReference.h). Demo
// and buffers (with and without samples, shorter and longer than the reach,
// full-scale steps), positions around the signal's start, the buffer's end
// and far into the signal, columns from 1 to more than a run of the window.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "KernelVariantRows.h"
#include "engine/DifferenceKernels.h"
#include "engine/MeasureDifference.h"
#include "engine/MeasureSignal.h"
#include "tests/support/DifferenceReference.h"

namespace {

struct Signal {
  std::string name;
  bool demo;
  std::vector<std::int16_t> samples;
};

std::vector<std::int16_t> RandomSamples(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::int16_t> samples(size);
  for (auto& x : samples) x = static_cast<std::int16_t>(static_cast<int>(random() % 65536) - 32768);
  return samples;
}

// Full-scale steps, where the differences reach furthest beyond a sample's
// range.
std::vector<std::int16_t> FullScaleSteps() {
  std::vector<std::int16_t> samples;
  for (int run : {1, 2, 3, 6, 11, 40}) {
    samples.insert(samples.end(), static_cast<std::size_t>(run), 32767);
    samples.insert(samples.end(), static_cast<std::size_t>(run), -32768);
  }
  return samples;
}

constexpr std::uint16_t DIFFERENCES[] = {DIFFERENCE_RAW_TYPE_A, DIFFERENCE_RAW_TYPE_B,
                                         DIFFERENCE_TYPE_A_TYPE_B};
const char* const DIFFERENCE_NAMES[] = {"Raw - Type A", "Raw - Type B", "Type A - Type B"};

// Run once for each variant of the difference loops that the processor can
// run, that variant then serving CMeasureDifference.
using MeasureDifferenceWithVariant = TKernelVariantTest<sigmetra::kernels::DifferenceKernelSet,
                                                        sigmetra::kernels::DifferenceKernelVariants, true>;

TEST_P(MeasureDifferenceWithVariant, MatchesTheEngineOutputSampleBySample) {
  const std::vector<Signal> signals = {
      {"demo", true, {}},
      {"no samples", false, {}},
      {"one sample", false, {-32768}},
      {"two samples", false, {32767, -32768}},
      {"ten samples", false, RandomSamples(10, 1)},
      {"eleven samples", false, RandomSamples(11, 2)},
      {"twelve samples", false, RandomSamples(12, 3)},
      {"full-scale steps", false, FullScaleSteps()},
      {"5003 random samples", false, RandomSamples(5003, 4)},
  };
  constexpr std::uint16_t RESOLUTIONS[] = {1, 3, 19, 20, 21, 300, 1000};
  constexpr int COLUMNS = 24;

  for (const Signal& signal : signals) {
    SCOPED_TRACE(signal.name);
    const auto size = static_cast<std::uint32_t>(signal.samples.size());
    std::vector<std::uint32_t> positions = {0, 1, 4, 5, 6, 10, 17, 4294966000u};
    if (signal.demo) positions.push_back(4294967295u);
    for (std::uint32_t around : {size, 3 * size})
      for (int offset = -6; offset <= 6; offset += 3)
        if (static_cast<std::int64_t>(around) + offset > 0) positions.push_back(around + offset);

    CMeasureDifference difference;
    difference.SetBehavior(signal.demo ? SOURCE_DEMO : SOURCE_BUFFER);
    if (!signal.demo) difference.SetSignalData(static_cast<std::int32_t>(size), signal.samples.data());

    for (std::uint32_t first : positions) {
      for (std::uint16_t r : RESOLUTIONS) {
        SCOPED_TRACE("first sample " + std::to_string(first) + ", " + std::to_string(r) + " per column");
        for (std::size_t d = 0; d < 3; ++d) {
          SCOPED_TRACE(DIFFERENCE_NAMES[d]);
          const std::vector<T_DIFFERENCE_FOR_DISPLAY> expected = difference_reference::DifferenceColumns(
              {signal.demo, signal.samples.data(), static_cast<std::int32_t>(size)}, DIFFERENCES[d], first, r,
              COLUMNS);
          difference.SetDifference(DIFFERENCES[d]);
          difference.Seek(first);
          for (int c = 0; c < COLUMNS; ++c) {
            T_DIFFERENCE_FOR_DISPLAY column;
            difference.Measure(r);
            difference.GetDisplayData(&column);
            ASSERT_EQ(column.Min, expected[static_cast<std::size_t>(c)].Min) << "column " << c;
            ASSERT_EQ(column.Max, expected[static_cast<std::size_t>(c)].Max) << "column " << c;
          }
          EXPECT_EQ(difference.Position(), std::uint64_t{first} + std::uint64_t{COLUMNS} * r);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, MeasureDifferenceWithVariant,
                         testing::ValuesIn(VariantNames(sigmetra::kernels::DifferenceKernelVariants())),
                         VariantRowName);

TEST(MeasureDifference, ColumnRuleOfTheTraces) {
  // Samples too small for Type A to give anything but 0, so Raw - Type A is
  // the signal itself: 1, 2, 0, ...
  std::vector<std::int16_t> samples(100, 0);
  samples[0] = 1;
  samples[1] = 2;
  CMeasureDifference difference;
  difference.SetBehavior(SOURCE_BUFFER);
  difference.SetSignalData(static_cast<std::int32_t>(samples.size()), samples.data());
  difference.SetDifference(DIFFERENCE_RAW_TYPE_A);
  T_DIFFERENCE_FOR_DISPLAY column;
  difference.GetDisplayData(&column);
  EXPECT_EQ(column.Min, 0);
  EXPECT_EQ(column.Max, 0) << "nothing measured yet";
  difference.Measure(3);
  difference.GetDisplayData(&column);
  EXPECT_EQ(column.Min, 2) << "one above the first value, which stands in for the column before";
  EXPECT_EQ(column.Max, 2);
  difference.GetDisplayData(&column);
  EXPECT_EQ(column.Min, 2);
  EXPECT_EQ(column.Max, 2);
  difference.Measure(0);
  EXPECT_EQ(difference.Position(), 3u) << "a count of 0 takes nothing";
}

TEST(MeasureDifference, DifferencesReachBeyondTheSampleRange) {
  // A full-scale spike among full-scale lows: 32767 against the Type A
  // output that belongs to it, trunc((6 * 32767 - 18 * 32768) / 24) =
  // -16384, gives 49151, which no sample can hold.
  std::vector<std::int16_t> spike(40, -32768);
  spike[20] = 32767;
  CMeasureDifference difference;
  difference.SetBehavior(SOURCE_BUFFER);
  difference.SetSignalData(static_cast<std::int32_t>(spike.size()), spike.data());
  difference.SetDifference(DIFFERENCE_RAW_TYPE_A);
  difference.Seek(20);
  difference.Measure(1);
  T_DIFFERENCE_FOR_DISPLAY column;
  difference.GetDisplayData(&column);
  EXPECT_EQ(column.Min, 49151);
  EXPECT_EQ(column.Max, 49151);
}

// A selector without a row in DIFFERENCES is refused and leaves the trace
// as it was (here Raw - Type A, the signal itself for these small samples),
// instead of being taken for another difference.
TEST(MeasureDifference, ASelectorWithoutARowChangesNothing) {
  std::vector<std::int16_t> samples(100, 0);
  samples[0] = 1;
  samples[1] = 2;
  const std::uint16_t selectors[] = {static_cast<std::uint16_t>(DIFFERENCE_ROW_COUNT), 65535};
  for (std::uint16_t selector : selectors) {
    SCOPED_TRACE(selector);
    CMeasureDifference difference;
    difference.SetBehavior(SOURCE_BUFFER);
    difference.SetSignalData(static_cast<std::int32_t>(samples.size()), samples.data());
    ASSERT_TRUE(difference.SetDifference(DIFFERENCE_RAW_TYPE_A));
    difference.Measure(1);
    EXPECT_FALSE(difference.SetDifference(selector));
    EXPECT_EQ(difference.Position(), 1u) << "not sent back to sample 0";
    difference.Measure(1);
    T_DIFFERENCE_FOR_DISPLAY column;
    difference.GetDisplayData(&column);
    EXPECT_EQ(column.Min, 1);
    EXPECT_EQ(column.Max, 2) << "still Raw - Type A";
  }
}

using DifferenceKernels =
    TKernelVariantTest<sigmetra::kernels::DifferenceKernelSet, sigmetra::kernels::DifferenceKernelVariants>;

// Each variant of the loops against the differences written out plainly,
// on runs of every length around the vector blocks, over random and
// full-scale samples.
TEST_P(DifferenceKernels, MatchesThePlainDifferences) {
  using namespace sigmetra::kernels;
  const DifferenceKernelSet* set = &Variant();
  const std::vector<std::int16_t> random = RandomSamples(4096, 9);
  const std::vector<std::int16_t> steps = FullScaleSteps();
  // The output that belongs to x[i], in 64 bits: the filter's sum over
  // x[i - delay] ... x[i + delay], divided with truncation toward zero.
  auto output = [](const std::int16_t* x, auto weights, std::int64_t divisor) {
    const auto delay = static_cast<std::ptrdiff_t>(weights.size() / 2);
    std::int64_t sum = 0;
    for (std::size_t k = 0; k < weights.size(); ++k)
      sum += weights[k] * x[static_cast<std::ptrdiff_t>(k) - delay];
    return sum / divisor;
  };
  {
    for (const std::vector<std::int16_t>* samples : {&random, &steps}) {
      for (std::uint32_t count : {1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 100u, 257u}) {
        SCOPED_TRACE(std::to_string(count) + " samples");
        for (std::uint32_t start = DIFFERENCE_MARGIN; start + count + DIFFERENCE_MARGIN <= samples->size();
             start += 97) {
          const std::int16_t* x = samples->data() + start;
          std::int64_t low[3] = {INT64_MAX, INT64_MAX, INT64_MAX};
          std::int64_t high[3] = {INT64_MIN, INT64_MIN, INT64_MIN};
          for (std::uint32_t i = 0; i < count; ++i) {
            const std::int64_t a = output(x + i, HIGH_CUT_TYPE_A_WEIGHTS, 24);
            const std::int64_t b = output(x + i, HIGH_CUT_TYPE_B_WEIGHTS, 12);
            const std::int64_t values[3] = {x[i] - a, x[i] - b, a - b};
            for (int d = 0; d < 3; ++d) {
              low[d] = std::min(low[d], values[d]);
              high[d] = std::max(high[d], values[d]);
            }
          }
          const DifferenceExtremesFunction loops[3] = {set->rawTypeA, set->rawTypeB, set->typeATypeB};
          for (int d = 0; d < 3; ++d) {
            std::int32_t min = INT32_MAX, max = INT32_MIN;
            loops[d](x, count, min, max);
            ASSERT_EQ(min, low[d]) << DIFFERENCE_NAMES[d] << " from " << start;
            ASSERT_EQ(max, high[d]) << DIFFERENCE_NAMES[d] << " from " << start;
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, DifferenceKernels,
                         testing::ValuesIn(VariantNames(sigmetra::kernels::DifferenceKernelVariants())),
                         VariantRowName);

TEST(DifferenceKernelVariants, TheTracesUseTheFastestThatRuns) {
  ExpectTheFastestRunnableIsChosen(sigmetra::kernels::DifferenceKernelVariants());
}

}  // namespace
