#pragma once
// The runs of a trace's values outside a band over a signal handed piece by
// piece, for a signal of any length held nowhere whole: each piece is
// searched from the samples it brings and the few before it (a filter reads
// up to its older inputs, a delay-corrected trace up to d samples on, so a
// value that needs the next piece's samples is measured with that piece),
// and a run that crosses a piece's bound is joined with its continuation.
// The runs are handed on in order as soon as they are complete; they are
// those that FindExcursion finds one after another over the whole signal,
// from `from` on, each from the Last + 1 of the one before.
//
// The search of a batch of pieces is shared among the cores, each share
// collecting at most a fixed number of runs; a share that finds more is
// continued on the calling thread as its runs are handed on, so memory
// stays bounded whatever the signal (even one with a run at every other
// sample).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/ExcursionSearch.h"
#include "analysis/SamplePiece.h"
#include "analysis/Trace.h"

// A run of consecutive values outside the band: First ... Last, and the
// value farthest outside (of two as far, the lower).
struct TExcursionRun {
  std::uint64_t First = 0;
  std::uint64_t Last = 0;
  std::int32_t Extreme = 0;
};

class TStreamedExcursions {
 public:
  // Takes each complete run in order; false to stop the search there.
  using TRunTaker = std::function<bool(const TExcursionRun& run)>;

  // The runs among the trace's values at from ... to - 1 (to is cut to the
  // values the signal has once it has ended), at most most of them, each
  // handed to taker (which must outlive the search); std::invalid_argument
  // for a selector without a row.
  TStreamedExcursions(const TTrace& trace, const TExcursionBounds& bounds, std::uint64_t from,
                      std::uint64_t to, std::uint64_t most, TRunTaker taker);
  ~TStreamedExcursions();
  TStreamedExcursions(const TStreamedExcursions&) = delete;
  TStreamedExcursions& operator=(const TStreamedExcursions&) = delete;

  // The samples before a piece that Take reads: every piece must bring
  // min(First, History()) of them.
  std::size_t History() const { return m_History; }
  // The samples at the signal's end that have no value (TTraceValues::Shift).
  std::uint16_t Shift() const { return m_Shift; }

  // Takes count consecutive pieces that continue the signal and hands on
  // every run they complete. Once the search is Done the pieces are only
  // counted. std::logic_error for a piece out of order or without its
  // history; std::bad_alloc when the shares' room cannot be had.
  void Take(const TSamplePiece* pieces, std::size_t count);
  // The signal has ended: hands on the run that reaches its last value.
  void Finish();

  // The runs handed on, and whether the search has ended (most of them
  // handed on, or the taker said to stop): the rest of the signal need not
  // be searched.
  std::uint64_t Reported() const { return m_Reported; }
  bool Done() const { return m_Done; }

  // The samples taken so far and the values they have (Samples() less the
  // shift, at least 0).
  std::uint64_t Samples() const { return m_Samples; }
  std::uint64_t Length() const { return m_Samples > m_Shift ? m_Samples - m_Shift : 0; }

  // The most runs a share collects before the calling thread takes over.
  static constexpr std::size_t ShareRuns = 4096;

 private:
  struct TPieceValues;
  struct TShare;

  // Searches the values at n ... end - 1 of the batch's pieces into share's
  // room until it is full; where the search stopped (end when done).
  std::uint64_t Search(std::uint64_t n, std::uint64_t end, TShare& share) const noexcept;
  // Lowers min and raises max to the extremes of the values at n ... n +
  // count - 1 of piece, count <= CHUNK, without reading them one by one.
  void Extremes(const TPieceValues& piece, std::uint64_t n, std::size_t count, std::int32_t& min,
                std::int32_t& max) const noexcept;
  // Joins a run found after every run joined before.
  void Join(const TExcursionRun& run);
  void Report(const TExcursionRun& run);
  void Widen(std::int32_t& extreme, std::int32_t value) const;
  void TakeBatch(const TSamplePiece* pieces, std::size_t count);

  TTrace m_Trace;
  TExcursionBounds m_Bounds;
  std::int64_t m_Low, m_High;
  std::uint64_t m_From, m_To;
  std::uint64_t m_Most;
  TRunTaker m_Taker;
  std::uint16_t m_Shift = 0;
  std::size_t m_History = 0;
  std::uint64_t m_Samples = 0;
  std::uint64_t m_Reported = 0;
  bool m_Done = false;
  // The last run joined, still open to a continuation.
  bool m_HasPending = false;
  TExcursionRun m_Pending;
  // The batch's pieces as values, and the shares' room for runs.
  std::unique_ptr<TPieceValues[]> m_Pieces;
  std::vector<TShare> m_Shares;
  std::vector<TExcursionRun> m_Room;
};
