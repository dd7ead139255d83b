#include "engine/HighCutFilter.h"

#include "engine/SampleKernels.h"

#include <algorithm>

namespace {

// Shared block form of both filters. The first outputs need history samples,
// so they are computed from a short run of the ring's newest entries followed
// by the first inputs; the rest read the input run directly.
template <std::size_t RingLength, std::uint32_t Older, typename Run>
void FilterSpanWithRing(std::array<std::int16_t, RingLength>& history,
                        std::uint16_t& position, const std::int16_t* in,
                        std::uint32_t count, std::int16_t* out, Run run)
{
    constexpr std::uint32_t ringLength = static_cast<std::uint32_t>(RingLength);
    constexpr std::uint32_t mask = ringLength - 1;
    std::int16_t head[2 * Older];
    for (std::uint32_t k = 1; k <= Older; ++k) {
        head[Older - k] = history[(position - k) & mask];
    }
    const std::uint32_t headCount = std::min(count, Older);
    std::copy(in, in + headCount, head + Older);
    run(head + Older, headCount, out);
    if (count > headCount) {
        run(in + headCount, count - headCount, out + headCount);
    }

    // Leave the ring as count single Filter calls would: only the newest
    // RingLength inputs are still in it.
    const std::uint32_t firstKept = count > ringLength ? count - ringLength : 0;
    for (std::uint32_t i = firstKept; i < count; ++i) {
        history[(position + i) & mask] = in[i];
    }
    position = static_cast<std::uint16_t>((position + count) & mask);
}

} // namespace

CHighCutFilterTypeA::CHighCutFilterTypeA() : m_History{}, m_Position(0)
{
    Reset();
}

std::int16_t CHighCutFilterTypeA::Filter(std::int16_t sample)
{
    constexpr unsigned mask = RING_LENGTH - 1;
    m_History[m_Position] = sample;
    auto h = [this](unsigned k) -> std::int32_t {
        return m_History[(m_Position - k) & mask];
    };
    const std::int32_t sum = sample + 4 * h(1) + 4 * h(2) + 6 * h(3) + 4 * h(4)
                             + 4 * h(5) + h(6);
    m_Position = static_cast<std::uint16_t>((m_Position + 1) & mask);
    return static_cast<std::int16_t>(sum / 24);
}

void CHighCutFilterTypeA::Reset()
{
    m_History.fill(0);
    m_Position = 0;
}

void CHighCutFilterTypeA::FilterSpan(const std::int16_t* in, std::uint32_t count,
                                     std::int16_t* out)
{
    FilterSpanWithRing<RING_LENGTH, 6>(m_History, m_Position, in, count, out,
                                       sigmetra::kernels::FilterTypeARun);
}

CHighCutFilterTypeB::CHighCutFilterTypeB() : m_History{}, m_Position(0)
{
    Reset();
}

std::int16_t CHighCutFilterTypeB::Filter(std::int16_t sample)
{
    constexpr unsigned mask = RING_LENGTH - 1;
    m_History[m_Position] = sample;
    auto h = [this](unsigned k) -> std::int32_t {
        return m_History[(m_Position - k) & mask];
    };
    const std::int32_t sum = sample + h(1) + h(2) + h(3) + h(4) + 2 * h(5) + h(6)
                             + h(7) + h(8) + h(9) + h(10);
    m_Position = static_cast<std::uint16_t>((m_Position + 1) & mask);
    return static_cast<std::int16_t>(sum / 12);
}

void CHighCutFilterTypeB::Reset()
{
    m_History.fill(0);
    m_Position = 0;
}

void CHighCutFilterTypeB::FilterSpan(const std::int16_t* in, std::uint32_t count,
                                     std::int16_t* out)
{
    FilterSpanWithRing<RING_LENGTH, 10>(m_History, m_Position, in, count, out,
                                        sigmetra::kernels::FilterTypeBRun);
}
