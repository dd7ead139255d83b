#include "analysis/StreamedSpectrum.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "analysis/TraceValues.h"
#include "analysis/WelchSum_p.h"

TStreamedSpectrum::TStreamedSpectrum(const TTrace& trace, std::uint64_t from, std::uint64_t to,
                                     std::uint32_t segment, unsigned threads)
    : m_Trace(trace), m_From(from), m_To(std::max(from, to)), m_Segment(segment), m_CarryFirst(from) {
  if (!IsSpectrumSegment(segment))
    throw std::invalid_argument("no spectrum has segments of " + std::to_string(segment) + " samples");
  const TPieceReach reach = PieceReachOf(trace);
  m_Shift = reach.Shift;
  m_History = reach.History;
  m_Sum = std::make_unique<sigmetra::analysis::TWelchSum>(segment, from, threads, nullptr);
  // The values of a part not yet summed are fewer than the part reads.
  m_Carry.reserve(static_cast<std::size_t>(m_Sum->PartEnd(0) - from));
}

TStreamedSpectrum::~TStreamedSpectrum() = default;

void TStreamedSpectrum::Take(const TSamplePiece* pieces, std::size_t count) {
  if (m_Ended) throw std::logic_error("a piece of the signal after its spectrum");
  ContinuedBy(m_Samples, pieces, count, m_History);  // checks them all before taking any
  for (std::size_t i = 0; i < count; ++i) TakePiece(pieces[i]);
}

void TStreamedSpectrum::TakePiece(const TSamplePiece& piece) {
  const std::uint64_t end = piece.First + piece.Count;
  m_Samples = end;
  // The piece brings the values at First - d ... First + Count - d - 1 (d
  // the shift): those whose last sample it brings; they continue the values
  // known.
  const std::uint64_t first = std::max(m_From, piece.First > m_Shift ? piece.First - m_Shift : 0);
  const std::uint64_t last = std::min(m_To, end > m_Shift ? end - m_Shift : 0);
  if (first >= last) return;
  // The values of a buffer that starts History samples early are exact from
  // its History - d'th on; one that starts at sample 0 is the signal's start.
  const std::uint64_t base = piece.First - piece.History;
  const TTraceValues values(TTraceSignal::Buffer(piece.Samples - piece.History, piece.History + piece.Count),
                            m_Trace);
  // The values a part reads: those before first kept from the pieces
  // before, the rest from this one. The reader holds one reference, which
  // std::function keeps without allocating.
  struct TPieceValues {
    const TTraceValues& Values;
    std::uint64_t Base, First;
    const std::int32_t* Carry;
    std::uint64_t CarryFirst;
  } const known{values, base, first, m_Carry.data(), m_CarryFirst};
  const sigmetra::analysis::TSpectrumValueReader read = [&known](std::uint64_t from, std::size_t count,
                                                                 std::int32_t* out) {
    if (from < known.First) {
      const auto kept = static_cast<std::size_t>(std::min<std::uint64_t>(count, known.First - from));
      std::memcpy(out, known.Carry + (from - known.CarryFirst), kept * sizeof *out);
      from += kept;
      count -= kept;
      out += kept;
    }
    if (count > 0) known.Values.Read(from - known.Base, count, out);
  };
  const std::uint64_t segments = SpectrumSegmentCount(m_From, last, m_Segment);
  const std::uint64_t whole = segments / m_Sum->PartSegments();
  if (whole > m_NextPart) {
    m_Sum->AddParts(read, m_NextPart, whole, segments);
    m_NextPart = whole;
  }
  // Keeps the values from the next part's start on.
  const std::uint64_t keep = std::max(m_CarryFirst, m_Sum->PartStart(m_NextPart));
  if (keep >= last) {
    m_Carry.clear();
    m_CarryFirst = last;
    return;
  }
  if (keep >= first) {
    m_Carry.resize(static_cast<std::size_t>(last - keep));
    values.Read(keep - base, m_Carry.size(), m_Carry.data());
  } else {
    m_Carry.erase(m_Carry.begin(), m_Carry.begin() + static_cast<std::ptrdiff_t>(keep - m_CarryFirst));
    const std::size_t kept = m_Carry.size();
    m_Carry.resize(static_cast<std::size_t>(last - keep));
    values.Read(first - base, m_Carry.size() - kept, m_Carry.data() + kept);
  }
  m_CarryFirst = keep;
}

TSpectrum TStreamedSpectrum::Spectrum() {
  m_Ended = true;
  const std::uint64_t segments = SpectrumSegmentCount(m_From, std::min(m_To, Length()), m_Segment);
  if (segments == 0) {
    TSpectrum none;
    none.Segment = m_Segment;
    return none;
  }
  const sigmetra::analysis::TSpectrumValueReader read = [&](std::uint64_t from, std::size_t count,
                                                            std::int32_t* out) {
    std::memcpy(out, m_Carry.data() + (from - m_CarryFirst), count * sizeof *out);
  };
  m_Sum->AddParts(read, m_NextPart, m_Sum->PartsOf(segments), segments);
  m_NextPart = m_Sum->PartsOf(segments);
  return m_Sum->Spectrum(segments);
}
