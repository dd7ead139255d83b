#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/FilterTable.h"
#include "engine/HighCutFilter.h"

// Exact minimum/maximum summaries of a buffer of samples, for measuring
// long columns without visiting every sample. A summary covers the buffer's
// three streams as the buffer source replays them cyclically: the samples
// themselves (CUnfiltered), and the outputs of filter Type A and of Type B
// once the filter's history is the replay's own samples (the samples before
// the first being the buffer's last ones). Per stream it keeps the smallest
// and the largest value of every whole block of BLOCK_LENGTH positions.
//
// A summary owns nothing: the samples and the storage of the block extremes
// belong to the caller (who owns the samples), who keeps both alive and
// unchanged while the summary is lent to a CMeasureSignal, as it does the
// samples. The storage takes STORAGE_PER_SAMPLE of the samples' memory at
// most. The blocks are built in steps (BuildNext), so that a loader can
// build them on its worker thread between progress reports and stop on
// Cancel; a summary is used only once every block is built.
class CSignalSummary {
 public:
  // A stream for each row of FILTERS: unfiltered, Type A, Type B.
  static constexpr std::size_t STREAMS = FILTER_COUNT;
  // The shortest block of at least 64 positions whose extremes take at most
  // a tenth of the samples' memory: 64 for three streams; a filter more
  // lengthens the blocks instead of growing the storage.
  static constexpr std::uint32_t BLOCK_LENGTH = [] {
    std::uint32_t length = 64;
    while (2.0 * STREAMS / length > 0.1) length *= 2;
    return length;
  }();
  // Storage against the samples' memory: 2 * STREAMS entries per block.
  static constexpr double STORAGE_PER_SAMPLE = 2.0 * STREAMS / BLOCK_LENGTH;
  static_assert(STORAGE_PER_SAMPLE <= 0.1, "at most a tenth of the samples' memory");

  // Summarises nothing.
  CSignalSummary() = default;
  // A summary of data[0 .. size) in storage, which holds StorageLength(size)
  // entries; nothing is built yet. A size of 0 or less or no data
  // summarises nothing.
  CSignalSummary(const std::int16_t* data, std::int32_t size, std::int16_t* storage);

  // Entries of storage a summary of size samples needs.
  static std::size_t StorageLength(std::int32_t size);

  // Builds up to `blocks` further blocks of every stream; returns true once
  // all are built.
  bool BuildNext(std::uint32_t blocks);
  // Builds blocks [first, end) of every stream (end <= BlockCount()) without
  // counting them built. Each block is made from the samples alone, so
  // disjoint ranges may be built on several threads at once and give what
  // BuildNext gives. Once every block before end is built so, MarkBuilt(end)
  // counts them built.
  void BuildBlocks(std::uint32_t first, std::uint32_t end) const;
  void MarkBuilt(std::uint32_t end) { m_Built = end < m_Blocks ? end : m_Blocks; }
  bool Complete() const { return m_Built == m_Blocks; }
  std::uint32_t BlockCount() const { return m_Blocks; }
  std::uint32_t BuiltBlocks() const { return m_Built; }
  const std::int16_t* Data() const { return m_Data; }
  std::uint32_t Size() const { return m_Size; }

  // Lowers min and raises max to the extremes of the stream of Filter
  // (CUnfiltered, CHighCutFilterTypeA or CHighCutFilterTypeB) over the
  // count positions from position first on, cyclic over the buffer (count
  // may exceed the size). Needs a complete summary of at least one sample
  // and count >= 1; costs about count / BLOCK_LENGTH + 2 * BLOCK_LENGTH
  // steps.
  template <typename Filter>
  void Extremes(std::uint32_t first, std::uint32_t count, std::int16_t& min, std::int16_t& max) const;

 private:
  // The stream of each filter class, its row in FILTERS; a filter without
  // one does not compile.
  template <typename Filter>
  static constexpr std::size_t StreamOf() {
    return FILTER_INDEX_OF<Filter>;
  }
  template <typename Filter>
  void ExtremesWithin(std::uint32_t first, std::uint32_t end, std::int16_t& min, std::int16_t& max) const;
  std::int16_t* Minima(std::size_t stream) const { return m_Storage + 2 * stream * m_Blocks; }
  std::int16_t* Maxima(std::size_t stream) const { return Minima(stream) + m_Blocks; }

  const std::int16_t* m_Data = nullptr;
  std::uint32_t m_Size = 0;
  std::uint32_t m_Blocks = 0;  // whole blocks of the buffer
  std::uint32_t m_Built = 0;   // blocks built so far
  std::int16_t* m_Storage = nullptr;
};
