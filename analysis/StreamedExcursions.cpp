#include "analysis/StreamedExcursions.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <stdexcept>
#include <utility>

#include "analysis/TraceValues.h"
#include "analysis/ValueExtremes_p.h"
#include "parallel/Cores.h"

namespace {

// Values searched at a time: a chunk's extremes are computed from the
// samples without storing its values, and only a chunk with a value
// outside the band (or that continues a run) is read value by value.
constexpr std::size_t CHUNK = 4096;
using sigmetra::analysis::VALUE_MARGIN;
// The fewest values worth a thread of their own.
constexpr std::uint64_t MIN_SHARE = std::uint64_t{1} << 16;
constexpr std::size_t SHARES_PER_THREAD = 4;

}  // namespace

// A piece of the batch as the values it measures, Begin ... End - 1 (those
// whose last sample it brings): the value at n is Values's at n - Base.
struct TStreamedExcursions::TPieceValues {
  TTraceValues Values;
  std::uint64_t Base = 0;
  std::uint64_t Begin = 0;
  std::uint64_t End = 0;
};

// The values Next ... End - 1 still to search, and the runs found so far.
struct TStreamedExcursions::TShare {
  std::uint64_t Next = 0;
  std::uint64_t End = 0;
  TExcursionRun* Runs = nullptr;
  std::size_t Count = 0;
};

TStreamedExcursions::TStreamedExcursions(const TTrace& trace, const TExcursionBounds& bounds,
                                         std::uint64_t from, std::uint64_t to, std::uint64_t most,
                                         TRunTaker taker)
    : m_Trace(trace),
      m_Bounds(bounds),
      m_Low(bounds.HasBelow ? bounds.Below : -(std::int64_t{1} << 40)),
      m_High(bounds.HasAbove ? bounds.Above : std::int64_t{1} << 40),
      m_From(from),
      m_To(to),
      m_Most(most),
      m_Taker(std::move(taker)),
      m_Done(most == 0 || (!bounds.HasBelow && !bounds.HasAbove)),
      m_Pieces(new TPieceValues[sigmetra::parallel::MaxShares]) {
  const TPieceReach reach = PieceReachOf(trace);
  m_Shift = reach.Shift;
  m_History = reach.History;
}

TStreamedExcursions::~TStreamedExcursions() = default;

void TStreamedExcursions::Extremes(const TPieceValues& piece, std::uint64_t n, std::size_t count,
                                   std::int32_t& min, std::int32_t& max) const noexcept {
  // A filter's value at n is its output whose newest input is sample n + d;
  // a difference's loop takes the samples its values belong to.
  const TTraceSignal& signal = piece.Values.Signal();
  const std::uint64_t first = n + (m_Trace.IsDifference() ? 0 : m_Shift) - piece.Base;
  const auto c = static_cast<std::uint32_t>(count);
  const std::uint16_t selector = m_Trace.IsDifference() ? m_Trace.Difference : m_Trace.Filter;
  if (first >= VALUE_MARGIN && first + c + VALUE_MARGIN <= signal.Length) {
    sigmetra::analysis::WidenValueExtremes(m_Trace.IsDifference(), selector, signal.Data + first, c, min,
                                           max);
    return;
  }
  // At the piece's bounds: the samples before the signal's start are 0, and
  // those the values do not read (the loops' margin) are laid out as 0 too.
  std::int16_t scratch[CHUNK + 2 * VALUE_MARGIN];
  for (std::uint32_t j = 0; j < c + 2 * VALUE_MARGIN; ++j) {
    const std::uint64_t position = first + j - VALUE_MARGIN;  // wraps below 0
    scratch[j] = position < signal.Length ? signal.Data[position] : 0;
  }
  sigmetra::analysis::WidenValueExtremes(m_Trace.IsDifference(), selector, scratch + VALUE_MARGIN, c, min,
                                         max);
}

void TStreamedExcursions::Widen(std::int32_t& extreme, std::int32_t value) const {
  const std::int64_t d = std::max(m_Low - value, value - m_High);
  const std::int64_t e = std::max(m_Low - extreme, extreme - m_High);
  if (d > e || (d == e && value < extreme)) extreme = value;
}

std::uint64_t TStreamedExcursions::Search(std::uint64_t n, std::uint64_t end, TShare& share) const noexcept {
  std::int32_t values[CHUNK];
  std::size_t p = 0;
  bool inRun = false;
  TExcursionRun run;
  while (n < end) {
    while (m_Pieces[p].End <= n) ++p;
    const TPieceValues& piece = m_Pieces[p];
    const std::uint64_t stop = std::min({end, piece.End, n + CHUNK});
    const auto count = static_cast<std::size_t>(stop - n);
    if (!inRun) {
      std::int32_t low = std::numeric_limits<std::int32_t>::max();
      std::int32_t high = std::numeric_limits<std::int32_t>::min();
      Extremes(piece, n, count, low, high);
      if ((!m_Bounds.HasBelow || low >= m_Bounds.Below) && (!m_Bounds.HasAbove || high <= m_Bounds.Above)) {
        n = stop;
        continue;
      }
    }
    piece.Values.Read(n - piece.Base, count, values);
    for (std::size_t i = 0; i < count; ++i) {
      const std::int32_t value = values[i];
      if (m_Bounds.Outside(value)) {
        if (inRun) {
          run.Last = n + i;
          Widen(run.Extreme, value);
        } else {
          inRun = true;
          run = TExcursionRun{n + i, n + i, value};
        }
      } else if (inRun) {
        inRun = false;
        share.Runs[share.Count++] = run;
        // Full: the search goes on from this value, which lies inside.
        if (share.Count == ShareRuns) return n + i;
      }
    }
    n = stop;
  }
  if (inRun) share.Runs[share.Count++] = run;
  return end;
}

void TStreamedExcursions::Report(const TExcursionRun& run) {
  ++m_Reported;
  if (!m_Taker(run) || m_Reported >= m_Most) m_Done = true;
}

void TStreamedExcursions::Join(const TExcursionRun& run) {
  if (m_Done) return;
  // Two runs that touch are one, cut where a share or a piece ended.
  if (m_HasPending && run.First == m_Pending.Last + 1) {
    m_Pending.Last = run.Last;
    Widen(m_Pending.Extreme, run.Extreme);
    return;
  }
  if (m_HasPending) {
    m_HasPending = false;
    Report(m_Pending);
    if (m_Done) return;
  }
  m_Pending = run;
  m_HasPending = true;
}

void TStreamedExcursions::TakeBatch(const TSamplePiece* pieces, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const TSamplePiece& piece = pieces[i];
    const std::uint64_t end = piece.First + piece.Count;
    // A buffer that starts History samples early gives exact values from
    // its History - d'th on; one that starts at sample 0 is the signal's
    // start.
    m_Pieces[i] = TPieceValues{
        TTraceValues(TTraceSignal::Buffer(piece.Samples - piece.History, piece.History + piece.Count),
                     m_Trace),
        piece.First - piece.History, piece.First > m_Shift ? piece.First - m_Shift : 0,
        end > m_Shift ? end - m_Shift : 0};
  }
  const std::uint64_t measured = m_Pieces[count - 1].End;
  const std::uint64_t begin = std::max(m_From, m_Pieces[0].Begin);
  const std::uint64_t end = std::min(m_To, measured);
  if (begin < end) {
    // More shares than threads, each thread taking the next share left, so
    // that a thread the machine holds up leaves its work to the others.
    const std::size_t threads = sigmetra::parallel::SharesFor(end - begin, MIN_SHARE);
    const std::size_t shares =
        threads == 1 ? 1 : sigmetra::parallel::SharesFor(end - begin, MIN_SHARE, SHARES_PER_THREAD * threads);
    if (m_Shares.size() < shares) {
      m_Room.resize(shares * ShareRuns);
      m_Shares.resize(shares);
    }
    const std::uint64_t span = (end - begin) / shares;
    for (std::size_t k = 0; k < shares; ++k) {
      m_Shares[k].Next = begin + k * span;
      m_Shares[k].End = k + 1 == shares ? end : begin + (k + 1) * span;
      m_Shares[k].Runs = m_Room.data() + k * ShareRuns;
      m_Shares[k].Count = 0;
    }
    if (shares > 1) {
      std::atomic<std::size_t> next{0};
      sigmetra::parallel::RunShares(threads, [&](std::size_t) {
        for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < shares;) {
          TShare& share = m_Shares[k];
          share.Next = Search(share.Next, share.End, share);
        }
      });
    } else {
      m_Shares[0].Next = Search(m_Shares[0].Next, m_Shares[0].End, m_Shares[0]);
    }
    for (std::size_t k = 0; k < shares && !m_Done; ++k) {
      TShare& share = m_Shares[k];
      for (;;) {
        for (std::size_t r = 0; r < share.Count && !m_Done; ++r) Join(share.Runs[r]);
        if (m_Done || share.Next >= share.End) break;
        // A share that filled its room goes on here, one room at a time.
        share.Count = 0;
        share.Next = Search(share.Next, share.End, share);
      }
    }
  }
  // The open run is complete once the value after it lies inside or past
  // the range.
  if (!m_Done && m_HasPending && (m_Pending.Last + 1 < measured || m_Pending.Last + 1 >= m_To)) {
    m_HasPending = false;
    Report(m_Pending);
  }
}

void TStreamedExcursions::Take(const TSamplePiece* pieces, std::size_t count) {
  const std::uint64_t next = ContinuedBy(m_Samples, pieces, count, m_History);
  for (std::size_t done = 0; done < count && !m_Done;) {
    const std::size_t batch = std::min(count - done, sigmetra::parallel::MaxShares);
    TakeBatch(pieces + done, batch);
    done += batch;
  }
  m_Samples = next;
}

void TStreamedExcursions::Finish() {
  if (!m_Done && m_HasPending) {
    m_HasPending = false;
    Report(m_Pending);
  }
}
