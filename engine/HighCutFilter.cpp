#include "engine/HighCutFilter.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "engine/SampleKernels.h"

template <const auto& Weights>
void CHighCutFilterWeighted<Weights>::Reset() {
  m_History.fill(0);
  m_Position = 0;
}

template <const auto& Weights>
void CHighCutFilterWeighted<Weights>::ResetAt(std::uint32_t inputs) {
  m_History.fill(0);
  m_Position = static_cast<std::uint16_t>(inputs & Design::RING_MASK);
}

// The first OLDER outputs read samples from before the run. If the samples
// just before the run are readable and equal to the ring's newest entries,
// the kernel reads them in place and covers the whole run. Otherwise the
// first OLDER outputs are summed one by one over a copy of the ring's newest
// entries followed by the first inputs (plain element accesses: wide loads
// over freshly stored elements would stall), and the kernel covers the rest.
template <const auto& Weights>
std::int16_t CHighCutFilterWeighted<Weights>::FilterSpan(const std::int16_t* in, std::uint32_t count,
                                                         std::int16_t& min, std::int16_t& max,
                                                         std::uint32_t readableBefore) {
  constexpr std::uint32_t older = Design::OLDER;
  constexpr std::uint32_t ringLength = RING_LENGTH;
  constexpr std::uint32_t mask = Design::RING_MASK;
  bool continues = false;
  if (readableBefore >= older) {
    continues = true;
    for (std::uint32_t k = 1; k <= older; ++k) {
      continues &= m_History[(m_Position - k) & mask] == in[-static_cast<std::ptrdiff_t>(k)];
    }
  }
  std::int32_t minSum = std::numeric_limits<std::int32_t>::max();
  std::int32_t maxSum = std::numeric_limits<std::int32_t>::min();
  std::int32_t lastSum = 0;
  std::uint32_t headCount = 0;
  if (!continues) {
    headCount = std::min(count, older);
    std::int16_t head[2 * older];
    for (std::uint32_t k = 1; k <= older; ++k) {
      head[older - k] = m_History[(m_Position - k) & mask];
    }
    for (std::uint32_t i = 0; i < headCount; ++i) {
      head[older + i] = in[i];
    }
    for (std::uint32_t i = 0; i < headCount; ++i) {
      lastSum = sigmetra::kernels::WeightedSum<Weights>(head + older + i);
      minSum = std::min(minSum, lastSum);
      maxSum = std::max(maxSum, lastSum);
    }
  }
  if (count > headCount) {
    sigmetra::kernels::Kernels().SumExtremesOf<Weights>()(in + headCount, count - headCount, minSum, maxSum);
    lastSum = sigmetra::kernels::WeightedSum<Weights>(in + count - 1);
  }

  // Leave the ring as count single Filter calls would: only the newest
  // RING_LENGTH inputs are still in it.
  if (count >= ringLength) {
    const std::int16_t* newest = in + count - ringLength;
    const std::uint32_t start = m_Position + count - ringLength;
    for (std::uint32_t j = 0; j < ringLength; ++j) {
      m_History[(start + j) & mask] = newest[j];
    }
  } else {
    for (std::uint32_t i = 0; i < count; ++i) {
      m_History[(m_Position + i) & mask] = in[i];
    }
  }
  m_Position = static_cast<std::uint16_t>((m_Position + count) & mask);

  min = std::min(min, static_cast<std::int16_t>(minSum / Design::DIVISOR));
  max = std::max(max, static_cast<std::int16_t>(maxSum / Design::DIVISOR));
  return static_cast<std::int16_t>(lastSum / Design::DIVISOR);
}

template <const auto& Weights>
void CHighCutFilterWeighted<Weights>::OutputExtremes(const std::int16_t* in, std::uint32_t count,
                                                     std::int16_t& min, std::int16_t& max) {
  if (count == 0) {
    return;
  }
  std::int32_t minSum = std::numeric_limits<std::int32_t>::max();
  std::int32_t maxSum = std::numeric_limits<std::int32_t>::min();
  sigmetra::kernels::Kernels().SumExtremesOf<Weights>()(in, count, minSum, maxSum);
  min = std::min(min, static_cast<std::int16_t>(minSum / Design::DIVISOR));
  max = std::max(max, static_cast<std::int16_t>(maxSum / Design::DIVISOR));
}

void CUnfiltered::OutputExtremes(const std::int16_t* in, std::uint32_t count, std::int16_t& min,
                                 std::int16_t& max) {
  sigmetra::kernels::Kernels().widenExtremes(in, count, min, max);
}

std::int16_t CUnfiltered::FilterSpan(const std::int16_t* in, std::uint32_t count, std::int16_t& min,
                                     std::int16_t& max, std::uint32_t) const {
  sigmetra::kernels::Kernels().widenExtremes(in, count, min, max);
  return in[count - 1];
}

template class CHighCutFilterWeighted<HIGH_CUT_TYPE_A_WEIGHTS>;
template class CHighCutFilterWeighted<HIGH_CUT_TYPE_B_WEIGHTS>;
