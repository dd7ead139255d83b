#include "analysis/TraceStatistics.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/AnalysisKernels.h"
#include "parallel/Cores.h"

namespace {

// Products of a 64-bit sum and 10^12 need more than 64 bits.
__extension__ typedef unsigned __int128 UInt128;

// Ranges at least this long are shared among threads, each taking at least
// half of it: below, starting a thread costs more than it saves.
constexpr std::uint64_t PARALLEL_RANGE = std::uint64_t{1} << 22;
constexpr std::uint64_t SHARE_PER_THREAD = PARALLEL_RANGE / 2;

// scaled / 10^6 with six digits after the point, "0.000000" without a sign.
std::string FixedSixText(bool negative, UInt128 scaled) {
  const auto whole = static_cast<unsigned long long>(scaled / 1000000);
  std::string fraction = std::to_string(static_cast<unsigned>(scaled % 1000000));
  fraction.insert(0, 6 - fraction.size(), '0');
  return (negative && scaled != 0 ? "-" : "") + std::to_string(whole) + "." + fraction;
}

TTraceStatistics StatisticsOfRange(const TTraceStream& stream, std::uint64_t first, std::uint64_t last) {
  using namespace sigmetra::analysis;
  static_assert(TTraceStream::RUN <= SUMMARY_RUN, "one summary per run of values");
  TTraceStatistics statistics;
  std::int16_t scratch[TTraceStream::SCRATCH];
  for (std::uint64_t n = first; n < last;) {
    const auto run = static_cast<std::size_t>(std::min<std::uint64_t>(last - n, TTraceStream::RUN));
    const std::int16_t* values = stream.Values(n, run, scratch);
    const TRunSummary summary = SummariseRun(values, run);
    // A later run takes over an extreme only where it goes beyond it, so
    // the first occurrence stays.
    if (statistics.Count == 0 || summary.Min < statistics.Min) {
      statistics.Min = summary.Min;
      statistics.MinAt = n + FirstIndexOf(values, run, summary.Min);
    }
    if (statistics.Count == 0 || summary.Max > statistics.Max) {
      statistics.Max = summary.Max;
      statistics.MaxAt = n + FirstIndexOf(values, run, summary.Max);
    }
    statistics.Count += run;
    statistics.Sum += summary.Sum;
    statistics.SumOfSquares += summary.SumOfSquares;
    n += run;
  }
  return statistics;
}

TTraceStatistics DifferenceStatisticsOfRange(const TTraceValues& values, std::uint64_t first,
                                             std::uint64_t last) {
  const TTraceStream& minuend = values.Operand(0);
  const TTraceStream& subtrahend = values.Operand(1);
  TTraceStatistics statistics;
  std::int16_t scratchA[TTraceStream::SCRATCH];
  std::int16_t scratchB[TTraceStream::SCRATCH];
  for (std::uint64_t n = first; n < last;) {
    const auto run = static_cast<std::size_t>(std::min<std::uint64_t>(last - n, TTraceStream::RUN));
    const std::int16_t* a = minuend.Values(n, run, scratchA);
    const std::int16_t* b = subtrahend.Values(n, run, scratchB);
    for (std::size_t i = 0; i < run; ++i) {
      const std::int32_t v = std::int32_t{a[i]} - b[i];
      if (statistics.Count == 0 || v < statistics.Min) {
        statistics.Min = v;
        statistics.MinAt = n + i;
      }
      if (statistics.Count == 0 || v > statistics.Max) {
        statistics.Max = v;
        statistics.MaxAt = n + i;
      }
      ++statistics.Count;
      statistics.Sum += v;
      statistics.SumOfSquares += static_cast<std::uint64_t>(std::int64_t{v} * v);
    }
    n += run;
  }
  return statistics;
}

// Shares first ... last - 1 among threads, each share's statistics from
// ofRange (which allocates nothing, so it cannot fail), and joins them in
// order. A thread that cannot be had leaves its share to this thread: the
// result is the same.
template <typename OfRange>
TTraceStatistics SharedStatistics(std::uint64_t first, std::uint64_t last, unsigned threads,
                                  OfRange ofRange) noexcept {
  if (last <= first) return TTraceStatistics();
  const std::uint64_t count = last - first;
  const std::size_t shares = sigmetra::parallel::SharesFor(count, SHARE_PER_THREAD, threads);
  if (count < PARALLEL_RANGE || shares < 2) return ofRange(first, last);

  std::array<TTraceStatistics, sigmetra::parallel::MaxShares> parts;
  auto bounds = [&](std::size_t share) { return first + count * share / shares; };
  sigmetra::parallel::RunShares(
      shares, [&](std::size_t share) { parts[share] = ofRange(bounds(share), bounds(share + 1)); });
  TTraceStatistics statistics;
  for (std::size_t share = 0; share < shares; ++share) statistics.Append(parts[share]);
  return statistics;
}

}  // namespace

void TTraceStatistics::Append(const TTraceStatistics& later) {
  if (later.Count == 0) return;
  if (Count == 0) {
    *this = later;
    return;
  }
  if (later.Min < Min) {
    Min = later.Min;
    MinAt = later.MinAt;
  }
  if (later.Max > Max) {
    Max = later.Max;
    MaxAt = later.MaxAt;
  }
  Count += later.Count;
  Sum += later.Sum;
  SumOfSquares += later.SumOfSquares;
}

std::string TTraceStatistics::MeanText() const {
  if (Count == 0) return FixedSixText(false, 0);
  const bool negative = Sum < 0;
  const UInt128 magnitude = negative ? UInt128(0) - static_cast<UInt128>(Sum) : static_cast<UInt128>(Sum);
  const UInt128 numerator = magnitude * 1000000;
  UInt128 scaled = numerator / Count;
  if (2 * (numerator % Count) >= Count) ++scaled;  // halves away from zero
  return FixedSixText(negative, scaled);
}

std::string TTraceStatistics::RmsText() const {
  if (Count == 0) return FixedSixText(false, 0);
  // r is the nearest integer to 10^6 * sqrt(S / C), halves up, exactly
  // when (2r - 1)^2 C <= 4 * 10^12 S < (2r + 1)^2 C. Starting from the
  // floating-point root, r moves at most a step or two.
  const UInt128 target = static_cast<UInt128>(SumOfSquares) * 4000000000000ull;
  auto bound = [this](UInt128 r, bool above) {
    const UInt128 odd = above ? 2 * r + 1 : 2 * r - 1;
    return odd * odd * Count;
  };
  UInt128 r = static_cast<UInt128>(
      std::llround(std::sqrt(static_cast<double>(SumOfSquares) / static_cast<double>(Count)) * 1e6));
  while (bound(r, true) <= target) ++r;
  while (r > 0 && bound(r, false) > target) --r;
  return FixedSixText(false, r);
}

TTraceStatistics ComputeTraceStatistics(const TTraceValues& values, std::uint64_t first, std::uint64_t last,
                                        unsigned threads) noexcept {
  return SharedStatistics(first, last, threads, [&](std::uint64_t a, std::uint64_t b) {
    return values.Trace().IsDifference() ? DifferenceStatisticsOfRange(values, a, b)
                                         : StatisticsOfRange(values.Operand(0), a, b);
  });
}
