#include "analysis/AnalysisKernels.h"

#include "engine/MeasureSignal.h"
#include "engine/SampleKernels.h"

// Under ThreadSanitizer g++ instruments the clones' resolver, which the
// dynamic loader runs before the sanitizer's runtime is set up; there the
// loops are built in their portable version only.
#if defined(__SANITIZE_THREAD__)
#define SIGMETRA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SIGMETRA_THREAD_SANITIZER 1
#endif
#endif

// x86-64 builds carry an AVX2 clone of each loop beside the portable one;
// the C library's resolver picks one when the program starts.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__AVX2__) && \
    !defined(SIGMETRA_THREAD_SANITIZER)
#define SIGMETRA_ANALYSIS_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SIGMETRA_ANALYSIS_CLONES
#endif

namespace sigmetra::analysis {
namespace {

template <const auto& Weights>
inline __attribute__((always_inline)) void FilterRunOf(const std::int16_t* in, std::size_t count,
                                                       std::int16_t* out) {
  constexpr std::int32_t divisor = CHighCutFilterDesign<Weights>::DIVISOR;
  for (std::size_t i = 0; i < count; ++i) {
    // Division by a positive constant truncates toward zero, as Filter does.
    out[i] = static_cast<std::int16_t>(kernels::WeightedSum<Weights>(in + i) / divisor);
  }
}

}  // namespace

SIGMETRA_ANALYSIS_CLONES
void FilterRun(std::uint16_t filter, const std::int16_t* in, std::size_t count, std::int16_t* out) {
  if (filter == FILTER_TYPE_A) {
    FilterRunOf<HIGH_CUT_TYPE_A_WEIGHTS>(in, count, out);
  } else {
    FilterRunOf<HIGH_CUT_TYPE_B_WEIGHTS>(in, count, out);
  }
}

SIGMETRA_ANALYSIS_CLONES
TRunSummary SummariseRun(const std::int16_t* values, std::size_t count) {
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

std::size_t FirstIndexOf(const std::int16_t* values, std::size_t count, std::int16_t value) {
  std::size_t i = 0;
  while (i < count && values[i] != value) ++i;
  return i;
}

}  // namespace sigmetra::analysis
