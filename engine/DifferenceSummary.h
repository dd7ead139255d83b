#pragma once

#include <cstddef>
#include <cstdint>

// Exact minimum/maximum summaries of the three difference traces of a
// buffer (CMeasureDifference: Raw - Type A, Raw - Type B, Type A - Type B),
// for measuring long difference columns without visiting every sample. Per
// difference it keeps the smallest and the largest value of every whole
// block of BLOCK_LENGTH samples whose differences read only the buffer's own
// samples in place: from the first whole block after the signal's start to
// the last whole block before the buffer's end. A difference column that
// repeats the buffer reads the same values there on every pass, so the
// blocks serve every pass; the few samples before and after them are read
// as they are.
//
// Like CSignalSummary it owns nothing: the samples and the storage belong
// to the caller, who keeps both alive and unchanged while the summary is
// lent, and builds the blocks, in ranges on as many threads as it likes,
// before it is lent. The storage takes 2 * DIFFERENCES 32-bit entries per
// block: 0.047 of the samples' memory.
class CDifferenceSummary {
 public:
  static constexpr std::uint32_t BLOCK_LENGTH = 256;
  static constexpr std::size_t DIFFERENCES = 3;

  // Summarises nothing.
  CDifferenceSummary() = default;
  // A summary of data[0 .. size) in storage, which holds StorageLength(size)
  // entries; nothing is built yet. A size of 0 or less, no data or a buffer
  // too short for a whole block in place summarises nothing.
  CDifferenceSummary(const std::int16_t* data, std::int32_t size, std::int32_t* storage);

  // Entries of storage a summary of size samples needs.
  static std::size_t StorageLength(std::int32_t size);

  // Builds the blocks [first, end) of every difference, end <=
  // BlockCount(), without counting them built; disjoint ranges may be built
  // on several threads at once. MarkBuilt(end) then counts the blocks
  // before end built.
  void BuildBlocks(std::uint32_t first, std::uint32_t end) const;
  void MarkBuilt(std::uint32_t end) { m_Built = end < m_Blocks ? end : m_Blocks; }
  bool Complete() const { return m_Blocks > 0 && m_Built == m_Blocks; }
  std::uint32_t BlockCount() const { return m_Blocks; }
  const std::int16_t* Data() const { return m_Data; }
  std::uint32_t Size() const { return m_Size; }
  // The extremes of difference (a DIFFERENCE_* selector) over block k,
  // positions [BlocksFirst() + k * BLOCK_LENGTH, BlocksFirst() + (k + 1) *
  // BLOCK_LENGTH), at index k: for queries that keep coarser levels built
  // from them.
  const std::int32_t* BlockMinima(std::size_t difference) const { return Minima(difference); }
  const std::int32_t* BlockMaxima(std::size_t difference) const { return Maxima(difference); }
  std::uint32_t BlocksFirst() const { return First(); }

  // Lowers min and raises max to the extremes of the difference `difference`
  // (a DIFFERENCE_* selector) over the whole blocks inside buffer positions
  // [first, end), and returns those blocks' span [blockFirst, blockEnd) in
  // positions (empty when none lies inside); the caller measures the rest.
  // Needs a complete summary.
  void Extremes(std::uint16_t difference, std::uint32_t first, std::uint32_t end, std::int32_t& min,
                std::int32_t& max, std::uint32_t& blockFirst, std::uint32_t& blockEnd) const;

 private:
  // The buffer positions the blocks cover: [First(), End()).
  std::uint32_t First() const { return BLOCK_LENGTH; }
  std::uint32_t End() const { return (m_Blocks + 1) * BLOCK_LENGTH; }
  std::int32_t* Minima(std::size_t difference) const { return m_Storage + 2 * difference * m_Blocks; }
  std::int32_t* Maxima(std::size_t difference) const { return Minima(difference) + m_Blocks; }

  const std::int16_t* m_Data = nullptr;
  std::uint32_t m_Size = 0;
  std::uint32_t m_Blocks = 0;  // whole blocks in place, from position BLOCK_LENGTH on
  std::uint32_t m_Built = 0;
  std::int32_t* m_Storage = nullptr;
};
