#pragma once
// TLoadedSignal: the one owner of a loaded signal. It holds the samples,
// their sample rate, their exact summaries (CSignalSummary for the filters' streams, built
// with the load; CDifferenceSummary for the difference traces, built when
// one is first needed), the note of a load that stopped before its file's
// end, the notes of its reading (where text stopped, a short sound file,
// more samples than a signal holds: ReadingNotes), and a generation number that every Adopt and Release
// advances, by which views, selections and caches tell one signal from the next even where a new array lies
// at the old one's address.
//
// Whoever borrows the samples or a summary (a measuring object, a running
// statistics computation) gives them back before Release or Adopt.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ExactSummaries.h"
#include "analysis/TraceSignal.h"
#include "engine/DifferenceSummary.h"
#include "engine/SignalSummary.h"
#include "signalfile/SignalFile.h"

class TLoadedSignal {
 public:
  TLoadedSignal() = default;
  TLoadedSignal(const TLoadedSignal&) = delete;
  TLoadedSignal& operator=(const TLoadedSignal&) = delete;

  // Lets the samples, the summaries and the note go: no signal.
  void Release();
  // The samples (count of them; null for none) become the signal, with the
  // note of a stopped load (empty when the signal is all its file gave)
  // and the notes of its reading. No summary is built yet.
  void Adopt(TSampleArray samples, int count, std::string stopNote, std::vector<std::string> notes = {});

  // Lets both summaries go; the samples stay.
  void DropSummaries();

  // The samples and their number. References, so that the window's
  // SignalData and SignalDataCount can name them.
  const TSampleArray& Samples() const { return m_Samples; }
  const int& Count() const { return m_Count; }
  std::uint64_t Length() const { return static_cast<std::uint64_t>(m_Count); }
  const std::string& StopNote() const { return m_StopNote; }
  // The samples a second in hertz, 0 for none: its sound file's, or set by
  // the user. A new signal has none until it is set.
  double SampleRate() const { return m_SampleRate; }
  void SetSampleRate(double hertz) { m_SampleRate = hertz; }
  const std::vector<std::string>& Notes() const { return m_Notes; }
  std::uint64_t Generation() const { return m_Generation; }
  bool Empty() const { return m_Samples == nullptr; }
  // The samples as the analysis reads them.
  TTraceSignal TraceSignal() const {
    return TTraceSignal::Buffer(m_Samples.get(), static_cast<std::uint64_t>(m_Count));
  }

  // The samples' summary, in three steps so that a loader can show its
  // progress and stop on Cancel: PrepareSummary gets its storage (false
  // when it cannot be had or the signal is too short for a block: the
  // traces are then measured from the samples, with the same result);
  // BuildSummary builds its blocks on the cores the process may run on, in
  // steps between which cancel is looked for, counting them in built (it
  // may run on a worker thread; threadStarted, when set, is called first on
  // every thread it starts); FinishSummary keeps it when every block was
  // built and lets it go otherwise.
  bool PrepareSummary();
  std::uint32_t SummaryBlocks() const { return m_Summary.BlockCount(); }
  void BuildSummary(const std::atomic<bool>& cancel, std::atomic<std::uint32_t>& built,
                    const std::function<void()>& threadStarted = nullptr) const;
  void FinishSummary(std::uint32_t built);
  // The complete summary, or null.
  const CSignalSummary* Summary() const {
    return m_SummaryStorage && m_Summary.Complete() ? &m_Summary : nullptr;
  }
  bool HasSummaryStorage() const { return m_SummaryStorage != nullptr; }

  // Builds the differences' summary once, on the cores (about 35 ms for
  // 10^8 samples); nothing without storage for it.
  void SummariseDifferences();
  // The complete differences' summary, or null.
  const CDifferenceSummary* DifferenceSummary() const {
    return m_DifferenceSummary.Complete() ? &m_DifferenceSummary : nullptr;
  }
  bool HasDifferenceSummaryStorage() const { return m_DifferenceSummaryStorage != nullptr; }

  // The exact summaries over both engine summaries, for the true ranges of
  // the columns and the searches: lent each time a summary is completed,
  // holding nothing while neither is (the queries then measure from the
  // samples, with the same results).
  const TExactSummaries& ExactSummaries() const { return m_Exact; }

 private:
  TSampleArray m_Samples;
  int m_Count = 0;
  std::string m_StopNote;
  double m_SampleRate = 0;
  std::vector<std::string> m_Notes;
  std::uint64_t m_Generation = 0;
  std::unique_ptr<std::int16_t[]> m_SummaryStorage;
  CSignalSummary m_Summary;
  std::unique_ptr<std::int32_t[]> m_DifferenceSummaryStorage;
  CDifferenceSummary m_DifferenceSummary;
  TExactSummaries m_Exact;

  void LendExact();
};
