#include "signal/LoadedSignal.h"

#include <algorithm>
#include <new>
#include <thread>
#include <utility>

#include "parallel/Cores.h"

namespace {

// Builds the blocks of summary on the cores, in contiguous shares, each in
// steps between which cancel is looked for; built counts the blocks built.
// Every block is made from the samples alone, so the shares give what one
// pass gives. A share whose thread cannot be started is built here.
template <typename Summary>
void BuildOnCores(const Summary& summary, const std::atomic<bool>& cancel, std::atomic<std::uint32_t>& built,
                  const std::function<void()>& threadStarted) {
  constexpr std::uint32_t kBlocksPerStep = 1u << 14;  // about a millisecond
  constexpr std::uint32_t kMinBlocksPerShare = 1024;  // well above a thread's start
  const std::uint32_t blocks = summary.BlockCount();
  const std::size_t shares = sigmetra::parallel::SharesFor(blocks, kMinBlocksPerShare);
  auto bound = [&](std::size_t share) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(blocks) * share / shares);
  };
  const std::thread::id caller = std::this_thread::get_id();
  sigmetra::parallel::RunShares(shares, [&](std::size_t share) {
    if (threadStarted && std::this_thread::get_id() != caller) threadStarted();
    const std::uint32_t end = bound(share + 1);
    for (std::uint32_t first = bound(share); first < end && !cancel; first += kBlocksPerStep) {
      const std::uint32_t stepEnd = std::min(end, first + kBlocksPerStep);
      summary.BuildBlocks(first, stepEnd);
      built += stepEnd - first;
    }
  });
}

}  // namespace

void TLoadedSignal::DropSummaries() {
  m_Exact.Clear();  // it borrows both summaries
  m_Summary = CSignalSummary();
  m_SummaryStorage.reset();
  m_DifferenceSummary = CDifferenceSummary();
  m_DifferenceSummaryStorage.reset();
}

void TLoadedSignal::Release() {
  ++m_Generation;
  DropSummaries();
  m_Samples.reset();
  m_Count = 0;
  m_SampleRate = 0;
  std::string().swap(m_StopNote);  // its words go with the old signal
  std::vector<std::string>().swap(m_Notes);
}

void TLoadedSignal::Adopt(TSampleArray samples, int count, std::string stopNote,
                          std::vector<std::string> notes) {
  Release();
  m_Samples = std::move(samples);
  m_Count = m_Samples ? count : 0;
  m_StopNote = std::move(stopNote);
  m_Notes = std::move(notes);
}

bool TLoadedSignal::PrepareSummary() {
  const std::size_t length = CSignalSummary::StorageLength(m_Count);
  if (length == 0) return false;
  m_SummaryStorage.reset(new (std::nothrow) std::int16_t[length]);
  if (!m_SummaryStorage) return false;
  m_Summary = CSignalSummary(m_Samples.get(), m_Count, m_SummaryStorage.get());
  return true;
}

void TLoadedSignal::BuildSummary(const std::atomic<bool>& cancel, std::atomic<std::uint32_t>& built,
                                 const std::function<void()>& threadStarted) const {
  BuildOnCores(m_Summary, cancel, built, threadStarted);
}

void TLoadedSignal::FinishSummary(std::uint32_t built) {
  if (m_SummaryStorage && built == m_Summary.BlockCount()) m_Summary.MarkBuilt(m_Summary.BlockCount());
  if (m_Summary.Complete()) {
    LendExact();
    return;
  }
  m_Summary = CSignalSummary();
  m_SummaryStorage.reset();
}

void TLoadedSignal::SummariseDifferences() {
  if (!m_Samples || m_DifferenceSummary.Complete()) return;
  const std::size_t length = CDifferenceSummary::StorageLength(m_Count);
  if (length == 0) return;
  m_DifferenceSummaryStorage.reset(new (std::nothrow) std::int32_t[length]);
  if (!m_DifferenceSummaryStorage) return;
  m_DifferenceSummary = CDifferenceSummary(m_Samples.get(), m_Count, m_DifferenceSummaryStorage.get());
  const std::atomic<bool> never{false};
  std::atomic<std::uint32_t> built{0};
  BuildOnCores(m_DifferenceSummary, never, built, nullptr);
  m_DifferenceSummary.MarkBuilt(m_DifferenceSummary.BlockCount());
  LendExact();
}

// Without memory for the coarse levels nothing is held, and the queries
// measure from the samples.
void TLoadedSignal::LendExact() {
  if (!m_Exact.Lend(TraceSignal(), Summary(), DifferenceSummary())) m_Exact.Clear();
}
