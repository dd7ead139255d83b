#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/HighCutFilterWeights.h"

// High-cut (low-pass) filters: weighted moving averages over a short ring of
// the most recent input samples, integer arithmetic only. CMeasureSignal owns
// one of each and selects the current one through a CHighCutFilter pointer.

// Interface of every filter. Never destroyed through this base.
class CHighCutFilter {
 public:
  // Records sample in the history and returns the filtered sample.
  virtual std::int16_t Filter(std::int16_t sample) = 0;
  // How many samples the output lags behind the input; a class constant.
  virtual std::uint16_t GetDelay() const = 0;
  // Clears the history, as if only zeros had been given before.
  virtual void Reset() = 0;

 protected:
  CHighCutFilter() = default;
  CHighCutFilter(const CHighCutFilter&) = default;
  CHighCutFilter& operator=(const CHighCutFilter&) = default;
  ~CHighCutFilter() = default;
};

// The one implementation of both filters: the weighted sum of the newest
// input and the OLDER inputs before it (zeros before the first since a
// Reset), divided by the weight total with truncation toward zero.
template <const auto& Weights>
class CHighCutFilterWeighted : public CHighCutFilter {
 public:
  using Design = CHighCutFilterDesign<Weights>;
  static constexpr std::uint16_t RING_LENGTH = Design::RING_LENGTH;
  // Older inputs each output reads besides the newest.
  static constexpr std::uint32_t OLDER = Design::OLDER;

  // Defined here, so that the measuring loops, which call it through the
  // concrete class, can inline it.
  std::int16_t Filter(std::int16_t sample) override {
    m_History[m_Position] = sample;
    const std::int32_t sum = Design::Sum([this, sample](std::size_t k) -> std::int16_t {
      return k == 0 ? sample : m_History[(m_Position - k) & Design::RING_MASK];
    });
    m_Position = static_cast<std::uint16_t>((m_Position + 1) & Design::RING_MASK);
    return static_cast<std::int16_t>(sum / Design::DIVISOR);
  }
  std::uint16_t GetDelay() const override { return Design::DELAY; }
  void Reset() override;

  // Block form for the measuring fast path: count >= 1 Filter calls on
  // in[0..count). Lowers min and raises max to the extremes of their
  // outputs and returns the last output; the ring and position are left
  // exactly as those calls leave them. readableBefore tells how many
  // samples before in[0] may be read: when they hold the ring's newest
  // entries (a run that continues the previous one), the sums read them
  // in place instead of from the ring.
  std::int16_t FilterSpan(const std::int16_t* in, std::uint32_t count, std::int16_t& min, std::int16_t& max,
                          std::uint32_t readableBefore);
  // Leaves the filter as Reset and then inputs Filter calls with 0 leave
  // it: an empty history, the ring position advanced by inputs.
  void ResetAt(std::uint32_t inputs);
  // Lowers min and raises max to the extremes of the outputs at in[0 ..
  // count), each computed from in[i - OLDER .. i] (readable): the outputs
  // of a run whose history is its own samples. Touches no filter state.
  static void OutputExtremes(const std::int16_t* in, std::uint32_t count, std::int16_t& min,
                             std::int16_t& max);

  const std::array<std::int16_t, RING_LENGTH>& History() const { return m_History; }
  std::uint16_t Position() const { return m_Position; }

 protected:
  CHighCutFilterWeighted() : m_History{}, m_Position(0) { Reset(); }
  ~CHighCutFilterWeighted() = default;

 private:
  std::array<std::int16_t, RING_LENGTH> m_History;  // ring of recent inputs
  std::uint16_t m_Position;                         // entry for the next input
};

// Compiled once for both tables, in HighCutFilter.cpp.
extern template class CHighCutFilterWeighted<HIGH_CUT_TYPE_A_WEIGHTS>;
extern template class CHighCutFilterWeighted<HIGH_CUT_TYPE_B_WEIGHTS>;

// The samples as they are, in the shape of the filters' concrete classes, so
// that the measuring loops treat "no filter" as one more filter: no history,
// every output its input.
class CUnfiltered {
 public:
  static constexpr std::uint16_t RING_LENGTH = 1;
  static constexpr std::uint32_t OLDER = 0;

  std::int16_t Filter(std::int16_t sample) const { return sample; }
  void ResetAt(std::uint32_t) const {}
  std::uint16_t Position() const { return 0; }
  // Lowers min and raises max to the extremes of in[0 .. count).
  static void OutputExtremes(const std::int16_t* in, std::uint32_t count, std::int16_t& min,
                             std::int16_t& max);
  // Lowers min and raises max to the extremes of in[0..count), count >= 1,
  // and returns the last sample.
  std::int16_t FilterSpan(const std::int16_t* in, std::uint32_t count, std::int16_t& min, std::int16_t& max,
                          std::uint32_t readableBefore) const;
};

// Filter Type A, weights HIGH_CUT_TYPE_A_WEIGHTS.
class CHighCutFilterTypeA final : public CHighCutFilterWeighted<HIGH_CUT_TYPE_A_WEIGHTS> {};

// Filter Type B, weights HIGH_CUT_TYPE_B_WEIGHTS.
class CHighCutFilterTypeB final : public CHighCutFilterWeighted<HIGH_CUT_TYPE_B_WEIGHTS> {};
