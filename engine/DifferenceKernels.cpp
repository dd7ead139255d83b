#include "engine/DifferenceKernels.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/HighCutFilter.h"
#include "engine/SampleKernels.h"

#if SIGMETRA_HAVE_AVX2_KERNELS
#include <immintrin.h>
#endif

// The differences are never divided one by one. A filter's output is
// trunc(S / D) for its weighted sum S and divisor D, and for a sample x
//
//   x - trunc(S / D) = floor(K / D),  K = D * x - S + (S >= 0 ? D - 1 : 0):
//
// for S >= 0 the truncation is a floor and x - floor(S / D) = ceil((D * x -
// S) / D); for S < 0 it is a ceiling and x - ceil(S / D) = floor((D * x - S)
// / D). A floor division by a positive D never decreases, so the extremes of
// the differences are the floor quotients of the extremes of K: one division
// per run instead of one per sample. Likewise Type A - Type B is floor(K /
// 24) with K = S_A + (S_A < 0 ? 23 : 0) - 24 * B, B the Type B output, which
// keeps the one division per sample that is left.
//
// The output that belongs to x(s) is the filter's for input s + delay, so
// the sums read x(s - delay) ... x(s + delay).
namespace sigmetra::kernels {
namespace {

using TypeA = CHighCutFilterTypeA::Design;
using TypeB = CHighCutFilterTypeB::Design;
static_assert(TypeA::OLDER == 2 * TypeA::DELAY && TypeB::OLDER == 2 * TypeB::DELAY,
              "an output reads as far back from its own input as it lags");
static_assert(DIFFERENCE_MARGIN == std::max(TypeA::DELAY, TypeB::DELAY) + 1, "the reach and one more");

template <const auto& Weights>
inline std::int32_t LinedUpSum(const std::int16_t* x) {
  return WeightedSum<Weights>(x + CHighCutFilterDesign<Weights>::DELAY);
}

// Raw minus the output of the filter with these weights.
template <const auto& Weights>
struct RawMinus {
  static constexpr std::int32_t DIVISOR = CHighCutFilterDesign<Weights>::DIVISOR;
  static std::int32_t Key(const std::int16_t* x) {
    const std::int32_t sum = LinedUpSum<Weights>(x);
    return DIVISOR * x[0] - sum + (sum >= 0 ? DIVISOR - 1 : 0);
  }
};

struct TypeAMinusTypeB {
  static constexpr std::int32_t DIVISOR = TypeA::DIVISOR;
  static std::int32_t Key(const std::int16_t* x) {
    const std::int32_t sumA = LinedUpSum<HIGH_CUT_TYPE_A_WEIGHTS>(x);
    const std::int32_t outputB = LinedUpSum<HIGH_CUT_TYPE_B_WEIGHTS>(x) / TypeB::DIVISOR;
    return sumA + (sumA < 0 ? DIVISOR - 1 : 0) - DIVISOR * outputB;
  }
};

// Division that rounds toward minus infinity, by a positive divisor.
constexpr std::int32_t FloorDivide(std::int32_t key, std::int32_t divisor) {
  return key / divisor - (key % divisor < 0 ? 1 : 0);
}

template <typename Difference>
void WidenKeysPortable(const std::int16_t* x, std::uint32_t count, std::int32_t& lowest,
                       std::int32_t& highest) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int32_t key = Difference::Key(x + i);
    lowest = key < lowest ? key : lowest;
    highest = key > highest ? key : highest;
  }
}

// The extremes of the keys over the run, turned into differences.
template <typename Difference,
          void (*WidenKeys)(const std::int16_t*, std::uint32_t, std::int32_t&, std::int32_t&)>
void DifferenceExtremes(const std::int16_t* x, std::uint32_t count, std::int32_t& min, std::int32_t& max) {
  if (count == 0) return;
  std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
  std::int32_t highest = std::numeric_limits<std::int32_t>::min();
  WidenKeys(x, count, lowest, highest);
  min = std::min(min, FloorDivide(lowest, Difference::DIVISOR));
  max = std::max(max, FloorDivide(highest, Difference::DIVISOR));
}

template <typename Difference>
constexpr DifferenceExtremesFunction PORTABLE = DifferenceExtremes<Difference, WidenKeysPortable<Difference>>;

constexpr DifferenceKernelSet PORTABLE_KERNELS = {PORTABLE<RawMinus<HIGH_CUT_TYPE_A_WEIGHTS>>,
                                                  PORTABLE<RawMinus<HIGH_CUT_TYPE_B_WEIGHTS>>,
                                                  PORTABLE<TypeAMinusTypeB>};

#if SIGMETRA_HAVE_AVX2_KERNELS

#define SIGMETRA_AVX2_INLINE SIGMETRA_AVX2 __attribute__((always_inline)) inline

// Lined-up sums at the positions 0, 2, ..., 14 from x, one per 32-bit lane:
// a multiply-add of 16 samples with a pattern of two weights forms w[d] *
// x[2j + d - delay] + w[d + 1] * x[2j + d + 1 - delay] in lane j; adding the
// pairs over d covers every tap. An odd tap count leaves a last pair whose
// second weight is 0, one sample past the reach.
template <const auto& Weights>
SIGMETRA_AVX2_INLINE __m256i LinedUpSums(const std::int16_t* x) {
  using Design = CHighCutFilterDesign<Weights>;
  __m256i sum = _mm256_setzero_si256();
  for (std::size_t d = 0; d < Design::TAPS; d += 2) {
    const auto low = static_cast<std::uint16_t>(Weights[d]);
    const auto high = static_cast<std::uint16_t>(d + 1 < Design::TAPS ? Weights[d + 1] : 0);
    const __m256i samples = _mm256_loadu_si256(
        reinterpret_cast<const __m256i*>(x + static_cast<std::ptrdiff_t>(d) - Design::DELAY));
    sum = _mm256_add_epi32(
        sum, _mm256_madd_epi16(samples, _mm256_set1_epi32(static_cast<std::int32_t>(low | (high << 16)))));
  }
  return sum;
}

// The samples at the positions 0, 2, ..., 14 and 1, 3, ..., 15 from x, one
// per 32-bit lane, sign-extended.
SIGMETRA_AVX2_INLINE void EvenAndOddSamples(const std::int16_t* x, __m256i& even, __m256i& odd) {
  const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x));
  even = _mm256_srai_epi32(_mm256_slli_epi32(samples, 16), 16);
  odd = _mm256_srai_epi32(samples, 16);
}

// trunc(n / Divisor) per lane, for |n| < 2^31 / 8: the magnitude times a
// rounded-up reciprocal, in 64-bit products of the even and of the odd
// lanes, then the sign of n.
template <std::int32_t Divisor>
SIGMETRA_AVX2_INLINE __m256i TruncatedQuotients(__m256i n) {
  constexpr int SHIFT = 35;
  constexpr std::uint64_t RECIPROCAL = ((std::uint64_t{1} << SHIFT) + Divisor - 1) / Divisor;
  static_assert(RECIPROCAL < (std::uint64_t{1} << 32), "a 32-bit reciprocal");
  // Exact while the rounding of the reciprocal, times |n|, stays below one
  // step of the quotient: here for every sum of a sample filter.
  static_assert(
      (RECIPROCAL * Divisor - (std::uint64_t{1} << SHIFT)) * Divisor * 32768 < (std::uint64_t{1} << SHIFT),
      "exact for every sum of the filter");
  const __m256i magnitude = _mm256_abs_epi32(n);
  const __m256i reciprocal = _mm256_set1_epi64x(static_cast<std::int64_t>(RECIPROCAL));
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(magnitude, reciprocal), SHIFT);
  const __m256i odd =
      _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(magnitude, 32), reciprocal), SHIFT);
  return _mm256_sign_epi32(_mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA), n);
}

// D * v per lane, as shifts and adds of the bits of D (two for 24 and 12).
template <std::int32_t D, int... Bits>
SIGMETRA_AVX2_INLINE __m256i TimesBits(__m256i v, std::integer_sequence<int, Bits...>) {
  __m256i product = _mm256_setzero_si256();
  ((product = (D >> Bits) & 1 ? _mm256_add_epi32(product, _mm256_slli_epi32(v, Bits)) : product), ...);
  return product;
}
template <std::int32_t D>
SIGMETRA_AVX2_INLINE __m256i TimesConstant(__m256i v) {
  static_assert(D > 0, "a positive constant");
  return TimesBits<D>(v, std::make_integer_sequence<int, 31>{});
}

// (S >= 0 ? D - 1 : 0), or (S < 0 ? D - 1 : 0), per lane.
template <std::int32_t D>
SIGMETRA_AVX2_INLINE __m256i WhereNotNegative(__m256i sum) {
  return _mm256_andnot_si256(_mm256_srai_epi32(sum, 31), _mm256_set1_epi32(D - 1));
}
template <std::int32_t D>
SIGMETRA_AVX2_INLINE __m256i WhereNegative(__m256i sum) {
  return _mm256_and_si256(_mm256_srai_epi32(sum, 31), _mm256_set1_epi32(D - 1));
}

template <const auto& Weights>
struct RawMinusAvx2 {
  static constexpr std::int32_t D = RawMinus<Weights>::DIVISOR;
  static SIGMETRA_AVX2_INLINE __m256i Keys(const std::int16_t* x, __m256i samples) {
    const __m256i sum = LinedUpSums<Weights>(x);
    const __m256i scaled = TimesConstant<D>(samples);
    return _mm256_add_epi32(_mm256_sub_epi32(scaled, sum), WhereNotNegative<D>(sum));
  }
};

struct TypeAMinusTypeBAvx2 {
  static constexpr std::int32_t D = TypeAMinusTypeB::DIVISOR;
  static SIGMETRA_AVX2_INLINE __m256i Keys(const std::int16_t* x, __m256i /*samples*/) {
    const __m256i sumA = LinedUpSums<HIGH_CUT_TYPE_A_WEIGHTS>(x);
    const __m256i outputB = TruncatedQuotients<TypeB::DIVISOR>(LinedUpSums<HIGH_CUT_TYPE_B_WEIGHTS>(x));
    return _mm256_sub_epi32(_mm256_add_epi32(sumA, WhereNegative<D>(sumA)), TimesConstant<D>(outputB));
  }
};

// Blocks of 16 positions, even and odd ones in a register each; a remainder
// is covered by one more block that ends at the run's end and overlaps the
// one before, which is harmless for extremes. Shorter runs take the portable
// loop.
template <typename Difference, typename Keys>
SIGMETRA_AVX2 void WidenKeysAvx2(const std::int16_t* x, std::uint32_t count, std::int32_t& lowest,
                                 std::int32_t& highest) {
  constexpr std::uint32_t BLOCK = 16;
  if (count < BLOCK) {
    WidenKeysPortable<Difference>(x, count, lowest, highest);
    return;
  }
  __m256i low = _mm256_set1_epi32(lowest);
  __m256i high = _mm256_set1_epi32(highest);
  auto block = [&](std::uint32_t p) __attribute__((target("avx2"), always_inline)) {
    __m256i even, odd;
    EvenAndOddSamples(x + p, even, odd);
    const __m256i evenKeys = Keys::Keys(x + p, even);
    const __m256i oddKeys = Keys::Keys(x + p + 1, odd);
    low = _mm256_min_epi32(low, _mm256_min_epi32(evenKeys, oddKeys));
    high = _mm256_max_epi32(high, _mm256_max_epi32(evenKeys, oddKeys));
  };
  const std::uint32_t blocks = count / BLOCK;
  for (std::uint32_t b = 0; b < blocks; ++b) block(b * BLOCK);
  if (count % BLOCK != 0) block(count - BLOCK);
  alignas(32) std::int32_t lows[8];
  alignas(32) std::int32_t highs[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lows), low);
  _mm256_store_si256(reinterpret_cast<__m256i*>(highs), high);
  lowest = *std::min_element(lows, lows + 8);
  highest = *std::max_element(highs, highs + 8);
}

template <typename Difference, typename Keys>
constexpr DifferenceExtremesFunction AVX2 = DifferenceExtremes<Difference, WidenKeysAvx2<Difference, Keys>>;

constexpr DifferenceKernelSet AVX2_KERNELS = {
    AVX2<RawMinus<HIGH_CUT_TYPE_A_WEIGHTS>, RawMinusAvx2<HIGH_CUT_TYPE_A_WEIGHTS>>,
    AVX2<RawMinus<HIGH_CUT_TYPE_B_WEIGHTS>, RawMinusAvx2<HIGH_CUT_TYPE_B_WEIGHTS>>,
    AVX2<TypeAMinusTypeB, TypeAMinusTypeBAvx2>};

#endif

constexpr KernelVariant<DifferenceKernelSet> VARIANTS[] = {
    {"portable", EProcessorFeature::None, &PORTABLE_KERNELS},
#if SIGMETRA_HAVE_AVX2_KERNELS
    {"avx2", EProcessorFeature::Avx2, &AVX2_KERNELS},
#else
    {"avx2", EProcessorFeature::Avx2, nullptr},
#endif
};

const CKernelFamily<DifferenceKernelSet> FAMILY(VARIANTS);

}  // namespace

const CKernelFamily<DifferenceKernelSet>& DifferenceKernelVariants() { return FAMILY; }

const DifferenceKernelSet& DifferenceKernels() { return FAMILY.Chosen(); }

}  // namespace sigmetra::kernels
