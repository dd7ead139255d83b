#include "engine/HighCutFilter.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "engine/SampleKernels.h"

namespace {

// Shared block form of both filters. Sum is the filter's weighted sum,
// SumExtremes its kernel over a run, Divisor its weight total.
//
// The first Older outputs read samples from before the run. If the samples
// just before the run are readable and equal to the ring's newest entries,
// the kernel reads them in place and covers the whole run. Otherwise the
// first Older outputs are summed one by one over a copy of the ring's newest
// entries followed by the first inputs (plain element accesses: wide loads
// over freshly stored elements would stall), and the kernel covers the rest.
template <std::size_t RingLength, std::uint32_t Older, std::int32_t Divisor, typename Sum,
          typename SumExtremes>
std::int16_t FilterSpanWithRing(std::array<std::int16_t, RingLength>& history, std::uint16_t& position,
                                const std::int16_t* in, std::uint32_t count, std::int16_t& min,
                                std::int16_t& max, std::uint32_t readableBefore, Sum sum,
                                SumExtremes sumExtremes) {
  constexpr std::uint32_t ringLength = static_cast<std::uint32_t>(RingLength);
  constexpr std::uint32_t mask = ringLength - 1;
  bool continues = false;
  if (readableBefore >= Older) {
    continues = true;
    for (std::uint32_t k = 1; k <= Older; ++k) {
      continues &= history[(position - k) & mask] == in[-static_cast<std::ptrdiff_t>(k)];
    }
  }
  std::int32_t minSum = std::numeric_limits<std::int32_t>::max();
  std::int32_t maxSum = std::numeric_limits<std::int32_t>::min();
  std::int32_t lastSum = 0;
  std::uint32_t headCount = 0;
  if (!continues) {
    headCount = std::min(count, Older);
    std::int16_t head[2 * Older];
    for (std::uint32_t k = 1; k <= Older; ++k) {
      head[Older - k] = history[(position - k) & mask];
    }
    for (std::uint32_t i = 0; i < headCount; ++i) {
      head[Older + i] = in[i];
    }
    for (std::uint32_t i = 0; i < headCount; ++i) {
      lastSum = sum(head + Older + i);
      minSum = std::min(minSum, lastSum);
      maxSum = std::max(maxSum, lastSum);
    }
  }
  if (count > headCount) {
    sumExtremes(in + headCount, count - headCount, minSum, maxSum);
    lastSum = sum(in + count - 1);
  }

  // Leave the ring as count single Filter calls would: only the newest
  // RingLength inputs are still in it.
  if (count >= ringLength) {
    const std::int16_t* newest = in + count - ringLength;
    const std::uint32_t start = position + count - ringLength;
    for (std::uint32_t j = 0; j < ringLength; ++j) {
      history[(start + j) & mask] = newest[j];
    }
  } else {
    for (std::uint32_t i = 0; i < count; ++i) {
      history[(position + i) & mask] = in[i];
    }
  }
  position = static_cast<std::uint16_t>((position + count) & mask);

  min = std::min(min, static_cast<std::int16_t>(minSum / Divisor));
  max = std::max(max, static_cast<std::int16_t>(maxSum / Divisor));
  return static_cast<std::int16_t>(lastSum / Divisor);
}

}  // namespace

CHighCutFilterTypeA::CHighCutFilterTypeA() : m_History{}, m_Position(0) { Reset(); }

std::int16_t CHighCutFilterTypeA::Filter(std::int16_t sample) {
  constexpr unsigned mask = RING_LENGTH - 1;
  m_History[m_Position] = sample;
  auto h = [this](unsigned k) -> std::int32_t { return m_History[(m_Position - k) & mask]; };
  const std::int32_t sum = sample + 4 * h(1) + 4 * h(2) + 6 * h(3) + 4 * h(4) + 4 * h(5) + h(6);
  m_Position = static_cast<std::uint16_t>((m_Position + 1) & mask);
  return static_cast<std::int16_t>(sum / 24);
}

void CHighCutFilterTypeA::Reset() {
  m_History.fill(0);
  m_Position = 0;
}

void CHighCutFilterTypeA::ResetAt(std::uint32_t inputs) {
  m_History.fill(0);
  m_Position = static_cast<std::uint16_t>(inputs & (RING_LENGTH - 1));
}

std::int16_t CHighCutFilterTypeA::FilterSpan(const std::int16_t* in, std::uint32_t count, std::int16_t& min,
                                             std::int16_t& max, std::uint32_t readableBefore) {
  return FilterSpanWithRing<RING_LENGTH, sigmetra::kernels::TYPE_A_OLDER, 24>(
      m_History, m_Position, in, count, min, max, readableBefore, sigmetra::kernels::TypeASum,
      sigmetra::kernels::TypeASumExtremes);
}

CHighCutFilterTypeB::CHighCutFilterTypeB() : m_History{}, m_Position(0) { Reset(); }

std::int16_t CHighCutFilterTypeB::Filter(std::int16_t sample) {
  constexpr unsigned mask = RING_LENGTH - 1;
  m_History[m_Position] = sample;
  auto h = [this](unsigned k) -> std::int32_t { return m_History[(m_Position - k) & mask]; };
  const std::int32_t sum = sample + h(1) + h(2) + h(3) + h(4) + 2 * h(5) + h(6) + h(7) + h(8) + h(9) + h(10);
  m_Position = static_cast<std::uint16_t>((m_Position + 1) & mask);
  return static_cast<std::int16_t>(sum / 12);
}

void CHighCutFilterTypeB::Reset() {
  m_History.fill(0);
  m_Position = 0;
}

void CHighCutFilterTypeB::ResetAt(std::uint32_t inputs) {
  m_History.fill(0);
  m_Position = static_cast<std::uint16_t>(inputs & (RING_LENGTH - 1));
}

std::int16_t CHighCutFilterTypeB::FilterSpan(const std::int16_t* in, std::uint32_t count, std::int16_t& min,
                                             std::int16_t& max, std::uint32_t readableBefore) {
  return FilterSpanWithRing<RING_LENGTH, sigmetra::kernels::TYPE_B_OLDER, 12>(
      m_History, m_Position, in, count, min, max, readableBefore, sigmetra::kernels::TypeBSum,
      sigmetra::kernels::TypeBSumExtremes);
}
