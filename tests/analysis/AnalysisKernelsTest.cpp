// The loops under the analysis, each variant the processor can run, against
// the filter written out with literal weights and against a plain summary,
// on runs of every length around the vector widths, at the extremes of the
// sample range and at the longest run a summary takes. Each run sits in an
// allocation of its exact reach, so the sanitizer build catches a load past
// either end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "KernelVariantRows.h"
#include "analysis/AnalysisKernels.h"
#include "engine/MeasureSignal.h"

namespace {

using sigmetra::analysis::AnalysisKernelVariants;
using sigmetra::analysis::TAnalysisKernelSet;
using AnalysisKernels = TKernelVariantTest<TAnalysisKernelSet, AnalysisKernelVariants>;

// The filter weights used here are all positive, so a run held at one end of the range gives the
// sums of largest magnitude. Type A on the lowest value reaches 24 * -32768 = -786432, far past 16
// bits, and must still divide back to -32768.
enum class EShape { Random, Ends, Lowest, Highest };

const char* ShapeName(EShape shape) {
  switch (shape) {
    case EShape::Random:
      return "random";
    case EShape::Ends:
      return "both ends of the range";
    case EShape::Lowest:
      return "lowest value";
    case EShape::Highest:
      return "highest value";
  }
  return "?";
}

// The generator's sequence is fixed by its seed, so a failing length and shape fail again with the
// same samples. Lowest and Highest draw nothing from it and ignore the seed.
std::vector<std::int16_t> Samples(std::size_t n, std::uint32_t seed, EShape shape) {
  std::mt19937 random(seed);
  std::vector<std::int16_t> samples(n);
  for (auto& x : samples) {
    switch (shape) {
      case EShape::Random:
        // The remainder 0 ... 65535 is shifted to -32768 ... 32767 as an int before the narrowing,
        // so each 16-bit value can occur.
        x = static_cast<std::int16_t>(static_cast<int>(random() % 65536) - 32768);
        break;
      case EShape::Ends:
        x = random() % 2 == 0 ? std::numeric_limits<std::int16_t>::min()
                              : std::numeric_limits<std::int16_t>::max();
        break;
      case EShape::Lowest:
        x = std::numeric_limits<std::int16_t>::min();
        break;
      case EShape::Highest:
        x = std::numeric_limits<std::int16_t>::max();
        break;
    }
  }
  return samples;
}

// Every length up to 70 leaves every possible remainder after whole vectors of up to 64 elements.
// The later counts stand just beside multiples of 32 and 256, and 32768 is the longest run.
std::vector<std::size_t> Counts() {
  std::vector<std::size_t> counts;
  for (std::size_t n = 1; n <= 70; ++n) counts.push_back(n);
  for (std::size_t n : {95u, 96u, 97u, 255u, 256u, 257u, 1000u, 32767u, 32768u}) counts.push_back(n);
  return counts;
}

constexpr EShape SHAPES[] = {EShape::Random, EShape::Ends, EShape::Lowest, EShape::Highest};

TEST_P(AnalysisKernels, FilterRunGivesThePlainFilterOutputs) {
  struct FilterRow {
    const char* name;
    std::uint16_t filter;
    std::vector<std::int32_t> weights;  // newest first
    std::int32_t divisor;
  };
  const FilterRow filters[] = {
      {"Type A", FILTER_TYPE_A, {1, 4, 4, 6, 4, 4, 1}, 24},
      {"Type B", FILTER_TYPE_B, {1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1}, 12},
  };
  for (const FilterRow& filter : filters) {
    // An output needs this many samples before its own: 6 for Type A's seven weights, 10 for Type
    // B's eleven.
    const std::size_t older = filter.weights.size() - 1;
    for (EShape shape : SHAPES) {
      for (std::size_t count : Counts()) {
        SCOPED_TRACE(std::string(filter.name) + ", " + ShapeName(shape) + ", count " + std::to_string(count));
        const auto samples = Samples(older + count, static_cast<std::uint32_t>(count), shape);
        // The first output reads back exactly to samples[0] and the last one reads the final
        // sample, so the vector has no slack on either side.
        const std::int16_t* in = samples.data() + older;
        std::vector<std::int16_t> out(count);
        Variant().FilterRun(filter.filter, in, count, out.data());
        for (std::size_t i = 0; i < count; ++i) {
          std::int32_t sum = 0;
          for (std::size_t k = 0; k < filter.weights.size(); ++k) {
            // For k > i the unsigned difference wraps, and the cast turns it into a negative index
            // into the history: i = 0, k = 6 reads in[-6].
            sum += filter.weights[k] * in[static_cast<std::ptrdiff_t>(i - k)];
          }
          // Integer division truncates toward zero, so the kernel has to round negative sums the
          // same way: -25 / 24 is -1, not -2.
          ASSERT_EQ(out[i], sum / filter.divisor) << "at " << i;
        }
      }
    }
  }
}

TEST_P(AnalysisKernels, SummariseRunGivesThePlainSummary) {
  for (EShape shape : SHAPES) {
    for (std::size_t count : Counts()) {
      SCOPED_TRACE(std::string(ShapeName(shape)) + ", count " + std::to_string(count));
      const auto values = Samples(count, static_cast<std::uint32_t>(count) + 5, shape);
      std::int64_t sum = 0;
      std::uint64_t squares = 0;
      for (std::int16_t v : values) {
        sum += v;
        // One square is at most 2^30, but 32768 of them add up to 2^45, so the total needs 64
        // bits.
        squares += static_cast<std::uint64_t>(std::int64_t{v} * v);
      }
      const sigmetra::analysis::TRunSummary summary = Variant().SummariseRun(values.data(), count);
      EXPECT_EQ(summary.Min, *std::min_element(values.begin(), values.end()));
      EXPECT_EQ(summary.Max, *std::max_element(values.begin(), values.end()));
      EXPECT_EQ(summary.Sum, sum);
      EXPECT_EQ(summary.SumOfSquares, squares);
    }
  }
}

// The tests above are instantiated once for each name that VariantNames returns, so a failure
// shows which variant it came from.
INSTANTIATE_TEST_SUITE_P(Variants, AnalysisKernels, testing::ValuesIn(VariantNames(AnalysisKernelVariants())),
                         VariantRowName);

TEST(AnalysisKernelVariants, TheAnalysisUsesTheFastestThatRuns) {
  ExpectTheFastestRunnableIsChosen(AnalysisKernelVariants());
}

}  // namespace
