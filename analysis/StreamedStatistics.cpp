#include "analysis/StreamedStatistics.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "analysis/TraceValues.h"
#include "parallel/Cores.h"

TStreamedTraceStatistics::TStreamedTraceStatistics(const TTrace& trace, std::uint64_t from, std::uint64_t to)
    : m_Trace(trace), m_From(from), m_To(to) {
  const TPieceReach reach = PieceReachOf(trace);
  m_Shift = reach.Shift;
  m_History = reach.History;
}

TTraceStatistics TStreamedTraceStatistics::OfPiece(const TSamplePiece& piece,
                                                   unsigned threads) const noexcept {
  // The piece measures the values at First - d ... First + Count - d - 1
  // (d the shift): those whose last sample it brings.
  const std::uint64_t end = piece.First + piece.Count;
  const std::uint64_t first = std::max(m_From, piece.First > m_Shift ? piece.First - m_Shift : 0);
  const std::uint64_t last = std::min(m_To, end > m_Shift ? end - m_Shift : 0);
  if (first >= last) return TTraceStatistics();
  // The values of a buffer that starts History samples early are exact from
  // its History - d'th on; one that starts at sample 0 is the signal's start.
  const std::uint64_t base = piece.First - piece.History;
  const TTraceValues values(TTraceSignal::Buffer(piece.Samples - piece.History, piece.History + piece.Count),
                            m_Trace);
  TTraceStatistics statistics = ComputeTraceStatistics(values, first - base, last - base, threads);
  statistics.MinAt += base;
  statistics.MaxAt += base;
  return statistics;
}

void TStreamedTraceStatistics::Take(const TSamplePiece* pieces, std::size_t count) {
  const std::uint64_t next = ContinuedBy(m_Samples, pieces, count, m_History);
  if (count == 1) {
    m_Statistics.Append(OfPiece(pieces[0], 0));
  } else {
    std::array<TTraceStatistics, sigmetra::parallel::MaxShares> parts;
    for (std::size_t done = 0; done < count;) {
      const std::size_t shares = std::min(count - done, sigmetra::parallel::MaxShares);
      sigmetra::parallel::RunShares(shares, [&](std::size_t k) { parts[k] = OfPiece(pieces[done + k], 1); });
      for (std::size_t k = 0; k < shares; ++k) m_Statistics.Append(parts[k]);
      done += shares;
    }
  }
  m_Samples = next;
}
