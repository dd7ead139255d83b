#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/ColumnRule.h"
#include "engine/SignalSummary.h"

// Signal sources: each hands out one sample per GetSignal call and repeats its
// material without end. CMeasureSignal owns one of each and selects the
// current one through a CBehaviorOnSystem pointer.

constexpr std::uint16_t DEMO_WAVE_LENGTH = 20;

// One period of the demo waveform: entry k is 1000 * sin(2*pi*k/20) rounded
// toward minus infinity, so the negative half-wave is one larger in magnitude.
// clang-format off
inline constexpr std::int16_t DEMO_WAVE_TABLE[DEMO_WAVE_LENGTH] = {
    0,    309,  587,  809,  951,  1000,  951,  809,  587,  309,
    0,    -310, -588, -810, -952, -1000, -952, -810, -588, -310};
// clang-format on

// The demo waveform laid out contiguously from entry 0 for Length samples,
// so that a loop reads a span of it starting at any entry without a wrap.
template <std::size_t Length>
constexpr std::array<std::int16_t, Length> LaidOutDemoWave() {
  std::array<std::int16_t, Length> run{};
  for (std::size_t i = 0; i < Length; ++i) run[i] = DEMO_WAVE_TABLE[i % DEMO_WAVE_LENGTH];
  return run;
}

// Interface of every source. Never destroyed through this base.
class CBehaviorOnSystem {
 public:
  // Returns the next sample and advances the source.
  virtual std::int16_t GetSignal() = 0;
  // Gives the source a buffer of size samples to replay (sources that have
  // their own material ignore it).
  virtual void SetSignalData(std::int32_t size, const std::int16_t* data) = 0;
  // Makes the next GetSignal return the first sample again.
  virtual void Reset() = 0;

 protected:
  CBehaviorOnSystem() = default;
  CBehaviorOnSystem(const CBehaviorOnSystem&) = default;
  CBehaviorOnSystem& operator=(const CBehaviorOnSystem&) = default;
  ~CBehaviorOnSystem() = default;
};

// The built-in demo waveform, DEMO_WAVE_TABLE repeated forever.
class CBehaviorOnVirtualDemo final : public CBehaviorOnSystem {
 public:
  // Longest span TakeSpan hands out in one call.
  static constexpr std::uint32_t MAX_SPAN = 1000;
  // Samples that may be read before a span TakeSpan hands out; they are
  // the waveform's samples before it.
  static constexpr std::uint32_t READABLE_BEFORE_SPAN = DEMO_WAVE_LENGTH;
  // The columns of a repeating waveform trim in a pattern the processor
  // learns.
  static constexpr ColumnCoding COLUMN_CODING = ColumnCoding::Branches;

  CBehaviorOnVirtualDemo();

  std::int16_t GetSignal() override;
  // Ignores both arguments: the demo has its own material.
  void SetSignalData(std::int32_t size, const std::int16_t* data) override;
  void Reset() override;

  // Block access for the measuring fast path: points span at the next
  // samples, at most maxCount and at most MAX_SPAN of them, in a contiguous
  // copy of the waveform, and advances exactly as that many GetSignal calls
  // would. Returns the number of samples in the span (>= 1 for maxCount >= 1).
  std::uint32_t TakeSpan(std::uint32_t maxCount, const std::int16_t*& span);

  // The demo takes and offers no summary: its period serves instead.
  void SetSignalSummary(const CSignalSummary*) {}
  const CSignalSummary* Summary() const { return nullptr; }
  // Samples before a span from TakeSpan that may be read; they are the
  // waveform's samples before it.
  std::uint32_t ReadableBefore(const std::int16_t*) const { return READABLE_BEFORE_SPAN; }
  // The waveform repeats after this many samples.
  std::uint32_t Period() const { return DEMO_WAVE_LENGTH; }
  bool HasSamples() const { return true; }

  // Leaves the source where Reset and then sample GetSignal calls leave it.
  void Seek(std::uint32_t sample) { m_Index = static_cast<std::uint16_t>(sample % DEMO_WAVE_LENGTH); }

  std::uint16_t Index() const { return m_Index; }

 private:
  std::uint16_t m_Index;  // entry the next GetSignal returns, 0..19
};

// Replays a caller's buffer cyclically. The buffer is borrowed, never copied
// or freed. A source without samples (no buffer yet, a size of 0 or less, or
// no data pointer) returns 0 and reads nothing.
class CBehaviorOnVirtualSystem final : public CBehaviorOnSystem {
 public:
  // A buffer's samples may follow no pattern at all.
  static constexpr ColumnCoding COLUMN_CODING = ColumnCoding::Selections;

  CBehaviorOnVirtualSystem();

  std::int16_t GetSignal() override;
  void SetSignalData(std::int32_t size, const std::int16_t* data) override;
  void Reset() override;

  // Block access for the measuring fast path: points span at the next
  // samples of the buffer, at most maxCount and never past its end, and
  // advances exactly as that many GetSignal calls would. Returns the number
  // of samples in the span, 0 when the source holds no samples.
  std::uint32_t TakeSpan(std::uint32_t maxCount, const std::int16_t*& span);

  // Samples before a span from TakeSpan that may be read: the buffer's
  // samples before it.
  std::uint32_t ReadableBefore(const std::int16_t* span) const {
    return static_cast<std::uint32_t>(span - m_Data);
  }
  // The buffer repeats after its size.
  std::uint32_t Period() const { return m_Size; }
  // Lends a summary of the buffer, or takes it back with nullptr. Kept only
  // while it is complete and summarises exactly the buffer the source
  // holds; SetSignalData takes it back.
  void SetSignalSummary(const CSignalSummary* summary) {
    const bool fits = summary != nullptr && m_Size > 0 && summary->Complete() && summary->Data() == m_Data &&
                      summary->Size() == m_Size;
    m_pSummary = fits ? summary : nullptr;
  }
  const CSignalSummary* Summary() const { return m_pSummary; }
  bool HasSamples() const { return m_Size > 0; }

  // Leaves the source where Reset and then sample GetSignal calls leave it;
  // a source without samples stays at 0.
  void Seek(std::uint32_t sample) { m_Index = m_Size == 0 ? 0 : sample % m_Size; }

  std::uint32_t Index() const { return m_Index; }
  std::uint32_t Size() const { return m_Size; }
  const std::int16_t* Data() const { return m_Data; }

 private:
  std::uint32_t m_Index;       // sample the next GetSignal returns
  std::uint32_t m_Size;        // samples in the buffer, 0 when there is none
  const std::int16_t* m_Data;  // the caller's buffer
  // The caller's summary of it, or nullptr.
  const CSignalSummary* m_pSummary;
};

// Defined here so that the measuring loops can inline them.

inline std::int16_t CBehaviorOnVirtualDemo::GetSignal() {
  const std::int16_t value = DEMO_WAVE_TABLE[m_Index];
  ++m_Index;
  if (m_Index >= DEMO_WAVE_LENGTH) {
    m_Index = 0;
  }
  return value;
}

inline std::int16_t CBehaviorOnVirtualSystem::GetSignal() {
  if (m_Size == 0) {
    return 0;
  }
  const std::int16_t value = m_Data[m_Index];
  ++m_Index;
  if (m_Index >= m_Size) {
    m_Index = 0;
  }
  return value;
}

inline std::uint32_t CBehaviorOnVirtualSystem::TakeSpan(std::uint32_t maxCount, const std::int16_t*& span) {
  if (m_Size == 0) {
    span = nullptr;
    return 0;
  }
  const std::uint32_t count = std::min(maxCount, m_Size - m_Index);
  span = m_Data + m_Index;
  m_Index += count;
  if (m_Index >= m_Size) {
    m_Index = 0;
  }
  return count;
}
