#pragma once

#include <array>
#include <cstdint>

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

// 7 taps weighted 1 4 4 6 4 4 1 (newest first), divided by 24; delay 3.
class CHighCutFilterTypeA final : public CHighCutFilter {
 public:
  static constexpr std::uint16_t RING_LENGTH = 8;

  CHighCutFilterTypeA();

  std::int16_t Filter(std::int16_t sample) override;
  std::uint16_t GetDelay() const override { return 3; }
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

  const std::array<std::int16_t, RING_LENGTH>& History() const { return m_History; }
  std::uint16_t Position() const { return m_Position; }

 private:
  std::array<std::int16_t, RING_LENGTH> m_History;  // ring of recent inputs
  std::uint16_t m_Position;                         // entry for the next input
};

// 11 taps weighted 1 1 1 1 1 2 1 1 1 1 1 (newest first), divided by 12; delay 5.
class CHighCutFilterTypeB final : public CHighCutFilter {
 public:
  static constexpr std::uint16_t RING_LENGTH = 16;

  CHighCutFilterTypeB();

  std::int16_t Filter(std::int16_t sample) override;
  std::uint16_t GetDelay() const override { return 5; }
  void Reset() override;

  // Block form for the measuring fast path, as CHighCutFilterTypeA::FilterSpan.
  std::int16_t FilterSpan(const std::int16_t* in, std::uint32_t count, std::int16_t& min, std::int16_t& max,
                          std::uint32_t readableBefore);
  // As CHighCutFilterTypeA::ResetAt.
  void ResetAt(std::uint32_t inputs);

  const std::array<std::int16_t, RING_LENGTH>& History() const { return m_History; }
  std::uint16_t Position() const { return m_Position; }

 private:
  std::array<std::int16_t, RING_LENGTH> m_History;
  std::uint16_t m_Position;
};
