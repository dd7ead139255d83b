#include "engine/SampleKernels.h"

#include <algorithm>
#include <array>

#if SIGMETRA_HAVE_AVX2_KERNELS
#include <immintrin.h>
#endif

#define SIGMETRA_INLINE inline __attribute__((always_inline))

namespace sigmetra::kernels {
namespace {

// Runs are walked in blocks of Lanes positions, each position of a block in
// its own lane of running extremes, so the inner loop has a fixed length
// that the compiler turns into whole vectors. A remainder is covered by one
// more block that ends at the run's end and overlaps the block before it,
// which is harmless for extremes and leaves no scalar tail. Runs shorter
// than one block take a scalar loop. at(i) gives the value at position i.
template <typename Value, std::uint32_t Lanes, typename At>
SIGMETRA_INLINE void WidenExtremesOf(std::uint32_t count, Value& min, Value& max, At at) {
  // Locals, so that the compiler need not fear that min and max alias the
  // samples.
  Value lowest = min;
  Value highest = max;
  if (count < Lanes) {
    for (std::uint32_t i = 0; i < count; ++i) {
      const Value v = at(i);
      lowest = v < lowest ? v : lowest;
      highest = v > highest ? v : highest;
    }
  } else {
    Value low[Lanes];
    Value high[Lanes];
    for (std::uint32_t j = 0; j < Lanes; ++j) {
      low[j] = lowest;
      high[j] = highest;
    }
    auto block = [&](std::uint32_t base) {
      for (std::uint32_t j = 0; j < Lanes; ++j) {
        const Value v = at(base + j);
        low[j] = v < low[j] ? v : low[j];
        high[j] = v > high[j] ? v : high[j];
      }
    };
    const std::uint32_t blocks = count / Lanes;
    for (std::uint32_t b = 0; b < blocks; ++b) {
      block(b * Lanes);
    }
    if (count % Lanes != 0) {
      block(count - Lanes);
    }
    for (std::uint32_t j = 0; j < Lanes; ++j) {
      lowest = low[j] < lowest ? low[j] : lowest;
      highest = high[j] > highest ? high[j] : highest;
    }
  }
  min = lowest;
  max = highest;
}

// Positions per block of the portable loops: lanes enough that the
// compiler fills whole vectors of 32-bit sums and of 16-bit samples.
constexpr std::uint32_t PORTABLE_SUM_BLOCK = 16;
constexpr std::uint32_t PORTABLE_WIDEN_BLOCK = 32;

template <const auto& Weights>
void SumExtremesPortable(const std::int16_t* in, std::uint32_t count, std::int32_t& minSum,
                         std::int32_t& maxSum) {
  WidenExtremesOf<std::int32_t, PORTABLE_SUM_BLOCK>(
      count, minSum, maxSum, [in](std::uint32_t i) { return WeightedSum<Weights>(in + i); });
}

void WidenExtremesPortable(const std::int16_t* samples, std::uint32_t count, std::int16_t& min,
                           std::int16_t& max) {
  WidenExtremesOf<std::int16_t, PORTABLE_WIDEN_BLOCK>(count, min, max,
                                                      [samples](std::uint32_t i) { return samples[i]; });
}

constexpr KernelSet PORTABLE_KERNELS = {SumExtremesOfRows(
                                            [](auto* filter) -> SumExtremesFunction {
                                              using Class = std::remove_pointer_t<decltype(filter)>;
                                              if constexpr (std::is_same_v<Class, CUnfiltered>) {
                                                return nullptr;
                                              } else {
                                                return SumExtremesPortable<Class::Design::WEIGHTS>;
                                              }
                                            },
                                            std::make_index_sequence<FILTER_COUNT>{}),
                                        WidenExtremesPortable};

#if SIGMETRA_HAVE_AVX2_KERNELS

// 16-bit samples and 32-bit sums in one AVX2 register.
constexpr std::uint32_t SAMPLES_PER_REGISTER = sizeof(__m256i) / sizeof(std::int16_t);
constexpr std::uint32_t SUMS_PER_REGISTER = sizeof(__m256i) / sizeof(std::int32_t);
// Positions per block of the AVX2 loops: the sums of the even and of the
// odd positions in one register each; two registers of samples.
constexpr std::uint32_t AVX2_SUM_BLOCK = 2 * SUMS_PER_REGISTER;
constexpr std::uint32_t AVX2_WIDEN_BLOCK = 2 * SAMPLES_PER_REGISTER;

// The sum at position m is the sum over d of W[d] * x[m - OLDER + d], with
// W[d] the weight of the input OLDER - d calls before the newest. An AVX2
// multiply-add of 16 samples with a pattern of two weights forms
// W[d] * x[b + 2j] + W[d + 1] * x[b + 2j + 1] in 32-bit lane j, exactly
// (each product and pair sum fits easily); adding the pairs over d gives the
// sums of 8 positions two apart. Positions p, p + 2, ... and p + 1, p + 3,
// ... together cover a block of 16. The last pair of an odd tap count is
// (0, weight of the newest) over samples shifted back by one, so that no
// load reaches past the block.
struct WeightPair {
  std::int16_t low;   // weight of x[offset]
  std::int16_t high;  // weight of x[offset + 1]
  int offset;         // relative to the newest sample
};

template <const auto& Weights>
struct WeightPairs {
  using Design = CHighCutFilterDesign<Weights>;
  static constexpr std::size_t COUNT = (Design::TAPS + 1) / 2;
  static constexpr std::array<WeightPair, COUNT> PAIRS = [] {
    constexpr int older = static_cast<int>(Design::OLDER);
    auto fromOldest = [](int d) { return Weights[static_cast<std::size_t>(older - d)]; };
    std::array<WeightPair, COUNT> pairs{};
    for (std::size_t n = 0; n < COUNT; ++n) {
      const int d = 2 * static_cast<int>(n);
      pairs[n] = d < older ? WeightPair{fromOldest(d), fromOldest(d + 1), d - older}
                           : WeightPair{0, fromOldest(d), d - 1 - older};
    }
    return pairs;
  }();
};

template <const auto& Weights>
__attribute__((target("avx2"), always_inline)) inline __m256i PairSums(const std::int16_t* x,
                                                                       const __m256i* weights) {
  using Pairs = WeightPairs<Weights>;
  __m256i sum = _mm256_setzero_si256();
  for (std::size_t n = 0; n < Pairs::COUNT; ++n) {
    const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + Pairs::PAIRS[n].offset));
    sum = _mm256_add_epi32(sum, _mm256_madd_epi16(samples, weights[n]));
  }
  return sum;
}

template <const auto& Weights>
SIGMETRA_AVX2 void SumExtremesAvx2(const std::int16_t* in, std::uint32_t count, std::int32_t& minSum,
                                   std::int32_t& maxSum) {
  using Pairs = WeightPairs<Weights>;
  if (count < AVX2_SUM_BLOCK) {
    SumExtremesPortable<Weights>(in, count, minSum, maxSum);
    return;
  }
  __m256i weights[Pairs::COUNT];
  for (std::size_t n = 0; n < Pairs::COUNT; ++n) {
    weights[n] = _mm256_set1_epi32(static_cast<std::int32_t>(
        static_cast<std::uint16_t>(Pairs::PAIRS[n].low) |
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(Pairs::PAIRS[n].high)) << 16)));
  }
  __m256i low = _mm256_set1_epi32(minSum);
  __m256i high = _mm256_set1_epi32(maxSum);
  auto block = [&](std::uint32_t p) __attribute__((target("avx2"), always_inline)) {
    const __m256i even = PairSums<Weights>(in + p, weights);
    const __m256i odd = PairSums<Weights>(in + p + 1, weights);
    low = _mm256_min_epi32(low, _mm256_min_epi32(even, odd));
    high = _mm256_max_epi32(high, _mm256_max_epi32(even, odd));
  };
  std::uint32_t p = 0;
  for (; p + AVX2_SUM_BLOCK <= count; p += AVX2_SUM_BLOCK) {
    block(p);
  }
  if (p < count) {
    block(count - AVX2_SUM_BLOCK);  // overlaps the block before: harmless for extremes
  }
  // Fold the lanes: halves, then pairs, then neighbours.
  __m128i low4 = _mm_min_epi32(_mm256_castsi256_si128(low), _mm256_extracti128_si256(low, 1));
  __m128i high4 = _mm_max_epi32(_mm256_castsi256_si128(high), _mm256_extracti128_si256(high, 1));
  low4 = _mm_min_epi32(low4, _mm_shuffle_epi32(low4, _MM_SHUFFLE(1, 0, 3, 2)));
  high4 = _mm_max_epi32(high4, _mm_shuffle_epi32(high4, _MM_SHUFFLE(1, 0, 3, 2)));
  low4 = _mm_min_epi32(low4, _mm_shuffle_epi32(low4, _MM_SHUFFLE(2, 3, 0, 1)));
  high4 = _mm_max_epi32(high4, _mm_shuffle_epi32(high4, _MM_SHUFFLE(2, 3, 0, 1)));
  minSum = _mm_cvtsi128_si32(low4);
  maxSum = _mm_cvtsi128_si32(high4);
}

SIGMETRA_AVX2 void WidenExtremesAvx2(const std::int16_t* samples, std::uint32_t count, std::int16_t& min,
                                     std::int16_t& max) {
  if (count < AVX2_WIDEN_BLOCK) {
    WidenExtremesPortable(samples, count, min, max);
    return;
  }
  __m256i low = _mm256_set1_epi16(min);
  __m256i high = _mm256_set1_epi16(max);
  auto block = [&](std::uint32_t p) __attribute__((target("avx2"), always_inline)) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + p));
    const __m256i b =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + p + SAMPLES_PER_REGISTER));
    low = _mm256_min_epi16(low, _mm256_min_epi16(a, b));
    high = _mm256_max_epi16(high, _mm256_max_epi16(a, b));
  };
  std::uint32_t p = 0;
  for (; p + AVX2_WIDEN_BLOCK <= count; p += AVX2_WIDEN_BLOCK) {
    block(p);
  }
  if (p < count) {
    block(count - AVX2_WIDEN_BLOCK);  // overlaps the block before: harmless for extremes
  }
  __m128i low8 = _mm_min_epi16(_mm256_castsi256_si128(low), _mm256_extracti128_si256(low, 1));
  __m128i high8 = _mm_max_epi16(_mm256_castsi256_si128(high), _mm256_extracti128_si256(high, 1));
  low8 = _mm_min_epi16(low8, _mm_shuffle_epi32(low8, _MM_SHUFFLE(1, 0, 3, 2)));
  high8 = _mm_max_epi16(high8, _mm_shuffle_epi32(high8, _MM_SHUFFLE(1, 0, 3, 2)));
  low8 = _mm_min_epi16(low8, _mm_shuffle_epi32(low8, _MM_SHUFFLE(2, 3, 0, 1)));
  high8 = _mm_max_epi16(high8, _mm_shuffle_epi32(high8, _MM_SHUFFLE(2, 3, 0, 1)));
  low8 = _mm_min_epi16(low8, _mm_srli_epi32(low8, 16));
  high8 = _mm_max_epi16(high8, _mm_srli_epi32(high8, 16));
  min = static_cast<std::int16_t>(_mm_extract_epi16(low8, 0));
  max = static_cast<std::int16_t>(_mm_extract_epi16(high8, 0));
}

constexpr KernelSet AVX2_KERNELS = {SumExtremesOfRows(
                                        [](auto* filter) -> SumExtremesFunction {
                                          using Class = std::remove_pointer_t<decltype(filter)>;
                                          if constexpr (std::is_same_v<Class, CUnfiltered>) {
                                            return nullptr;
                                          } else {
                                            return SumExtremesAvx2<Class::Design::WEIGHTS>;
                                          }
                                        },
                                        std::make_index_sequence<FILTER_COUNT>{}),
                                    WidenExtremesAvx2};

#endif

constexpr KernelVariant<KernelSet> VARIANTS[] = {
    {"portable", EProcessorFeature::None, &PORTABLE_KERNELS},
#if SIGMETRA_HAVE_AVX2_KERNELS
    {"avx2", EProcessorFeature::Avx2, &AVX2_KERNELS},
#else
    {"avx2", EProcessorFeature::Avx2, nullptr},
#endif
};

const CKernelFamily<KernelSet> FAMILY(VARIANTS);

}  // namespace

const CKernelFamily<KernelSet>& KernelVariants() { return FAMILY; }

const KernelSet& Kernels() { return FAMILY.Chosen(); }

}  // namespace sigmetra::kernels
