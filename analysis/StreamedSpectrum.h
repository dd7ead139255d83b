#pragma once
// The spectrum of a trace over a signal handed piece by piece, for a
// signal of any length held nowhere whole: the values each piece brings
// (from its samples and the few before it, as TStreamedTraceStatistics
// measures them) go into Welch's sum part by part as soon as a part's
// values are all there, the parts on the cores; only the values of the part
// that straddles a piece's end are kept for the next piece. Once the
// stream has ended, the range's end (the parts left, a segment left alone)
// is summed. The result is ComputeSpectrum's over the whole signal, to the
// last bit.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/SamplePiece.h"
#include "analysis/Spectrum.h"
#include "analysis/Trace.h"

namespace sigmetra::analysis {
class TWelchSum;
}

class TStreamedSpectrum {
 public:
  // The spectrum of the trace's values at from ... to - 1 (to is cut to the
  // values the signal has once it has ended) in segments of segment samples
  // (IsSpectrumSegment), on up to threads threads (0: one for each core).
  // std::invalid_argument for a selector without a row or a segment length
  // the spectrum does not take; std::bad_alloc when its room (a few MB for
  // each thread) cannot be had.
  TStreamedSpectrum(const TTrace& trace, std::uint64_t from, std::uint64_t to, std::uint32_t segment,
                    unsigned threads = 0);
  ~TStreamedSpectrum();
  TStreamedSpectrum(const TStreamedSpectrum&) = delete;
  TStreamedSpectrum& operator=(const TStreamedSpectrum&) = delete;

  // The samples before a piece that Take reads: every piece must bring
  // min(First, History()) of them.
  std::size_t History() const { return m_History; }
  // The samples at the signal's end that have no value (TTraceValues::Shift).
  std::uint16_t Shift() const { return m_Shift; }

  // Takes count consecutive pieces that continue the signal, summing every
  // part whose values are all there. Allocates nothing; std::logic_error
  // for a piece out of order or without its history, or after Spectrum.
  void Take(const TSamplePiece* pieces, std::size_t count);

  // The samples taken so far, and the values they have (Samples() less the
  // shift, at least 0).
  std::uint64_t Samples() const { return m_Samples; }
  std::uint64_t Length() const { return m_Samples > m_Shift ? m_Samples - m_Shift : 0; }

  // Once the stream has ended: the spectrum of the values of the range
  // among Length() (Segments 0 for a range shorter than a segment). Takes
  // no piece after it.
  TSpectrum Spectrum();

 private:
  void TakePiece(const TSamplePiece& piece);

  TTrace m_Trace;
  std::uint64_t m_From, m_To;
  std::uint32_t m_Segment;
  std::uint16_t m_Shift = 0;
  std::size_t m_History = 0;
  std::uint64_t m_Samples = 0;
  bool m_Ended = false;
  std::unique_ptr<sigmetra::analysis::TWelchSum> m_Sum;
  // The parts summed so far, and the values of the range from
  // m_CarryFirst (the first part not yet summed, or later) to the last one
  // the pieces brought.
  std::uint64_t m_NextPart = 0;
  std::uint64_t m_CarryFirst;
  std::vector<std::int32_t> m_Carry;
};
