/*
 * Reduces each whole block of a sample buffer to the minimum and maximum of three differences,
 * then answers range queries from those pairs. The constructor fixes the block count, BuildBlocks
 * fills the caller's storage through the difference kernels, and Extremes folds the stored pairs,
 * so building must come first.
 */
#include "engine/DifferenceSummary.h"

#include <algorithm>
#include <limits>

#include "engine/DifferenceKernels.h"

namespace {

using sigmetra::kernels::DIFFERENCE_MARGIN;

constexpr std::uint32_t BLOCK = CDifferenceSummary::BLOCK_LENGTH;
static_assert(BLOCK >= DIFFERENCE_MARGIN, "the first block's reach lies inside the buffer");

// Whole blocks of size samples from position BLOCK on whose reach ends
// inside the buffer.
std::uint32_t BlocksInPlace(std::uint32_t size) {
  // Keeps the unsigned subtraction below from wrapping.
  if (size < DIFFERENCE_MARGIN) return 0;
  const std::uint32_t ends = (size - DIFFERENCE_MARGIN) / BLOCK;  // blocks from position 0
  // Drops the block at position 0, whose reach would start before the buffer. For 1000 samples,
  // 994 / 256 gives 3, leaving 2 blocks over positions 256 to 767.
  return ends > 1 ? ends - 1 : 0;
}

}  // namespace

CDifferenceSummary::CDifferenceSummary(const std::int16_t* data, std::int32_t size, std::int32_t* storage) {
  if (data == nullptr || size <= 0) return;
  m_Blocks = BlocksInPlace(static_cast<std::uint32_t>(size));
  // Leaves the data pointer null and the size 0, so such a summary never reports itself complete.
  if (m_Blocks == 0) return;
  m_Data = data;
  m_Size = static_cast<std::uint32_t>(size);
  m_Storage = storage;
}

std::size_t CDifferenceSummary::StorageLength(std::int32_t size) {
  return size <= 0 ? 0 : 2 * DIFFERENCES * BlocksInPlace(static_cast<std::uint32_t>(size));
}

void CDifferenceSummary::BuildBlocks(std::uint32_t first, std::uint32_t end) const {
  const sigmetra::kernels::DifferenceKernelSet& kernels = sigmetra::kernels::DifferenceKernels();
  const sigmetra::kernels::DifferenceExtremesFunction widen[DIFFERENCES] = {
      kernels.rawTypeA, kernels.rawTypeB, kernels.typeATypeB};
  end = std::min(end, m_Blocks);
  for (std::uint32_t block = first; block < end; ++block) {
    const std::int16_t* x = m_Data + static_cast<std::size_t>(block + 1) * BLOCK;
    for (std::size_t d = 0; d < DIFFERENCES; ++d) {
      std::int32_t min = std::numeric_limits<std::int32_t>::max();
      std::int32_t max = std::numeric_limits<std::int32_t>::min();
      widen[d](x, BLOCK, min, max);
      // Each block has its own entries, so disjoint ranges never write the same one.
      Minima(d)[block] = min;
      Maxima(d)[block] = max;
    }
  }
}

void CDifferenceSummary::Extremes(std::uint16_t difference, std::uint32_t first, std::uint32_t end,
                                  std::int32_t& min, std::int32_t& max, std::uint32_t& blockFirst,
                                  std::uint32_t& blockEnd) const {
  const std::uint32_t from = std::max(first, First());
  const std::uint32_t to = std::min(end, End());
  // Rounds the start up and the end down to block borders: with 2 blocks, [300, 1000) is clipped
  // to [300, 768) and yields [512, 768), block index 1.
  blockFirst = (from + BLOCK - 1) / BLOCK * BLOCK;
  blockEnd = to / BLOCK * BLOCK;
  if (from >= to || blockFirst >= blockEnd) {
    // An empty span at first leaves the whole range to the caller, with min and max untouched.
    blockFirst = blockEnd = first;
    return;
  }
  // A selector past the last difference reads the last one, A - B.
  const std::size_t d = std::min<std::size_t>(difference, DIFFERENCES - 1);
  const std::int32_t* minima = Minima(d);
  const std::int32_t* maxima = Maxima(d);
  std::int32_t lowest = min, highest = max;
  for (std::uint32_t block = blockFirst / BLOCK - 1; block < blockEnd / BLOCK - 1; ++block) {
    lowest = std::min(lowest, minima[block]);
    highest = std::max(highest, maxima[block]);
  }
  min = lowest;
  max = highest;
}
