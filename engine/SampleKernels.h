#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/HighCutFilterWeights.h"
#include "engine/KernelVariants.h"

// Loops over contiguous runs of samples for the measuring fast path. They
// live in their own translation unit, compiled for vectorisation, and give
// bit for bit the results of the per-sample arithmetic. Each loop exists as
// a portable variant and, on x86-64, an AVX2 one; Kernels() chooses between
// the two once, for all loops together (engine/KernelVariants.h).
//
// The filter loops return the extremes of the weighted sums, not of the
// quotients: dividing by the positive weight total with truncation toward
// zero is a non-decreasing function of the sum, so the quotient of the
// smallest sum is the smallest quotient, and one division per run suffices.
namespace sigmetra::kernels {

// Weighted sum of the filter with these weights at x, newest sample x[0].
// Reads x[-OLDER .. 0].
template <const auto& Weights>
inline std::int32_t WeightedSum(const std::int16_t* x) {
  return CHighCutFilterDesign<Weights>::SumAt(x);
}

// Lowers minSum and raises maxSum to the extremes of WeightedSum(in + i)
// over i in [0, count) for one filter's weights. Reads in[-OLDER .. count).
using SumExtremesFunction = void (*)(const std::int16_t* in, std::uint32_t count, std::int32_t& minSum,
                                     std::int32_t& maxSum);
// Lowers min to the smallest and raises max to the largest of
// samples[0 .. count).
using WidenExtremesFunction = void (*)(const std::int16_t* samples, std::uint32_t count, std::int16_t& min,
                                       std::int16_t& max);

// One variant of every loop.
struct KernelSet {
  SumExtremesFunction typeASumExtremes;  // HIGH_CUT_TYPE_A_WEIGHTS
  SumExtremesFunction typeBSumExtremes;  // HIGH_CUT_TYPE_B_WEIGHTS
  WidenExtremesFunction widenExtremes;

  // The sum loop of the filter with these weights.
  template <const auto& Weights>
  SumExtremesFunction SumExtremesOf() const {
    if constexpr (SAME_TABLE<Weights, HIGH_CUT_TYPE_A_WEIGHTS>) {
      return typeASumExtremes;
    } else {
      static_assert(SAME_TABLE<Weights, HIGH_CUT_TYPE_B_WEIGHTS>, "the weights of a filter");
      return typeBSumExtremes;
    }
  }

 private:
  // One type per weight table, so that tables compare as types.
  template <const auto& Weights>
  struct Table {};
  template <const auto& Weights, const auto& Other>
  static constexpr bool SAME_TABLE = std::is_same_v<Table<Weights>, Table<Other>>;
};

// The variants: portable, and AVX2 where this build has it.
const CKernelFamily<KernelSet>& KernelVariants();
// The variants the fast path uses, chosen at the first call: AVX2 where
// the processor has it, else the portable ones.
const KernelSet& Kernels();

}  // namespace sigmetra::kernels
