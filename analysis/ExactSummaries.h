#pragma once
// The exact summaries of one buffer of samples, for the queries that answer
// long ranges without visiting every sample (TrueColumnExtremes,
// OverviewColumns, FindExcursion): the engine's block summaries of the
// filter streams (CSignalSummary) and of the difference traces
// (CDifferenceSummary), and over each a coarser level that keeps the
// extremes of every COARSE consecutive blocks, so that a range of any
// length costs a few dozen steps.
//
// The engine's summaries are either built and owned here (Build) or lent
// by a caller that built them (Lend: the window, which lends them to its
// measuring objects too); the coarse levels are always built and owned
// here, on the cores. Their memory is 1/COARSE of the block summaries':
// under a thousandth of the samples'.
//
// The buffer is borrowed: the caller keeps it alive and unchanged while the
// summaries are used. A query handed summaries of another buffer, or none,
// measures from the samples and gives the same results, only slower. Every
// const member may be called from several threads at once.

#include <atomic>
#include <cstdint>
#include <memory>

#include "analysis/Trace.h"
#include "analysis/TraceSignal.h"
#include "engine/DifferenceSummary.h"
#include "engine/SignalSummary.h"

// One level of block extremes over positions of a summarised stream: unit k
// covers positions [Origin + k * Size, Origin + (k + 1) * Size), its
// extremes at Minima[k] and Maxima[k], for k below Count.
template <typename Value>
struct TBlockLevel {
  std::uint64_t Origin = 0;
  std::uint32_t Size = 0;
  std::uint32_t Count = 0;
  const Value* Minima = nullptr;
  const Value* Maxima = nullptr;

  bool Present() const { return Count > 0; }
  std::uint64_t Start(std::uint64_t k) const { return Origin + k * Size; }
  std::uint64_t End() const { return Start(Count); }
};

// A summarised stream: its blocks and the coarse units over them (COARSE
// blocks each, from the first block on).
template <typename Value>
struct TStreamLevels {
  TBlockLevel<Value> Fine;
  TBlockLevel<Value> Coarse;

  bool Present() const { return Fine.Present(); }
};

class TExactSummaries {
 public:
  // Blocks per coarse unit.
  static constexpr std::uint32_t COARSE = 64;

  // No summaries: every query measures from the samples.
  TExactSummaries() = default;
  TExactSummaries(const TExactSummaries&) = delete;
  TExactSummaries& operator=(const TExactSummaries&) = delete;
  ~TExactSummaries();

  // Builds, on the cores, summaries of signal's buffer: the filter streams'
  // when `filters`, the differences' when `differences`, each with its
  // coarse level, after dropping what was held. Returns false, holding
  // nothing, when cancel (checked between steps of about a millisecond)
  // is set or the memory cannot be had; the demo sine and an empty buffer
  // need none (true, nothing held). A buffer too short for a block has no
  // summary of that kind.
  bool Build(const TTraceSignal& signal, bool filters, bool differences,
             const std::atomic<bool>* cancel = nullptr);
  // The same for the one stream that `trace` reads (its filter's, or its
  // difference's), about a third of the work of all of them: what a
  // search of one trace needs.
  bool Build(const TTraceSignal& signal, const TTrace& trace, const std::atomic<bool>* cancel = nullptr);
  // Takes summaries that the caller built and keeps alive and unchanged
  // (either may be nullptr; one that is not complete, or not of exactly
  // signal's buffer, is not taken) and builds their coarse levels on the
  // cores. Returns false, holding nothing, on cancel or lack of memory.
  bool Lend(const TTraceSignal& signal, const CSignalSummary* filters, const CDifferenceSummary* differences,
            const std::atomic<bool>* cancel = nullptr);
  // Holds nothing again.
  void Clear();

  // The held summaries are of exactly this buffer.
  bool Covers(const TTraceSignal& signal) const;
  // The complete summaries held, or nullptr.
  const CSignalSummary* Filters() const { return m_Filters; }
  const CDifferenceSummary* Differences() const { return m_Differences; }
  // The levels of a filter's stream (a FILTERS selector), as the buffer
  // source replays the buffer cyclically; none when not held.
  TStreamLevels<std::int16_t> FilterLevels(std::uint16_t filter) const;
  // The levels of a difference (a DIFFERENCE_* selector); none when not
  // held.
  TStreamLevels<std::int32_t> DifferenceLevels(std::uint16_t difference) const;
  // Bytes of memory held here (the coarse levels and owned summaries).
  std::uint64_t MemoryBytes() const;

 private:
  bool Take(const TTraceSignal& signal);
  bool BuildCoarse(const std::atomic<bool>* cancel);

  const std::int16_t* m_Data = nullptr;
  std::uint64_t m_Size = 0;
  // Lent, or owned by Build.
  const CSignalSummary* m_Filters = nullptr;
  const CDifferenceSummary* m_Differences = nullptr;
  std::unique_ptr<CSignalSummary> m_OwnFilters;
  std::unique_ptr<std::int16_t[]> m_OwnFilterStorage;
  std::unique_ptr<CDifferenceSummary> m_OwnDifferences;
  std::unique_ptr<std::int32_t[]> m_OwnDifferenceStorage;
  // The blocks of one stream alone, built by Build for one trace: minima
  // then maxima.
  TBlockLevel<std::int16_t> m_OneFilter;
  std::uint16_t m_OneFilterSelector = 0;
  std::unique_ptr<std::int16_t[]> m_OneFilterStorage;
  TBlockLevel<std::int32_t> m_OneDifference;
  std::uint16_t m_OneDifferenceSelector = 0;
  std::unique_ptr<std::int32_t[]> m_OneDifferenceStorage;
  // The coarse level of each stream that has blocks: minima then maxima.
  std::uint32_t m_FilterCoarse[CSignalSummary::STREAMS] = {};
  std::unique_ptr<std::int16_t[]> m_FilterCoarseStorage[CSignalSummary::STREAMS];
  std::uint32_t m_DifferenceCoarse[CDifferenceSummary::DIFFERENCES] = {};
  std::unique_ptr<std::int32_t[]> m_DifferenceCoarseStorage[CDifferenceSummary::DIFFERENCES];
};
