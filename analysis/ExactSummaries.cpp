#include "analysis/ExactSummaries.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <tuple>
#include <type_traits>

#include "engine/DifferenceKernels.h"
#include "engine/DifferenceTable.h"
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

void FilterOutputExtremes(std::uint16_t filter, const std::int16_t* x, std::uint32_t count, std::int16_t& min,
                          std::int16_t& max) {
  ForEachFilterRow([&](auto row) {
    if (FILTERS[row].Selector == filter) {
      std::tuple_element_t<decltype(row)::value, FilterClasses>::OutputExtremes(x, count, min, max);
    }
  });
}

sigmetra::kernels::DifferenceExtremesFunction DifferenceKernel(std::uint16_t difference) {
  const sigmetra::kernels::DifferenceKernelSet& kernels = sigmetra::kernels::DifferenceKernels();
  const sigmetra::kernels::DifferenceExtremesFunction loops[] = {kernels.rawTypeA, kernels.rawTypeB,
                                                                 kernels.typeATypeB};
  static_assert(sizeof loops / sizeof loops[0] == DIFFERENCE_ROW_COUNT, "a loop for every difference");
  return loops[difference];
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

// The lone stream's blocks, [first, end) of count.
void FilterBlocks(std::uint16_t filter, const std::int16_t* data, std::uint32_t size, std::int16_t* minima,
                  std::int16_t* maxima, std::uint32_t first, std::uint32_t end) {
  constexpr std::uint32_t B = CSignalSummary::BLOCK_LENGTH;
  constexpr std::uint32_t OLDER = CHighCutFilterTypeB::OLDER;
  static_assert(B > OLDER, "only block 0 reads before the buffer's start");
  for (std::uint32_t k = first; k < end; ++k) {
    std::int16_t low = std::numeric_limits<std::int16_t>::max();
    std::int16_t high = std::numeric_limits<std::int16_t>::min();
    if (k == 0) {
      // The history of the first outputs, wrapped round the buffer's end as
      // the cyclic replay has it.
      std::int16_t run[OLDER + B];
      for (std::uint32_t t = 0; t < OLDER + B; ++t) {
        const std::int64_t position = std::int64_t{t} - OLDER;
        run[t] = data[((position % size) + size) % size];
      }
      FilterOutputExtremes(filter, run + OLDER, B, low, high);
    } else {
      FilterOutputExtremes(filter, data + std::size_t{k} * B, B, low, high);
    }
    minima[k] = low;
    maxima[k] = high;
  }
}

void DifferenceBlocks(std::uint16_t difference, const std::int16_t* data, std::int32_t* minima,
                      std::int32_t* maxima, std::uint32_t first, std::uint32_t end) {
  constexpr std::uint32_t B = CDifferenceSummary::BLOCK_LENGTH;
  const sigmetra::kernels::DifferenceExtremesFunction widen = DifferenceKernel(difference);
  for (std::uint32_t k = first; k < end; ++k) {
    std::int32_t low = std::numeric_limits<std::int32_t>::max();
    std::int32_t high = std::numeric_limits<std::int32_t>::min();
    widen(data + std::size_t{k + 1} * B, B, low, high);
    minima[k] = low;
    maxima[k] = high;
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
  m_OneFilter = {};
  m_OneFilterStorage.reset();
  m_OneDifference = {};
  m_OneDifferenceStorage.reset();
  for (std::size_t s = 0; s < CSignalSummary::STREAMS; ++s) {
    m_FilterCoarse[s] = 0;
    m_FilterCoarseStorage[s].reset();
  }
  for (std::size_t d = 0; d < CDifferenceSummary::DIFFERENCES; ++d) {
    m_DifferenceCoarse[d] = 0;
    m_DifferenceCoarseStorage[d].reset();
  }
}

bool TExactSummaries::Covers(const TTraceSignal& signal) const {
  return !signal.Demo && m_Data != nullptr && signal.Data == m_Data && signal.Length == m_Size;
}

// Drops what was held; true when signal's buffer can have summaries.
bool TExactSummaries::Take(const TTraceSignal& signal) {
  Clear();
  if (signal.Demo || signal.Data == nullptr || signal.Length == 0 ||
      signal.Length > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
    return false;
  m_Data = signal.Data;
  m_Size = signal.Length;
  return true;
}

namespace {
constexpr std::uint32_t BLOCK_STEP = 1u << 14;  // blocks: about a millisecond
}  // namespace

bool TExactSummaries::Build(const TTraceSignal& signal, bool filters, bool differences,
                            const std::atomic<bool>* cancel) {
  if (!Take(signal)) return m_Data == nullptr && signal.Length <= INT32_MAX;
  const auto size = static_cast<std::int32_t>(m_Size);
  if (filters && CSignalSummary::StorageLength(size) > 0) {
    m_OwnFilterStorage.reset(new (std::nothrow) std::int16_t[CSignalSummary::StorageLength(size)]);
    if (!m_OwnFilterStorage) return Clear(), false;
    m_OwnFilters = std::make_unique<CSignalSummary>(signal.Data, size, m_OwnFilterStorage.get());
    const CSignalSummary& summary = *m_OwnFilters;
    if (!BuildInSteps(summary.BlockCount(), BLOCK_STEP, cancel,
                      [&](std::uint32_t first, std::uint32_t end) { summary.BuildBlocks(first, end); }))
      return Clear(), false;
    m_OwnFilters->MarkBuilt(summary.BlockCount());
    m_Filters = m_OwnFilters.get();
  }
  if (differences && CDifferenceSummary::StorageLength(size) > 0) {
    m_OwnDifferenceStorage.reset(new (std::nothrow) std::int32_t[CDifferenceSummary::StorageLength(size)]);
    if (!m_OwnDifferenceStorage) return Clear(), false;
    m_OwnDifferences = std::make_unique<CDifferenceSummary>(signal.Data, size, m_OwnDifferenceStorage.get());
    const CDifferenceSummary& summary = *m_OwnDifferences;
    if (!BuildInSteps(summary.BlockCount(), BLOCK_STEP / 4, cancel,
                      [&](std::uint32_t first, std::uint32_t end) { summary.BuildBlocks(first, end); }))
      return Clear(), false;
    m_OwnDifferences->MarkBuilt(summary.BlockCount());
    m_Differences = m_OwnDifferences.get();
  }
  if (!BuildCoarse(cancel)) return Clear(), false;
  return true;
}

bool TExactSummaries::Build(const TTraceSignal& signal, const TTrace& trace,
                            const std::atomic<bool>* cancel) {
  if (trace.IsDifference() ? FindDifference(trace.Difference) == nullptr
                           : FindFilter(trace.Filter) == nullptr)
    throw std::invalid_argument("a trace without a row");
  if (!Take(signal)) return m_Data == nullptr && signal.Length <= INT32_MAX;
  const auto size = static_cast<std::int32_t>(m_Size);
  if (!trace.IsDifference()) {
    const auto count = static_cast<std::uint32_t>(m_Size / CSignalSummary::BLOCK_LENGTH);
    if (count > 0) {
      m_OneFilterStorage.reset(new (std::nothrow) std::int16_t[2 * std::size_t{count}]);
      if (!m_OneFilterStorage) return Clear(), false;
      std::int16_t* minima = m_OneFilterStorage.get();
      std::int16_t* maxima = minima + count;
      const std::uint16_t filter = trace.Filter;
      if (!BuildInSteps(count, BLOCK_STEP, cancel, [&](std::uint32_t first, std::uint32_t end) {
            FilterBlocks(filter, m_Data, static_cast<std::uint32_t>(m_Size), minima, maxima, first, end);
          }))
        return Clear(), false;
      m_OneFilter = {0, CSignalSummary::BLOCK_LENGTH, count, minima, maxima};
      m_OneFilterSelector = filter;
    }
  } else {
    const auto count = static_cast<std::uint32_t>(CDifferenceSummary::StorageLength(size) /
                                                  (2 * CDifferenceSummary::DIFFERENCES));
    if (count > 0) {
      m_OneDifferenceStorage.reset(new (std::nothrow) std::int32_t[2 * std::size_t{count}]);
      if (!m_OneDifferenceStorage) return Clear(), false;
      std::int32_t* minima = m_OneDifferenceStorage.get();
      std::int32_t* maxima = minima + count;
      const std::uint16_t difference = trace.Difference;
      if (!BuildInSteps(count, BLOCK_STEP / 4, cancel, [&](std::uint32_t first, std::uint32_t end) {
            DifferenceBlocks(difference, m_Data, minima, maxima, first, end);
          }))
        return Clear(), false;
      // The blocks in place, as CDifferenceSummary places them.
      m_OneDifference = {CDifferenceSummary::BLOCK_LENGTH, CDifferenceSummary::BLOCK_LENGTH, count, minima,
                         maxima};
      m_OneDifferenceSelector = difference;
    }
  }
  if (!BuildCoarse(cancel)) return Clear(), false;
  return true;
}

bool TExactSummaries::Lend(const TTraceSignal& signal, const CSignalSummary* filters,
                           const CDifferenceSummary* differences, const std::atomic<bool>* cancel) {
  if (!Take(signal)) return m_Data == nullptr && signal.Length <= INT32_MAX;
  auto ofSignal = [&](const auto* summary) {
    return summary != nullptr && summary->Complete() && summary->Data() == signal.Data &&
           summary->Size() == signal.Length;
  };
  m_Filters = ofSignal(filters) ? filters : nullptr;
  m_Differences = ofSignal(differences) ? differences : nullptr;
  if (!BuildCoarse(cancel)) return Clear(), false;
  return true;
}

bool TExactSummaries::BuildCoarse(const std::atomic<bool>* cancel) {
  constexpr std::uint32_t STEP = 256;  // coarse units: about a millisecond
  // Builds the coarse level of one stream's blocks into storage and count.
  auto coarseOf = [&](const auto& fine, auto& storage, std::uint32_t& coarseCount) {
    using Value = std::remove_const_t<std::remove_pointer_t<decltype(fine.Minima)>>;
    const std::uint32_t count = fine.Count / COARSE;
    if (count == 0) return true;
    storage.reset(new (std::nothrow) Value[2 * std::size_t{count}]);
    if (!storage) return false;
    Value* minima = storage.get();
    Value* maxima = minima + count;
    if (!BuildInSteps(count, STEP, cancel, [&](std::uint32_t first, std::uint32_t end) {
          CoarseFromBlocks(fine.Minima, fine.Maxima, minima, maxima, first, end);
        }))
      return false;
    coarseCount = count;
    return true;
  };
  for (std::uint16_t s = 0; s < CSignalSummary::STREAMS; ++s) {
    const TBlockLevel<std::int16_t> fine = FilterLevels(s).Fine;
    if (fine.Present() && !coarseOf(fine, m_FilterCoarseStorage[s], m_FilterCoarse[s])) return false;
  }
  for (std::uint16_t d = 0; d < CDifferenceSummary::DIFFERENCES; ++d) {
    const TBlockLevel<std::int32_t> fine = DifferenceLevels(d).Fine;
    if (fine.Present() && !coarseOf(fine, m_DifferenceCoarseStorage[d], m_DifferenceCoarse[d])) return false;
  }
  return true;
}

TStreamLevels<std::int16_t> TExactSummaries::FilterLevels(std::uint16_t filter) const {
  TStreamLevels<std::int16_t> levels;
  if (filter >= CSignalSummary::STREAMS) return levels;
  if (m_Filters != nullptr) {
    levels.Fine = {0, CSignalSummary::BLOCK_LENGTH, m_Filters->BlockCount(), m_Filters->BlockMinima(filter),
                   m_Filters->BlockMaxima(filter)};
  } else if (m_OneFilter.Present() && m_OneFilterSelector == filter) {
    levels.Fine = m_OneFilter;
  }
  if (m_FilterCoarse[filter] > 0) {
    const std::int16_t* storage = m_FilterCoarseStorage[filter].get();
    levels.Coarse = {levels.Fine.Origin, CSignalSummary::BLOCK_LENGTH * COARSE, m_FilterCoarse[filter],
                     storage, storage + m_FilterCoarse[filter]};
  }
  return levels;
}

TStreamLevels<std::int32_t> TExactSummaries::DifferenceLevels(std::uint16_t difference) const {
  TStreamLevels<std::int32_t> levels;
  if (difference >= CDifferenceSummary::DIFFERENCES) return levels;
  if (m_Differences != nullptr) {
    levels.Fine = {m_Differences->BlocksFirst(), CDifferenceSummary::BLOCK_LENGTH,
                   m_Differences->BlockCount(), m_Differences->BlockMinima(difference),
                   m_Differences->BlockMaxima(difference)};
  } else if (m_OneDifference.Present() && m_OneDifferenceSelector == difference) {
    levels.Fine = m_OneDifference;
  }
  if (m_DifferenceCoarse[difference] > 0) {
    const std::int32_t* storage = m_DifferenceCoarseStorage[difference].get();
    levels.Coarse = {levels.Fine.Origin, CDifferenceSummary::BLOCK_LENGTH * COARSE,
                     m_DifferenceCoarse[difference], storage, storage + m_DifferenceCoarse[difference]};
  }
  return levels;
}

std::uint64_t TExactSummaries::MemoryBytes() const {
  std::uint64_t bytes = 0;
  if (m_OwnFilters) bytes += CSignalSummary::StorageLength(static_cast<std::int32_t>(m_Size)) * 2;
  if (m_OwnDifferences) bytes += CDifferenceSummary::StorageLength(static_cast<std::int32_t>(m_Size)) * 4;
  bytes += std::uint64_t{m_OneFilter.Count} * 2 * 2 + std::uint64_t{m_OneDifference.Count} * 2 * 4;
  for (const std::uint32_t count : m_FilterCoarse) bytes += std::uint64_t{count} * 2 * 2;
  for (const std::uint32_t count : m_DifferenceCoarse) bytes += std::uint64_t{count} * 2 * 4;
  return bytes;
}
