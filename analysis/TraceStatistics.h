#pragma once
// Exact statistics of the values of a trace over a range of samples: the
// count, the extremes with the sample number of their first occurrence, the
// peak-to-peak, and the sum and the sum of squares in 64-bit integers, from
// which the mean and the RMS are printed, correctly rounded to six digits
// after the point. The window's statistics and `sigmetra stats` both come
// from here, so they agree to the last digit.

#include <cstdint>
#include <string>

#include "analysis/TraceValues.h"

struct TTraceStatistics {
  std::uint64_t Count = 0;  // 0: no samples, nothing else is meaningful
  std::int32_t Min = 0;     // a sample, or a difference of two
  std::uint64_t MinAt = 0;  // sample number of the first occurrence of Min
  std::int32_t Max = 0;
  std::uint64_t MaxAt = 0;
  std::int64_t Sum = 0;
  std::uint64_t SumOfSquares = 0;

  std::int32_t PeakToPeak() const { return Max - Min; }
  // Takes in the statistics of the range that follows this one.
  void Append(const TTraceStatistics& later);

  // The mean Sum / Count and the RMS sqrt(SumOfSquares / Count), rounded to
  // the nearest multiple of 10^-6 (halves away from zero), with six digits
  // after the point and no sign on a zero ("0.000000"); "0.000000" for no
  // samples.
  std::string MeanText() const;
  std::string RmsText() const;

  friend bool operator==(const TTraceStatistics& a, const TTraceStatistics& b) {
    return a.Count == b.Count && a.Min == b.Min && a.MinAt == b.MinAt && a.Max == b.Max &&
           a.MaxAt == b.MaxAt && a.Sum == b.Sum && a.SumOfSquares == b.SumOfSquares;
  }
};

// The longest range whose sums are certain to fit their 64 bits.
constexpr std::uint64_t TRACE_STATISTICS_MAX_COUNT = std::uint64_t{1} << 33;

// The statistics of the values at first ... last - 1 of a trace (within
// its Length(), at most TRACE_STATISTICS_MAX_COUNT of them), for filter and
// difference traces alike. Ranges of a few million values or more are
// shared among up to `threads` threads (0: one for each core this process
// may run on; at most sigmetra::parallel::MaxShares); the result does not
// depend on it. It allocates nothing that it needs: threads that cannot be
// started leave their shares to the calling thread, so it never fails.
TTraceStatistics ComputeTraceStatistics(const TTraceValues& values, std::uint64_t first, std::uint64_t last,
                                        unsigned threads = 0) noexcept;
