#include "analysis/AnalysisKernels.h"

#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>

#include "engine/MeasureSignal.h"

// Each loop is written once, as a body that is inlined into a portable and
// an AVX2 function, which the compiler vectorises each for its own
// instruction set.
#define SIGMETRA_INLINE inline __attribute__((always_inline))

namespace sigmetra::analysis {
namespace {

template <const auto& Weights>
SIGMETRA_INLINE void FilterRunOf(const std::int16_t* in, std::size_t count, std::int16_t* out) {
  constexpr std::int32_t divisor = CHighCutFilterDesign<Weights>::DIVISOR;
  for (std::size_t i = 0; i < count; ++i) {
    // Division by a positive constant truncates toward zero, as Filter does.
    out[i] = static_cast<std::int16_t>(CHighCutFilterDesign<Weights>::SumAt(in + i) / divisor);
  }
}

SIGMETRA_INLINE void FilterRunBody(std::uint16_t filter, const std::int16_t* in, std::size_t count,
                                   std::int16_t* out) {
  ForEachFilterRow([=](auto row) {
    using Class = std::tuple_element_t<decltype(row)::value, FilterClasses>;
    if constexpr (!std::is_same_v<Class, CUnfiltered>) {
      if (filter == FILTERS[row].Selector) FilterRunOf<Class::Design::WEIGHTS>(in, count, out);
    }
  });
}

SIGMETRA_INLINE TRunSummary SummariseRunBody(const std::int16_t* values, std::size_t count) {
  // Extremes, sum and squares each in a loop of its own, so that each
  // becomes one vector loop.
  std::int16_t min = values[0];
  std::int16_t max = values[0];
  for (std::size_t i = 0; i < count; ++i) {
    min = values[i] < min ? values[i] : min;
    max = values[i] > max ? values[i] : max;
  }
  std::int32_t sum = 0;  // at most SUMMARY_RUN * 32768 in magnitude
  for (std::size_t i = 0; i < count; ++i) {
    sum += values[i];
  }
  std::uint64_t squares = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t v = values[i];
    squares += static_cast<std::uint32_t>(v * v);
  }
  return TRunSummary{min, max, sum, squares};
}

void FilterRunPortable(std::uint16_t filter, const std::int16_t* in, std::size_t count, std::int16_t* out) {
  FilterRunBody(filter, in, count, out);
}

TRunSummary SummariseRunPortable(const std::int16_t* values, std::size_t count) {
  return SummariseRunBody(values, count);
}

constexpr TAnalysisKernelSet PORTABLE_KERNELS = {FilterRunPortable, SummariseRunPortable};

#if SIGMETRA_HAVE_AVX2_KERNELS

SIGMETRA_AVX2 void FilterRunAvx2(std::uint16_t filter, const std::int16_t* in, std::size_t count,
                                 std::int16_t* out) {
  FilterRunBody(filter, in, count, out);
}

SIGMETRA_AVX2 TRunSummary SummariseRunAvx2(const std::int16_t* values, std::size_t count) {
  return SummariseRunBody(values, count);
}

constexpr TAnalysisKernelSet AVX2_KERNELS = {FilterRunAvx2, SummariseRunAvx2};

#endif

constexpr kernels::KernelVariant<TAnalysisKernelSet> VARIANTS[] = {
    {"portable", kernels::EProcessorFeature::None, &PORTABLE_KERNELS},
#if SIGMETRA_HAVE_AVX2_KERNELS
    {"avx2", kernels::EProcessorFeature::Avx2, &AVX2_KERNELS},
#else
    {"avx2", kernels::EProcessorFeature::Avx2, nullptr},
#endif
};

const kernels::CKernelFamily<TAnalysisKernelSet> FAMILY(VARIANTS);

}  // namespace

const kernels::CKernelFamily<TAnalysisKernelSet>& AnalysisKernelVariants() { return FAMILY; }

void FilterRun(std::uint16_t filter, const std::int16_t* in, std::size_t count, std::int16_t* out) {
  const TFilterRow* row = FindFilter(filter);
  if (row == nullptr || row->Weights == nullptr) {
    throw std::invalid_argument("no filter with weights has selector " + std::to_string(filter));
  }
  FAMILY.Chosen().FilterRun(filter, in, count, out);
}

TRunSummary SummariseRun(const std::int16_t* values, std::size_t count) {
  return FAMILY.Chosen().SummariseRun(values, count);
}

std::size_t FirstIndexOf(const std::int16_t* values, std::size_t count, std::int16_t value) {
  std::size_t i = 0;
  while (i < count && values[i] != value) ++i;
  return i;
}

}  // namespace sigmetra::analysis
