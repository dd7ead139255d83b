#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

// The weights of the high-cut filters, newest input first: the one place
// they are written. The filters, their block forms and the fast path's
// loops take everything else (taps, divisor, delay, ring length, the
// grouping of equal weights, the AVX2 weight pairs) from these tables at
// compile time through CHighCutFilterDesign.
inline constexpr std::array<std::int16_t, 7> HIGH_CUT_TYPE_A_WEIGHTS = {1, 4, 4, 6, 4, 4, 1};
inline constexpr std::array<std::int16_t, 11> HIGH_CUT_TYPE_B_WEIGHTS = {1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1};

namespace high_cut_design {

template <typename Table>
constexpr bool Symmetric(const Table& w) {
  for (std::size_t k = 0; k < w.size(); ++k) {
    if (w[k] != w[w.size() - 1 - k]) {
      return false;
    }
  }
  return true;
}

template <typename Table>
constexpr bool NonNegative(const Table& w) {
  for (std::int16_t v : w) {
    if (v < 0) {
      return false;
    }
  }
  return true;
}

template <typename Table>
constexpr std::int32_t Total(const Table& w) {
  std::int32_t total = 0;
  for (std::int16_t v : w) {
    total += v;
  }
  return total;
}

template <typename Table>
constexpr std::size_t DistinctCount(const Table& w) {
  std::size_t count = 0;
  for (std::size_t k = 0; k < w.size(); ++k) {
    bool seen = false;
    for (std::size_t j = 0; j < k; ++j) {
      seen = seen || w[j] == w[k];
    }
    count += seen ? 0 : 1;
  }
  return count;
}

// Each weight of w once, in the order of first appearance.
template <std::size_t Count, typename Table>
constexpr std::array<std::int16_t, Count> Distinct(const Table& w) {
  std::array<std::int16_t, Count> distinct{};
  std::size_t count = 0;
  for (std::size_t k = 0; k < w.size(); ++k) {
    bool seen = false;
    for (std::size_t j = 0; j < count; ++j) {
      seen = seen || distinct[j] == w[k];
    }
    if (!seen) {
      distinct[count++] = w[k];
    }
  }
  return distinct;
}

constexpr std::uint16_t PowerOfTwoAtLeast(std::uint32_t n) {
  std::uint16_t length = 1;
  while (length < n) {
    length = static_cast<std::uint16_t>(2 * length);
  }
  return length;
}

}  // namespace high_cut_design

// What a weight table implies.
template <const auto& Weights>
class CHighCutFilterDesign {
 public:
  static constexpr const auto& WEIGHTS = Weights;
  static constexpr std::uint32_t TAPS = static_cast<std::uint32_t>(Weights.size());
  // Older inputs each output reads besides the newest.
  static constexpr std::uint32_t OLDER = TAPS - 1;
  // The weight total, so that a constant input comes out unchanged.
  static constexpr std::int32_t DIVISOR = high_cut_design::Total(Weights);
  // The weights are symmetric about the centre tap, so the output lags
  // the input by its index.
  static constexpr std::uint16_t DELAY = static_cast<std::uint16_t>(OLDER / 2);
  // The shortest power-of-two ring that holds every tap, so that ring
  // indices wrap with a mask.
  static constexpr std::uint16_t RING_LENGTH = high_cut_design::PowerOfTwoAtLeast(TAPS);
  static constexpr std::uint16_t RING_MASK = RING_LENGTH - 1;

  static_assert(TAPS % 2 == 1 && high_cut_design::Symmetric(Weights), "a centre tap, hence a whole delay");
  // Non-negative weights with a positive total keep every sum within
  // DIVISOR * 32768 and every quotient within the sample range, and make
  // the quotient a non-decreasing function of the sum.
  static_assert(high_cut_design::NonNegative(Weights) && DIVISOR > 0, "weights of an average");
  static_assert(DIVISOR <= std::numeric_limits<std::int32_t>::max() / 32768, "sums fit 32 bits");

  // The weighted sum of tap(k), k = 0 for the newest input up to OLDER, in
  // 32 bits. Taps of equal weight are added first and multiplied once,
  // which compiles into a few shifts and adds, also when vectorised. Its
  // magnitude is at most DIVISOR * 32768.
  template <typename Tap>
  static std::int32_t Sum(Tap tap) {
    return SumOfGroups(tap, std::make_index_sequence<DISTINCT_WEIGHTS.size()>{});
  }
  // The weighted sum at x, newest input x[0]: reads x[-OLDER .. 0].
  static std::int32_t SumAt(const std::int16_t* x) {
    return Sum([x](std::size_t k) { return x[-static_cast<std::ptrdiff_t>(k)]; });
  }

 private:
  static constexpr auto DISTINCT_WEIGHTS =
      high_cut_design::Distinct<high_cut_design::DistinctCount(Weights)>(Weights);

  template <std::int16_t Weight, typename Tap, std::size_t... K>
  static std::int32_t SumOfWeight(Tap& tap, std::index_sequence<K...>) {
    return ((Weights[K] == Weight ? static_cast<std::int32_t>(tap(K)) : 0) + ...);
  }
  template <typename Tap, std::size_t... G>
  static std::int32_t SumOfGroups(Tap& tap, std::index_sequence<G...>) {
    return ((DISTINCT_WEIGHTS[G] * SumOfWeight<DISTINCT_WEIGHTS[G]>(tap, std::make_index_sequence<TAPS>{})) +
            ...);
  }
};
