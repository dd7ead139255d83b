// The loops of the measuring fast path, each variant the processor can run
// against plain sums of literal filter weights, on runs of every length around the block sizes and at the
// extremes of the sample range. Each run sits in an allocation of its exact reach, so the sanitizer build
// catches a load past either end.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "KernelVariantRows.h"
#include "engine/SampleKernels.h"

namespace {

using sigmetra::kernels::KernelSet;

using SampleKernels = TKernelVariantTest<KernelSet, sigmetra::kernels::KernelVariants>;

struct FilterRow {
  std::string name;
  std::vector<std::int32_t> weights;  // newest first
  sigmetra::kernels::SumExtremesFunction run;
};

std::vector<std::int16_t> Samples(std::size_t n, std::uint32_t seed, int shape) {
  std::mt19937 random(seed);
  std::vector<std::int16_t> samples(n);
  for (auto& x : samples) {
    switch (shape) {
      case 0:
        x = static_cast<std::int16_t>(static_cast<int>(random() % 65536) - 32768);
        break;
      case 1:  // only the two ends of the range
        x = random() % 2 == 0 ? std::numeric_limits<std::int16_t>::min()
                              : std::numeric_limits<std::int16_t>::max();
        break;
      default:  // constant lowest value
        x = std::numeric_limits<std::int16_t>::min();
        break;
    }
  }
  return samples;
}

TEST_P(SampleKernels, FilterSumExtremesMatchPlainWeightedSums) {
  const std::vector<FilterRow> filters = {
      {"Type A", {1, 4, 4, 6, 4, 4, 1}, Variant().sumExtremes[FILTER_TYPE_A]},
      {"Type B", {1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1}, Variant().sumExtremes[FILTER_TYPE_B]},
  };
  std::vector<std::uint32_t> counts;
  for (std::uint32_t n = 1; n <= 70; ++n) {
    counts.push_back(n);
  }
  for (std::uint32_t n : {95u, 96u, 97u, 100u, 255u, 256u, 257u, 1000u, 65535u}) {
    counts.push_back(n);
  }
  for (const auto& filter : filters) {
    const std::uint32_t older = static_cast<std::uint32_t>(filter.weights.size() - 1);
    for (int shape = 0; shape < 3; ++shape) {
      for (std::uint32_t count : counts) {
        SCOPED_TRACE(filter.name + ", shape " + std::to_string(shape) + ", count " + std::to_string(count));
        const auto samples = Samples(older + count, count * 7 + shape, shape);
        const std::int16_t* in = samples.data() + older;
        std::int32_t expectedMin = std::numeric_limits<std::int32_t>::max();
        std::int32_t expectedMax = std::numeric_limits<std::int32_t>::min();
        for (std::uint32_t i = 0; i < count; ++i) {
          std::int32_t sum = 0;
          for (std::uint32_t k = 0; k < filter.weights.size(); ++k) {
            sum += filter.weights[k] * in[static_cast<std::ptrdiff_t>(i) - k];
          }
          expectedMin = std::min(expectedMin, sum);
          expectedMax = std::max(expectedMax, sum);
        }
        // Start values inside the range must be moved; outside it kept.
        std::int32_t min = 0, max = 0;
        filter.run(in, count, min, max);
        EXPECT_EQ(min, std::min(expectedMin, 0));
        EXPECT_EQ(max, std::max(expectedMax, 0));
        std::int32_t low = -1000000, high = 1000000;
        filter.run(in, count, low, high);
        EXPECT_EQ(low, -1000000);
        EXPECT_EQ(high, 1000000);
      }
    }
  }
}

TEST_P(SampleKernels, WidenExtremesMatchesPlainMinMax) {
  const auto widen = Variant().widenExtremes;
  for (int shape = 0; shape < 3; ++shape) {
    for (std::uint32_t count : {1u, 2u, 31u, 32u, 33u, 47u, 63u, 64u, 65u, 100u, 65535u}) {
      SCOPED_TRACE("shape " + std::to_string(shape) + ", count " + std::to_string(count));
      const auto samples = Samples(count, count + 11u * shape, shape);
      std::int16_t min = 0, max = 0;
      widen(samples.data(), count, min, max);
      EXPECT_EQ(min, std::min<std::int16_t>(0, *std::min_element(samples.begin(), samples.end())));
      EXPECT_EQ(max, std::max<std::int16_t>(0, *std::max_element(samples.begin(), samples.end())));
      std::int16_t low = -32768, high = 32767;
      widen(samples.data(), count, low, high);
      EXPECT_EQ(low, -32768);
      EXPECT_EQ(high, 32767);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, SampleKernels,
                         testing::ValuesIn(VariantNames(sigmetra::kernels::KernelVariants())),
                         VariantRowName);

TEST(SampleKernelVariants, TheFastPathUsesTheFastestThatRuns) {
  ExpectTheFastestRunnableIsChosen(sigmetra::kernels::KernelVariants());
}

// A variant made the fast path's for a while is the one it uses, and the
// choice before comes back after.
TEST(SampleKernelVariants, AVariantUsedForAWhileIsUsedAndThenReleased) {
  const auto& family = sigmetra::kernels::KernelVariants();
  const KernelSet* before = &sigmetra::kernels::Kernels();
  for (const auto& variant : family) {
    if (!family.Runs(variant)) continue;
    SCOPED_TRACE(variant.name);
    {
      sigmetra::kernels::CUseKernelVariant<KernelSet> use(family, *variant.set);
      EXPECT_EQ(&sigmetra::kernels::Kernels(), variant.set);
    }
    EXPECT_EQ(&sigmetra::kernels::Kernels(), before);
  }
}

}  // namespace
