#pragma once
// The power spectrum of a trace's values over a range of samples, by
// Welch's average: segments of N samples (N a power of two from 256 to
// 65536) starting at first, first + N/2, first + N, ... for as long as a
// whole segment lies before last; each segment times the periodic Hann
// window w[n] = 0.5 - 0.5 cos(2 pi n / N), without detrending; P[k] the mean
// over the segments of |X[k]|^2, X the DFT of the windowed segment, for
// k = 0 ... N/2. `sigmetra spectrum` prints it, and a window may compute it
// on a worker thread and cancel it.

#include <atomic>
#include <cstdint>
#include <vector>

#include "analysis/TraceValues.h"

constexpr std::uint32_t SPECTRUM_MIN_SEGMENT = 256;
constexpr std::uint32_t SPECTRUM_MAX_SEGMENT = 65536;
constexpr std::uint32_t SPECTRUM_DEFAULT_SEGMENT = 4096;

// Whether n is a segment length the spectrum takes: a power of two from
// SPECTRUM_MIN_SEGMENT to SPECTRUM_MAX_SEGMENT.
constexpr bool IsSpectrumSegment(std::uint64_t n) {
  return n >= SPECTRUM_MIN_SEGMENT && n <= SPECTRUM_MAX_SEGMENT && (n & (n - 1)) == 0;
}

// The number of segments of length segment that the range first ... last - 1
// holds: 0 when it is shorter than one segment (or segment is below 2).
constexpr std::uint64_t SpectrumSegmentCount(std::uint64_t first, std::uint64_t last, std::uint32_t segment) {
  return segment >= 2 && last > first && last - first >= segment
             ? (last - first - segment) / (segment / 2) + 1
             : 0;
}

// The segments of one part of the spectrum's sum (even, and a function of
// the segment length alone, so that a range handed piece by piece is cut
// as one in memory is): each part reads about 2^17 samples.
constexpr std::uint64_t SpectrumPartSegments(std::uint32_t segment) {
  return segment >= 2 && (std::uint64_t{1} << 18) / segment > 8 ? (std::uint64_t{1} << 18) / segment : 8;
}

struct TSpectrum {
  std::uint32_t Segment = 0;   // N
  std::uint64_t Segments = 0;  // the segments averaged; 0: no spectrum
  bool Cancelled = false;      // the computation was cancelled: no spectrum
  std::vector<double> Power;   // P[k], k = 0 ... N/2 (empty without a spectrum)
};

// The spectrum of the values at first ... last - 1 of a trace (within its
// Length()) in segments of segment samples (IsSpectrumSegment; else
// std::invalid_argument). No spectrum (Segments 0) for a range shorter than
// a segment. The segments are shared among up to threads threads (0: one
// for each core this process may run on), each with its own scratch; the
// result does not depend on their number, to the last bit. When *cancel
// becomes true (it is looked at between segments), it returns soon after
// with Cancelled set. Allocates on the calling thread only (std::bad_alloc
// when memory runs out).
TSpectrum ComputeSpectrum(const TTraceValues& values, std::uint64_t first, std::uint64_t last,
                          std::uint32_t segment, unsigned threads = 0,
                          const std::atomic<bool>* cancel = nullptr);

// The level of power P[k] of a spectrum in segments of segment samples, in
// dB relative to a full-scale sine: 10 log10(P / (32768 N / 4)^2), so that a
// sine of amplitude 32768 on bin k reads 0 dB there; -infinity for 0.
double SpectrumLevel(double power, std::uint32_t segment);
