// The loops of the measuring fast path, each variant (portable, and AVX2
// where the processor has it) against plain sums of the filter weights, on
// runs of every length around the block sizes and at the extremes of the
// sample range. Each run sits in an allocation of its exact reach, so the
// sanitizer build catches a load past either end.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/SampleKernels.h"

namespace {

using SumExtremesFunction =
    std::function<void(const std::int16_t*, std::uint32_t, std::int32_t&, std::int32_t&)>;

struct Variant {
  std::string name;
  std::uint32_t older;
  std::vector<std::int32_t> weights;  // newest first
  SumExtremesFunction run;
};

std::vector<Variant> Variants() {
  using namespace sigmetra::kernels;
  const std::vector<std::int32_t> a = {1, 4, 4, 6, 4, 4, 1};
  const std::vector<std::int32_t> b = {1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1};
  std::vector<Variant> variants = {
      {"Type A dispatched", TYPE_A_OLDER, a, TypeASumExtremes},
      {"Type B dispatched", TYPE_B_OLDER, b, TypeBSumExtremes},
      {"Type A portable", TYPE_A_OLDER, a, TypeASumExtremesPortable},
      {"Type B portable", TYPE_B_OLDER, b, TypeBSumExtremesPortable},
  };
#if SIGMETRA_HAVE_AVX2_KERNELS
  if (HaveAvx2()) {
    variants.push_back({"Type A AVX2", TYPE_A_OLDER, a, TypeASumExtremesAvx2});
    variants.push_back({"Type B AVX2", TYPE_B_OLDER, b, TypeBSumExtremesAvx2});
  }
#endif
  return variants;
}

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

TEST(SampleKernels, FilterSumExtremesMatchPlainWeightedSums) {
  std::vector<std::uint32_t> counts;
  for (std::uint32_t n = 1; n <= 70; ++n) {
    counts.push_back(n);
  }
  for (std::uint32_t n : {95u, 96u, 97u, 100u, 255u, 256u, 257u, 1000u, 65535u}) {
    counts.push_back(n);
  }
  for (const auto& variant : Variants()) {
    for (int shape = 0; shape < 3; ++shape) {
      for (std::uint32_t count : counts) {
        SCOPED_TRACE(variant.name + ", shape " + std::to_string(shape) + ", count " + std::to_string(count));
        const auto samples = Samples(variant.older + count, count * 7 + shape, shape);
        const std::int16_t* in = samples.data() + variant.older;
        std::int32_t expectedMin = std::numeric_limits<std::int32_t>::max();
        std::int32_t expectedMax = std::numeric_limits<std::int32_t>::min();
        for (std::uint32_t i = 0; i < count; ++i) {
          std::int32_t sum = 0;
          for (std::uint32_t k = 0; k < variant.weights.size(); ++k) {
            sum += variant.weights[k] * in[static_cast<std::ptrdiff_t>(i) - k];
          }
          expectedMin = std::min(expectedMin, sum);
          expectedMax = std::max(expectedMax, sum);
        }
        // Start values inside the range must be moved; outside it kept.
        std::int32_t min = 0, max = 0;
        variant.run(in, count, min, max);
        EXPECT_EQ(min, std::min(expectedMin, 0));
        EXPECT_EQ(max, std::max(expectedMax, 0));
        std::int32_t low = -1000000, high = 1000000;
        variant.run(in, count, low, high);
        EXPECT_EQ(low, -1000000);
        EXPECT_EQ(high, 1000000);
      }
    }
  }
}

TEST(SampleKernels, WidenExtremesMatchesPlainMinMax) {
  using Widen = std::function<void(const std::int16_t*, std::uint32_t, std::int16_t&, std::int16_t&)>;
  std::vector<std::pair<std::string, Widen>> variants = {
      {"dispatched", sigmetra::kernels::WidenExtremes},
      {"portable", sigmetra::kernels::WidenExtremesPortable},
  };
#if SIGMETRA_HAVE_AVX2_KERNELS
  if (sigmetra::kernels::HaveAvx2()) {
    variants.emplace_back("AVX2", sigmetra::kernels::WidenExtremesAvx2);
  }
#endif
  for (const auto& [name, widen] : variants) {
    for (int shape = 0; shape < 3; ++shape) {
      for (std::uint32_t count : {1u, 2u, 31u, 32u, 33u, 47u, 63u, 64u, 65u, 100u, 65535u}) {
        SCOPED_TRACE(name + ", shape " + std::to_string(shape) + ", count " + std::to_string(count));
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
}

}  // namespace
