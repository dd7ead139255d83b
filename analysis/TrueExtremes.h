#pragma once
// The true range of the samples behind each column of a view, and an
// overview of the whole signal, from the exact summaries.
//
// A trace's columns (TTraceColumns) are the measurement's carried and
// trimmed extremes, not the range of each column's own samples. These are
// that range: the smallest and largest value of the column's samples
// through the trace's filter exactly as a measurement from the signal's
// start takes them (the filter empty at the first sample, a file replayed
// cyclically past its end with the filter's history running on, the demo
// sine without end), or of the column's differences as CMeasureDifference
// takes them. Whole blocks come from the summaries (TExactSummaries), only
// the few samples at a column's ends that no block covers are measured, so
// a column of any resolution costs a few dozen steps; without summaries
// the same results are measured from the samples.

#include <cstddef>
#include <cstdint>

#include "analysis/ExactSummaries.h"
#include "analysis/Trace.h"
#include "analysis/TraceSignal.h"

// A range of values, Min <= Max.
struct TTrueRange {
  std::int32_t Min = 0;
  std::int32_t Max = 0;
  friend bool operator==(const TTrueRange& a, const TTrueRange& b) {
    return a.Min == b.Min && a.Max == b.Max;
  }
};

// For the view whose first column starts at sample `first` at `resolution`
// samples per column (1 ... MAX_RESOLUTION), the true range of each of
// `columns` columns of the trace into out[0 .. columns): column c holds
// the samples first + (c + d) * resolution ... first + (c + d + 1) *
// resolution - 1, d the filter's delay for a delay-corrected filter trace
// (which drops its first d columns, as the window does) and 0 otherwise.
// A buffer without samples measures zeros, as the buffer source gives.
// std::invalid_argument for a resolution of 0 or a selector without a row.
void TrueColumnExtremes(const TTraceSignal& signal, const TExactSummaries& summaries, const TTrace& trace,
                        std::uint64_t first, std::uint16_t resolution, std::size_t columns, TTrueRange* out);

// The true range of the trace's `count` samples from sample `first` on, as
// TrueColumnExtremes measures a column; count >= 1.
TTrueRange TrueRangeOf(const TTraceSignal& signal, const TExactSummaries& summaries, const TTrace& trace,
                       std::uint64_t first, std::uint64_t count);

// One column of the overview: the samples First ... End - 1 and their
// smallest and largest value (0, 0 for a column without samples).
struct TOverviewColumn {
  std::uint64_t First = 0;
  std::uint64_t End = 0;
  std::int16_t Min = 0;
  std::int16_t Max = 0;
};

// The length the overview gives the endless demo sine: the demo view's
// extent.
constexpr std::uint64_t DEMO_OVERVIEW_LENGTH = std::uint64_t{1} << 32;

// The whole signal (its N samples, DEMO_OVERVIEW_LENGTH for the demo sine)
// in `width` columns into out[0 .. width), unfiltered: column c holds the
// samples floor(c * N / width) ... floor((c + 1) * N / width) - 1, so every
// sample lies in exactly one column, and a column holds none only where
// width exceeds N. std::invalid_argument for a width of 2^32 or more.
void OverviewColumns(const TTraceSignal& signal, const TExactSummaries& summaries, std::size_t width,
                     TOverviewColumn* out);
