#include "engine/BehaviorOnSystem.h"

#include <algorithm>

namespace {

// The waveform laid out contiguously for long enough that a span of
// MAX_SPAN samples starting at any table index fits without a wrap, after
// one period that precedes every span.
constexpr std::uint32_t DEMO_RUN_LENGTH =
    CBehaviorOnVirtualDemo::READABLE_BEFORE_SPAN + DEMO_WAVE_LENGTH + CBehaviorOnVirtualDemo::MAX_SPAN;

constexpr auto DEMO_WAVE_RUN = LaidOutDemoWave<DEMO_RUN_LENGTH>();

}  // namespace

CBehaviorOnVirtualDemo::CBehaviorOnVirtualDemo() : m_Index(0) { Reset(); }

void CBehaviorOnVirtualDemo::SetSignalData(std::int32_t, const std::int16_t*) {}

void CBehaviorOnVirtualDemo::Reset() { m_Index = 0; }

std::uint32_t CBehaviorOnVirtualDemo::TakeSpan(std::uint32_t maxCount, const std::int16_t*& span) {
  const std::uint32_t count = std::min(maxCount, MAX_SPAN);
  span = DEMO_WAVE_RUN.data() + READABLE_BEFORE_SPAN + m_Index;
  m_Index = static_cast<std::uint16_t>((m_Index + count) % DEMO_WAVE_LENGTH);
  return count;
}

CBehaviorOnVirtualSystem::CBehaviorOnVirtualSystem()
    : m_Index(0), m_Size(0), m_Data(nullptr), m_pSummary(nullptr) {}

void CBehaviorOnVirtualSystem::SetSignalData(std::int32_t size, const std::int16_t* data) {
  // Keep "no samples" in one form so GetSignal has a single test.
  if (size <= 0 || data == nullptr) {
    m_Size = 0;
    m_Data = nullptr;
  } else {
    m_Size = static_cast<std::uint32_t>(size);
    m_Data = data;
  }
  m_Index = 0;
  m_pSummary = nullptr;
}

void CBehaviorOnVirtualSystem::Reset() { m_Index = 0; }
