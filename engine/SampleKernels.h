#pragma once

#include <cstdint>

// Loops over contiguous runs of samples for the measuring fast path. They
// live in their own translation unit, compiled for vectorisation, and give
// bit for bit the results of the per-sample arithmetic.
//
// The filter loops return the extremes of the weighted sums, not of the
// quotients: dividing by the positive weight total with truncation toward
// zero is a non-decreasing function of the sum, so the quotient of the
// smallest sum is the smallest quotient, and one division per run suffices.
namespace sigmetra::kernels {

// Number of older samples each filter's sum reads besides the newest.
constexpr std::uint32_t TYPE_A_OLDER = 6;
constexpr std::uint32_t TYPE_B_OLDER = 10;

// Weighted sum of filter Type A at x: weights 1 4 4 6 4 4 1, newest first.
// Written so that the multiplications apply to sums already widened to 32
// bits, which vectorises into shifts and adds. Reads x[-6 .. 0]. At most
// 24 * 32768 in magnitude.
inline std::int32_t TypeASum(const std::int16_t* x) {
  const std::int32_t six = x[-3];
  const std::int32_t fours = x[-1] + x[-2] + x[-4] + x[-5];
  return x[0] + x[-6] + (fours + six) * 4 + (six + six);
}

// Weighted sum of filter Type B at x: weights 1 1 1 1 1 2 1 1 1 1 1.
// Reads x[-10 .. 0]. At most 12 * 32768 in magnitude.
inline std::int32_t TypeBSum(const std::int16_t* x) {
  return x[0] + x[-1] + x[-2] + x[-3] + x[-4] + x[-5] + x[-5] + x[-6] + x[-7] + x[-8] + x[-9] + x[-10];
}

// Lowers minSum and raises maxSum to the extremes of TypeASum(in + i) over
// i in [0, count). Reads in[-TYPE_A_OLDER .. count). Uses the AVX2 version
// where the processor has it, else the portable one.
void TypeASumExtremes(const std::int16_t* in, std::uint32_t count, std::int32_t& minSum,
                      std::int32_t& maxSum);

// The same for TypeBSum. Reads in[-TYPE_B_OLDER .. count).
void TypeBSumExtremes(const std::int16_t* in, std::uint32_t count, std::int32_t& minSum,
                      std::int32_t& maxSum);

// The variants behind the two above, for comparing them in tests. The AVX2
// ones exist on x86-64 only and may be called only where HaveAvx2().
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SIGMETRA_HAVE_AVX2_KERNELS 1
#else
#define SIGMETRA_HAVE_AVX2_KERNELS 0
#endif
bool HaveAvx2();
void TypeASumExtremesPortable(const std::int16_t* in, std::uint32_t count, std::int32_t& minSum,
                              std::int32_t& maxSum);
void TypeBSumExtremesPortable(const std::int16_t* in, std::uint32_t count, std::int32_t& minSum,
                              std::int32_t& maxSum);
void WidenExtremesPortable(const std::int16_t* samples, std::uint32_t count, std::int16_t& min,
                           std::int16_t& max);
#if SIGMETRA_HAVE_AVX2_KERNELS
void WidenExtremesAvx2(const std::int16_t* samples, std::uint32_t count, std::int16_t& min,
                       std::int16_t& max);
void TypeASumExtremesAvx2(const std::int16_t* in, std::uint32_t count, std::int32_t& minSum,
                          std::int32_t& maxSum);
void TypeBSumExtremesAvx2(const std::int16_t* in, std::uint32_t count, std::int32_t& minSum,
                          std::int32_t& maxSum);
#endif

// Lowers min to the smallest and raises max to the largest of
// samples[0 .. count). Uses the AVX2 version where the processor has it.
void WidenExtremes(const std::int16_t* samples, std::uint32_t count, std::int16_t& min, std::int16_t& max);

}  // namespace sigmetra::kernels
