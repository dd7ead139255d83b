#include "engine/SampleKernels.h"

#include <algorithm>

#if SIGMETRA_HAVE_AVX2_KERNELS
#include <immintrin.h>
#endif

// The default build targets any x86-64: the portable loops are compiled for
// it, and the AVX2 versions are chosen at run time when the processor has
// AVX2.

#define SIGMETRA_INLINE inline __attribute__((always_inline))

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

constexpr std::uint32_t SUM_LANES = 16;

}  // namespace

namespace sigmetra::kernels {

void TypeASumExtremesPortable(const std::int16_t* in, std::uint32_t count, std::int32_t& minSum,
                              std::int32_t& maxSum) {
  WidenExtremesOf<std::int32_t, SUM_LANES>(count, minSum, maxSum,
                                           [in](std::uint32_t i) { return TypeASum(in + i); });
}

void TypeBSumExtremesPortable(const std::int16_t* in, std::uint32_t count, std::int32_t& minSum,
                              std::int32_t& maxSum) {
  WidenExtremesOf<std::int32_t, SUM_LANES>(count, minSum, maxSum,
                                           [in](std::uint32_t i) { return TypeBSum(in + i); });
}

#if SIGMETRA_HAVE_AVX2_KERNELS

namespace {

// Both filters' weights are symmetric, so the sum at position m is
// sum over d of W[d] * x[m - Older + d]. An AVX2 multiply-add of 16 samples
// with a pattern of two weights forms W[d] * x[b + 2j] + W[d + 1] * x[b + 2j + 1]
// in 32-bit lane j, exactly (each product and pair sum fits easily); adding
// the pairs over d gives the sums of 8 positions two apart. Positions
// p, p + 2, ... and p + 1, p + 3, ... together cover a block of 16.
// PAIRS[n] holds the weights of pair n, low half first; the last pair of an
// odd tap count is (0, W[Older]) over samples shifted back by one, so that no
// load reaches past the block.
template <std::uint32_t Older>
struct WeightPairs;

template <>
struct WeightPairs<TYPE_A_OLDER> {
  // W = 1 4 4 6 4 4 1
  static constexpr int COUNT = 4;
  static constexpr std::int16_t LOW[COUNT] = {1, 4, 4, 0};
  static constexpr std::int16_t HIGH[COUNT] = {4, 6, 4, 1};
  static constexpr int OFFSET[COUNT] = {-6, -4, -2, -1};
};

template <>
struct WeightPairs<TYPE_B_OLDER> {
  // W = 1 1 1 1 1 2 1 1 1 1 1
  static constexpr int COUNT = 6;
  static constexpr std::int16_t LOW[COUNT] = {1, 1, 1, 1, 1, 0};
  static constexpr std::int16_t HIGH[COUNT] = {1, 1, 2, 1, 1, 1};
  static constexpr int OFFSET[COUNT] = {-10, -8, -6, -4, -2, -1};
};

template <std::uint32_t Older>
__attribute__((target("avx2"), always_inline)) inline __m256i PairSums(const std::int16_t* x,
                                                                       const __m256i* weights) {
  using Pairs = WeightPairs<Older>;
  __m256i sum = _mm256_setzero_si256();
  for (int n = 0; n < Pairs::COUNT; ++n) {
    const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + Pairs::OFFSET[n]));
    sum = _mm256_add_epi32(sum, _mm256_madd_epi16(samples, weights[n]));
  }
  return sum;
}

template <std::uint32_t Older,
          void (*Portable)(const std::int16_t*, std::uint32_t, std::int32_t&, std::int32_t&)>
__attribute__((target("avx2"))) void SumExtremesAvx2(const std::int16_t* in, std::uint32_t count,
                                                     std::int32_t& minSum, std::int32_t& maxSum) {
  using Pairs = WeightPairs<Older>;
  if (count < 16) {
    Portable(in, count, minSum, maxSum);
    return;
  }
  __m256i weights[Pairs::COUNT];
  for (int n = 0; n < Pairs::COUNT; ++n) {
    weights[n] = _mm256_set1_epi32(static_cast<std::int32_t>(
        static_cast<std::uint16_t>(Pairs::LOW[n]) |
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(Pairs::HIGH[n])) << 16)));
  }
  __m256i low = _mm256_set1_epi32(minSum);
  __m256i high = _mm256_set1_epi32(maxSum);
  auto block = [&](std::uint32_t p) __attribute__((target("avx2"), always_inline)) {
    const __m256i even = PairSums<Older>(in + p, weights);
    const __m256i odd = PairSums<Older>(in + p + 1, weights);
    low = _mm256_min_epi32(low, _mm256_min_epi32(even, odd));
    high = _mm256_max_epi32(high, _mm256_max_epi32(even, odd));
  };
  std::uint32_t p = 0;
  for (; p + 16 <= count; p += 16) {
    block(p);
  }
  if (p < count) {
    block(count - 16);  // overlaps the block before: harmless for extremes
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

}  // namespace

void TypeASumExtremesAvx2(const std::int16_t* in, std::uint32_t count, std::int32_t& minSum,
                          std::int32_t& maxSum) {
  SumExtremesAvx2<TYPE_A_OLDER, TypeASumExtremesPortable>(in, count, minSum, maxSum);
}

void TypeBSumExtremesAvx2(const std::int16_t* in, std::uint32_t count, std::int32_t& minSum,
                          std::int32_t& maxSum) {
  SumExtremesAvx2<TYPE_B_OLDER, TypeBSumExtremesPortable>(in, count, minSum, maxSum);
}

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

#else

bool HaveAvx2() { return false; }

#endif

void TypeASumExtremes(const std::int16_t* in, std::uint32_t count, std::int32_t& minSum,
                      std::int32_t& maxSum) {
#if SIGMETRA_HAVE_AVX2_KERNELS
  if (HaveAvx2()) {
    TypeASumExtremesAvx2(in, count, minSum, maxSum);
    return;
  }
#endif
  TypeASumExtremesPortable(in, count, minSum, maxSum);
}

void TypeBSumExtremes(const std::int16_t* in, std::uint32_t count, std::int32_t& minSum,
                      std::int32_t& maxSum) {
#if SIGMETRA_HAVE_AVX2_KERNELS
  if (HaveAvx2()) {
    TypeBSumExtremesAvx2(in, count, minSum, maxSum);
    return;
  }
#endif
  TypeBSumExtremesPortable(in, count, minSum, maxSum);
}

void WidenExtremesPortable(const std::int16_t* samples, std::uint32_t count, std::int16_t& min,
                           std::int16_t& max) {
  WidenExtremesOf<std::int16_t, 32>(count, min, max, [samples](std::uint32_t i) { return samples[i]; });
}

#if SIGMETRA_HAVE_AVX2_KERNELS

__attribute__((target("avx2"))) void WidenExtremesAvx2(const std::int16_t* samples, std::uint32_t count,
                                                       std::int16_t& min, std::int16_t& max) {
  if (count < 32) {
    WidenExtremesPortable(samples, count, min, max);
    return;
  }
  __m256i low = _mm256_set1_epi16(min);
  __m256i high = _mm256_set1_epi16(max);
  auto block = [&](std::uint32_t p) __attribute__((target("avx2"), always_inline)) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + p + 16));
    low = _mm256_min_epi16(low, _mm256_min_epi16(a, b));
    high = _mm256_max_epi16(high, _mm256_max_epi16(a, b));
  };
  std::uint32_t p = 0;
  for (; p + 32 <= count; p += 32) {
    block(p);
  }
  if (p < count) {
    block(count - 32);  // overlaps the block before: harmless for extremes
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

#endif

void WidenExtremes(const std::int16_t* samples, std::uint32_t count, std::int16_t& min, std::int16_t& max) {
#if SIGMETRA_HAVE_AVX2_KERNELS
  if (HaveAvx2()) {
    WidenExtremesAvx2(samples, count, min, max);
    return;
  }
#endif
  WidenExtremesPortable(samples, count, min, max);
}

}  // namespace sigmetra::kernels
