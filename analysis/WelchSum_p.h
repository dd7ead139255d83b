#pragma once
// Private to the spectrum: Welch's sum over the segments of a range, cut
// into parts that depend on N alone, for the spectrum of a trace in memory
// (ComputeSpectrum) and of one handed piece by piece (TStreamedSpectrum).
// Part p holds the segments p P ... p P + P - 1 (P = SpectrumPartSegments),
// the last part of a range the rest; each part's sum is made in segment
// order from 0, and the parts' sums are added in part order, so that the
// sum has the same bits however the range comes and however many threads
// make it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/Spectrum.h"

namespace sigmetra::analysis {

class TSpectrumSplitTransform;

// Writes the trace's values at first ... first + count - 1 to out; called
// on several threads at once.
using TSpectrumValueReader = std::function<void(std::uint64_t first, std::size_t count, std::int32_t* out)>;

class TWelchSum {
 public:
  // The sum over segments of n samples of a range that starts at sample
  // first, on up to threads threads (0: one for each core), of at most
  // parts parts (the room is made for no more). Allocates all its room
  // here (std::bad_alloc when memory runs out).
  TWelchSum(std::uint32_t n, std::uint64_t first, unsigned threads, const std::atomic<bool>* cancel,
            std::uint64_t parts = UINT64_MAX);
  ~TWelchSum();

  std::uint64_t PartSegments() const { return m_PartSegments; }
  // The parts that segments segments make, the last one perhaps short.
  std::uint64_t PartsOf(std::uint64_t segments) const {
    return (segments + m_PartSegments - 1) / m_PartSegments;
  }
  // The sample after the last that part's segments read.
  std::uint64_t PartEnd(std::uint64_t part) const {
    return m_First + ((part + 1) * m_PartSegments + 1) * (m_N / 2);
  }
  // The first sample of part's first segment.
  std::uint64_t PartStart(std::uint64_t part) const { return m_First + part * m_PartSegments * (m_N / 2); }

  // Adds the parts firstPart ... lastPart - 1 of a range of segments
  // segments, whose values read gives, in part order after those added
  // before; the parts share the cores. Allocates nothing; false when
  // cancelled (the sum is then of no use).
  bool AddParts(const TSpectrumValueReader& read, std::uint64_t firstPart, std::uint64_t lastPart,
                std::uint64_t segments) noexcept;

  // The spectrum of the segments segments that the parts added hold.
  TSpectrum Spectrum(std::uint64_t segments) const;

 private:
  struct TScratch;
  bool AddSegments(const TSpectrumValueReader& read, std::uint64_t from, std::uint64_t to, double* sums,
                   TScratch& scratch) const noexcept;

  std::uint32_t m_N;
  std::uint64_t m_First;
  std::uint64_t m_PartSegments;
  const std::atomic<bool>* m_Cancel;
  std::size_t m_Shares;
  std::size_t m_BatchParts;
  std::vector<double> m_Window;
  std::unique_ptr<TSpectrumSplitTransform> m_Transform;
  std::vector<TScratch> m_Scratch;
  std::vector<double> m_PartSums;  // m_BatchParts parts' sums at a time
  std::vector<double> m_Total;     // N/2 + 1
};

}  // namespace sigmetra::analysis
