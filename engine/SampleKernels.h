#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/FilterTable.h"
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
  // The sum loop of each row of FILTERS, row by row; nullptr for the row
  // without weights.
  std::array<SumExtremesFunction, FILTER_COUNT> sumExtremes;
  WidenExtremesFunction widenExtremes;

  // The sum loop of the filter with these weights; weights without a row
  // do not compile.
  template <const auto& Weights>
  SumExtremesFunction SumExtremesOf() const {
    constexpr std::size_t row = RowOf<Weights>();
    static_assert(row < FILTER_COUNT, "the weights of a filter");
    return sumExtremes[row];
  }

 private:
  // The weights are told apart as template arguments, by the objects they
  // name: a sanitizer's checks make a comparison of addresses no constant
  // expression.
  template <const auto& Weights>
  struct TWeightsOf {};
  template <const auto& Weights, std::size_t K = 0>
  static constexpr std::size_t RowOf() {
    if constexpr (K == FILTER_COUNT) {
      return K;
    } else {
      using Class = std::tuple_element_t<K, FilterClasses>;
      if constexpr (!std::is_same_v<Class, CUnfiltered>) {
        if constexpr (std::is_same_v<TWeightsOf<Weights>, TWeightsOf<Class::Design::WEIGHTS>>) return K;
      }
      return RowOf<Weights, K + 1>();
    }
  }
};

// The sum loops of every row of FILTERS, each made by sumOf<Class>(), the
// row's class (nullptr for no filter).
template <typename SumOf, std::size_t... K>
constexpr std::array<SumExtremesFunction, FILTER_COUNT> SumExtremesOfRows(SumOf sumOf,
                                                                          std::index_sequence<K...>) {
  return {sumOf(static_cast<std::tuple_element_t<K, FilterClasses>*>(nullptr))...};
}

// The variants: portable, and AVX2 where this build has it.
const CKernelFamily<KernelSet>& KernelVariants();
// The variants the fast path uses, chosen at the first call: AVX2 where
// the processor has it, else the portable ones.
const KernelSet& Kernels();

}  // namespace sigmetra::kernels
