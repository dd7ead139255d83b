#include "analysis/ExactSummaries.h"

#include <algorithm>
#include <limits>
#include <new>

#include "parallel/Cores.h"

namespace {

// Runs build(first, end) over [0, count) in contiguous shares on the cores,
// each share in steps of at most `step` between which cancel is looked
// for. False when cancel was seen set.
template <typename Build>
bool BuildInSteps(std::uint32_t count, std::uint32_t step, const std::atomic<bool>* cancel, Build build) {
  constexpr std::uint32_t MIN_SHARE = 1024;  // well above a thread's start
  const std::size_t shares = sigmetra::parallel::SharesFor(count, MIN_SHARE);
  auto bound = [&](std::size_t share) {
    return static_cast<std::uint32_t>(std::uint64_t{count} * share / shares);
  };
  auto cancelled = [cancel] { return cancel != nullptr && cancel->load(std::memory_order_relaxed); };
  sigmetra::parallel::RunShares(shares, [&](std::size_t share) noexcept {
    const std::uint32_t end = bound(share + 1);
    for (std::uint32_t first = bound(share); first < end && !cancelled(); first += step) {
      build(first, std::min(end, first + step));
    }
  });
  return !cancelled();
}

// Coarse units [first, end) from the blocks of one stream.
template <typename Value>
void CoarseFromBlocks(const Value* minima, const Value* maxima, Value* coarseMinima, Value* coarseMaxima,
                      std::uint32_t first, std::uint32_t end) {
  constexpr std::uint32_t G = TExactSummaries::COARSE;
  for (std::uint32_t k = first; k < end; ++k) {
    Value low = std::numeric_limits<Value>::max();
    Value high = std::numeric_limits<Value>::min();
    for (std::uint32_t b = k * G; b < (k + 1) * G; ++b) {
      low = std::min(low, minima[b]);
      high = std::max(high, maxima[b]);
    }
    coarseMinima[k] = low;
    coarseMaxima[k] = high;
  }
}

}  // namespace

TExactSummaries::~TExactSummaries() = default;

void TExactSummaries::Clear() {
  m_Data = nullptr;
  m_Size = 0;
  m_Filters = nullptr;
  m_Differences = nullptr;
  m_OwnFilters.reset();
  m_OwnFilterStorage.reset();
  m_OwnDifferences.reset();
  m_OwnDifferenceStorage.reset();
  m_FilterCoarse = 0;
  m_FilterCoarseStorage.reset();
  m_DifferenceCoarse = 0;
  m_DifferenceCoarseStorage.reset();
}

bool TExactSummaries::Covers(const TTraceSignal& signal) const {
  return !signal.Demo && m_Data != nullptr && signal.Data == m_Data && signal.Length == m_Size;
}

bool TExactSummaries::Build(const TTraceSignal& signal, bool filters, bool differences,
                            const std::atomic<bool>* cancel) {
  Clear();
  if (signal.Demo || signal.Data == nullptr || signal.Length == 0) return true;
  const auto size = static_cast<std::int32_t>(
      std::min<std::uint64_t>(signal.Length, std::numeric_limits<std::int32_t>::max()));
  if (size != static_cast<std::int64_t>(signal.Length)) return false;  // beyond the summaries' counts
  constexpr std::uint32_t STEP = 1u << 14;                             // blocks: about a millisecond

  if (filters && CSignalSummary::StorageLength(size) > 0) {
    m_OwnFilterStorage.reset(new (std::nothrow) std::int16_t[CSignalSummary::StorageLength(size)]);
    if (!m_OwnFilterStorage) return Clear(), false;
    m_OwnFilters = std::make_unique<CSignalSummary>(signal.Data, size, m_OwnFilterStorage.get());
    const CSignalSummary& summary = *m_OwnFilters;
    if (!BuildInSteps(summary.BlockCount(), STEP, cancel,
                      [&](std::uint32_t first, std::uint32_t end) { summary.BuildBlocks(first, end); }))
      return Clear(), false;
    m_OwnFilters->MarkBuilt(summary.BlockCount());
  }
  if (differences && CDifferenceSummary::StorageLength(size) > 0) {
    m_OwnDifferenceStorage.reset(new (std::nothrow) std::int32_t[CDifferenceSummary::StorageLength(size)]);
    if (!m_OwnDifferenceStorage) return Clear(), false;
    m_OwnDifferences = std::make_unique<CDifferenceSummary>(signal.Data, size, m_OwnDifferenceStorage.get());
    const CDifferenceSummary& summary = *m_OwnDifferences;
    if (!BuildInSteps(summary.BlockCount(), STEP / 4, cancel,
                      [&](std::uint32_t first, std::uint32_t end) { summary.BuildBlocks(first, end); }))
      return Clear(), false;
    m_OwnDifferences->MarkBuilt(summary.BlockCount());
  }
  m_Data = signal.Data;
  m_Size = signal.Length;
  m_Filters = m_OwnFilters.get();
  m_Differences = m_OwnDifferences.get();
  if (!BuildCoarse(cancel)) return Clear(), false;
  return true;
}

bool TExactSummaries::Lend(const TTraceSignal& signal, const CSignalSummary* filters,
                           const CDifferenceSummary* differences, const std::atomic<bool>* cancel) {
  Clear();
  if (signal.Demo || signal.Data == nullptr || signal.Length == 0) return true;
  auto ofSignal = [&](const auto* summary) {
    return summary != nullptr && summary->Complete() && summary->Data() == signal.Data &&
           summary->Size() == signal.Length;
  };
  m_Data = signal.Data;
  m_Size = signal.Length;
  m_Filters = ofSignal(filters) ? filters : nullptr;
  m_Differences = ofSignal(differences) ? differences : nullptr;
  if (!BuildCoarse(cancel)) return Clear(), false;
  return true;
}

bool TExactSummaries::BuildCoarse(const std::atomic<bool>* cancel) {
  constexpr std::uint32_t STEP = 256;  // coarse units: about a millisecond
  if (m_Filters != nullptr) {
    const std::uint32_t count = m_Filters->BlockCount() / COARSE;
    if (count > 0) {
      m_FilterCoarseStorage.reset(new (std::nothrow) std::int16_t[2 * CSignalSummary::STREAMS * count]);
      if (!m_FilterCoarseStorage) return false;
      m_FilterCoarse = count;
      std::int16_t* storage = m_FilterCoarseStorage.get();
      const CSignalSummary& summary = *m_Filters;
      if (!BuildInSteps(count, STEP, cancel, [&](std::uint32_t first, std::uint32_t end) {
            for (std::size_t s = 0; s < CSignalSummary::STREAMS; ++s) {
              CoarseFromBlocks(summary.BlockMinima(s), summary.BlockMaxima(s), storage + 2 * s * count,
                               storage + (2 * s + 1) * count, first, end);
            }
          }))
        return false;
    }
  }
  if (m_Differences != nullptr) {
    const std::uint32_t count = m_Differences->BlockCount() / COARSE;
    if (count > 0) {
      m_DifferenceCoarseStorage.reset(new (std::nothrow)
                                          std::int32_t[2 * CDifferenceSummary::DIFFERENCES * count]);
      if (!m_DifferenceCoarseStorage) return false;
      m_DifferenceCoarse = count;
      std::int32_t* storage = m_DifferenceCoarseStorage.get();
      const CDifferenceSummary& summary = *m_Differences;
      if (!BuildInSteps(count, STEP, cancel, [&](std::uint32_t first, std::uint32_t end) {
            for (std::size_t d = 0; d < CDifferenceSummary::DIFFERENCES; ++d) {
              CoarseFromBlocks(summary.BlockMinima(d), summary.BlockMaxima(d), storage + 2 * d * count,
                               storage + (2 * d + 1) * count, first, end);
            }
          }))
        return false;
    }
  }
  return true;
}

TStreamLevels<std::int16_t> TExactSummaries::FilterLevels(std::uint16_t filter) const {
  TStreamLevels<std::int16_t> levels;
  if (m_Filters == nullptr || filter >= CSignalSummary::STREAMS) return levels;
  const CSignalSummary& summary = *m_Filters;
  levels.Fine = {0, CSignalSummary::BLOCK_LENGTH, summary.BlockCount(), summary.BlockMinima(filter),
                 summary.BlockMaxima(filter)};
  if (m_FilterCoarse > 0) {
    const std::int16_t* storage = m_FilterCoarseStorage.get();
    levels.Coarse = {0, CSignalSummary::BLOCK_LENGTH * COARSE, m_FilterCoarse,
                     storage + 2 * std::size_t{filter} * m_FilterCoarse,
                     storage + (2 * std::size_t{filter} + 1) * m_FilterCoarse};
  }
  return levels;
}

TStreamLevels<std::int32_t> TExactSummaries::DifferenceLevels(std::uint16_t difference) const {
  TStreamLevels<std::int32_t> levels;
  if (m_Differences == nullptr || difference >= CDifferenceSummary::DIFFERENCES) return levels;
  const CDifferenceSummary& summary = *m_Differences;
  levels.Fine = {summary.BlocksFirst(), CDifferenceSummary::BLOCK_LENGTH, summary.BlockCount(),
                 summary.BlockMinima(difference), summary.BlockMaxima(difference)};
  if (m_DifferenceCoarse > 0) {
    const std::int32_t* storage = m_DifferenceCoarseStorage.get();
    levels.Coarse = {summary.BlocksFirst(), CDifferenceSummary::BLOCK_LENGTH * COARSE, m_DifferenceCoarse,
                     storage + 2 * std::size_t{difference} * m_DifferenceCoarse,
                     storage + (2 * std::size_t{difference} + 1) * m_DifferenceCoarse};
  }
  return levels;
}

std::uint64_t TExactSummaries::MemoryBytes() const {
  std::uint64_t bytes = 0;
  if (m_OwnFilters) bytes += CSignalSummary::StorageLength(static_cast<std::int32_t>(m_Size)) * 2;
  if (m_OwnDifferences) bytes += CDifferenceSummary::StorageLength(static_cast<std::int32_t>(m_Size)) * 4;
  bytes += std::uint64_t{m_FilterCoarse} * 2 * CSignalSummary::STREAMS * 2;
  bytes += std::uint64_t{m_DifferenceCoarse} * 2 * CDifferenceSummary::DIFFERENCES * 4;
  return bytes;
}
