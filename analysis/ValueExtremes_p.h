#pragma once
// Private to the analysis: the extremes of a trace's values over a run of
// samples laid out contiguously, through the engine's loops that compute
// them without storing the values, for the true extremes of the view and
// the streamed search's chunks that lie wholly inside the band.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <tuple>

#include "engine/DifferenceKernels.h"
#include "engine/DifferenceTable.h"
#include "engine/FilterTable.h"

namespace sigmetra::analysis {

// Samples laid out on either side of a run: at least the longest filter's
// older inputs and the differences' margin.
constexpr std::uint32_t VALUE_MARGIN = 16;
static_assert(VALUE_MARGIN >= CHighCutFilterTypeB::OLDER && VALUE_MARGIN >= kernels::DIFFERENCE_MARGIN,
              "every read of a run inside its margin");

namespace value_extremes {

using DifferenceKernel = kernels::DifferenceExtremesFunction kernels::DifferenceKernelSet::*;
constexpr DifferenceKernel DIFFERENCE_KERNELS[] = {
    &kernels::DifferenceKernelSet::rawTypeA,
    &kernels::DifferenceKernelSet::rawTypeB,
    &kernels::DifferenceKernelSet::typeATypeB,
};
static_assert(sizeof DIFFERENCE_KERNELS / sizeof DIFFERENCE_KERNELS[0] == DIFFERENCE_ROW_COUNT,
              "a loop for every difference");

}  // namespace value_extremes

// Lowers min and raises max to the extremes of the outputs of filter whose
// newest inputs are x[0 .. count), reading x[-OLDER .. count).
inline void WidenFilterExtremes(std::uint16_t filter, const std::int16_t* x, std::uint32_t count,
                                std::int16_t& min, std::int16_t& max) {
  ForEachFilterRow([&](auto row) {
    if (FILTERS[row].Selector == filter) {
      std::tuple_element_t<decltype(row)::value, FilterClasses>::OutputExtremes(x, count, min, max);
    }
  });
}

// Lowers min and raises max to the extremes of a trace's values at x[0 ..
// count), reading the margin on either side: for a filter (difference
// false) the outputs whose newest inputs they are, for a difference its
// values that belong to those samples (the delay-corrected outputs).
inline void WidenValueExtremes(bool difference, std::uint16_t selector, const std::int16_t* x,
                               std::uint32_t count, std::int32_t& min, std::int32_t& max) {
  if (difference) {
    (kernels::DifferenceKernels().*value_extremes::DIFFERENCE_KERNELS[selector])(x, count, min, max);
    return;
  }
  std::int16_t low = std::numeric_limits<std::int16_t>::max();
  std::int16_t high = std::numeric_limits<std::int16_t>::min();
  WidenFilterExtremes(selector, x, count, low, high);
  min = std::min<std::int32_t>(min, low);
  max = std::max<std::int32_t>(max, high);
}

}  // namespace sigmetra::analysis
