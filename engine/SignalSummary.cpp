#include "engine/SignalSummary.h"

#include <algorithm>
#include <limits>

#include "engine/SampleKernels.h"

namespace {

// Lowers min and raises max to the extremes of Filter's stream over
// positions [first, first + count) of data[0 .. size), count >= 1, first +
// count <= size, from the samples. Outputs whose history reaches before the
// buffer's start read the buffer's last samples, as the cyclic replay does.
template <typename Filter>
void StreamExtremesFromSamples(const std::int16_t* data, std::uint32_t size, std::uint32_t first,
                               std::uint32_t count, std::int16_t& min, std::int16_t& max) {
  constexpr std::uint32_t older = Filter::OLDER;
  const std::uint32_t head = first < older ? std::min(count, older - first) : 0;
  if (head > 0) {
    // The history of the first outputs, wrapped round the buffer's end.
    std::int16_t run[2 * older + 1];
    for (std::uint32_t t = 0; t < older + head; ++t) {
      const std::int64_t position = static_cast<std::int64_t>(first) - older + t;
      run[t] = data[((position % size) + size) % size];
    }
    Filter::OutputExtremes(run + older, head, min, max);
  }
  if (count > head) {
    Filter::OutputExtremes(data + first + head, count - head, min, max);
  }
}

template <typename Filter>
struct StreamOfFilter {
  using Type = Filter;
};

template <typename Visit>
void ForEachStream(Visit visit) {
  ForEachFilterRow([&visit](auto row) {
    visit(StreamOfFilter<std::tuple_element_t<decltype(row)::value, FilterClasses>>{});
  });
}

}  // namespace

CSignalSummary::CSignalSummary(const std::int16_t* data, std::int32_t size, std::int16_t* storage) {
  if (data == nullptr || size <= 0) {
    return;
  }
  m_Data = data;
  m_Size = static_cast<std::uint32_t>(size);
  m_Blocks = m_Size / BLOCK_LENGTH;
  m_Storage = storage;
}

std::size_t CSignalSummary::StorageLength(std::int32_t size) {
  return size <= 0 ? 0 : 2 * STREAMS * (static_cast<std::uint32_t>(size) / BLOCK_LENGTH);
}

bool CSignalSummary::BuildNext(std::uint32_t blocks) {
  const std::uint32_t end = m_Built + std::min(blocks, m_Blocks - m_Built);
  BuildBlocks(m_Built, end);
  m_Built = end;
  return Complete();
}

void CSignalSummary::BuildBlocks(std::uint32_t first, std::uint32_t end) const {
  end = std::min(end, m_Blocks);
  // Block by block, all streams of a block while its samples are at hand.
  for (std::uint32_t block = first; block < end; ++block) {
    ForEachStream([this, block](auto stream) {
      using Filter = typename decltype(stream)::Type;
      constexpr std::size_t index = StreamOf<Filter>();
      std::int16_t min = std::numeric_limits<std::int16_t>::max();
      std::int16_t max = std::numeric_limits<std::int16_t>::min();
      StreamExtremesFromSamples<Filter>(m_Data, m_Size, block * BLOCK_LENGTH, BLOCK_LENGTH, min, max);
      Minima(index)[block] = min;
      Maxima(index)[block] = max;
    });
  }
}

template <typename Filter>
void CSignalSummary::Extremes(std::uint32_t first, std::uint32_t count, std::int16_t& min,
                              std::int16_t& max) const {
  first %= m_Size;
  if (count >= m_Size) {
    // Every position of the cyclic stream.
    ExtremesWithin<Filter>(0, m_Size, min, max);
    return;
  }
  const std::uint32_t end = first + std::min(count, m_Size - first);
  ExtremesWithin<Filter>(first, end, min, max);
  if (count > end - first) {
    ExtremesWithin<Filter>(0, count - (end - first), min, max);
  }
}

// Positions [first, end) within the buffer: the whole blocks from the
// summary, the parts before and after them from the samples.
template <typename Filter>
void CSignalSummary::ExtremesWithin(std::uint32_t first, std::uint32_t end, std::int16_t& min,
                                    std::int16_t& max) const {
  const std::uint32_t firstBlock = (first + BLOCK_LENGTH - 1) / BLOCK_LENGTH;
  const std::uint32_t endBlock = std::min(end / BLOCK_LENGTH, m_Blocks);
  if (endBlock <= firstBlock || end - first < 2 * BLOCK_LENGTH) {
    StreamExtremesFromSamples<Filter>(m_Data, m_Size, first, end - first, min, max);
    return;
  }
  const std::uint32_t blocksFirst = firstBlock * BLOCK_LENGTH;
  const std::uint32_t blocksEnd = endBlock * BLOCK_LENGTH;
  if (blocksFirst > first) {
    StreamExtremesFromSamples<Filter>(m_Data, m_Size, first, blocksFirst - first, min, max);
  }
  constexpr std::size_t stream = StreamOf<Filter>();
  // Only the lower end of the minima and the upper end of the maxima count.
  std::int16_t unusedMax = min;
  std::int16_t unusedMin = max;
  const auto& kernels = sigmetra::kernels::Kernels();
  kernels.widenExtremes(Minima(stream) + firstBlock, endBlock - firstBlock, min, unusedMax);
  kernels.widenExtremes(Maxima(stream) + firstBlock, endBlock - firstBlock, unusedMin, max);
  if (end > blocksEnd) {
    StreamExtremesFromSamples<Filter>(m_Data, m_Size, blocksEnd, end - blocksEnd, min, max);
  }
}

template void CSignalSummary::Extremes<CUnfiltered>(std::uint32_t, std::uint32_t, std::int16_t&,
                                                    std::int16_t&) const;
template void CSignalSummary::Extremes<CHighCutFilterTypeA>(std::uint32_t, std::uint32_t, std::int16_t&,
                                                            std::int16_t&) const;
template void CSignalSummary::Extremes<CHighCutFilterTypeB>(std::uint32_t, std::uint32_t, std::int16_t&,
                                                            std::int16_t&) const;
