#pragma once
// Exact statistics of a trace over a signal handed piece by piece, for a
// signal of any length held nowhere whole: each piece's statistics from the
// samples it brings and the few before it (a filter reads up to its older
// inputs, a delay-corrected trace up to d samples on, so a value that
// needs the next piece's samples is measured with that piece), appended in
// order. The result is ComputeTraceStatistics's over the whole signal, to
// the last digit and the first occurrence of each extreme.

#include <cstddef>
#include <cstdint>

#include "analysis/SamplePiece.h"
#include "analysis/Trace.h"
#include "analysis/TraceStatistics.h"

class TStreamedTraceStatistics {
 public:
  // The statistics of the trace's values at from ... to - 1 (to is cut to
  // the values the signal has once it has ended); std::invalid_argument for
  // a selector without a row.
  TStreamedTraceStatistics(const TTrace& trace, std::uint64_t from, std::uint64_t to);

  // The samples before a piece that Take reads: every piece must bring
  // min(First, History()) of them.
  std::size_t History() const { return m_History; }
  // The samples at the signal's end that have no value (TTraceValues::Shift).
  std::uint16_t Shift() const { return m_Shift; }

  // Takes count consecutive pieces that continue the signal, each piece's
  // statistics shared among the cores (several pieces at once: one a
  // thread). Allocates nothing; std::logic_error for a piece out of order
  // or without its history.
  void Take(const TSamplePiece* pieces, std::size_t count);

  // The samples taken so far, the values they have (Samples() less the
  // shift, at least 0), and the statistics of the values of the range
  // among them.
  std::uint64_t Samples() const { return m_Samples; }
  std::uint64_t Length() const { return m_Samples > m_Shift ? m_Samples - m_Shift : 0; }
  const TTraceStatistics& Statistics() const { return m_Statistics; }

 private:
  TTraceStatistics OfPiece(const TSamplePiece& piece, unsigned threads) const noexcept;

  TTrace m_Trace;
  std::uint64_t m_From, m_To;
  std::uint16_t m_Shift = 0;
  std::size_t m_History = 0;
  std::uint64_t m_Samples = 0;
  TTraceStatistics m_Statistics;
};
