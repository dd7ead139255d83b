// The true column extremes and the overview against the same ranges
// measured sample by sample, as the window's readout measures them: a
// CMeasureSignal (or CMeasureDifference) positioned at each sample of the
// column and taking that one sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "analysis/TrueExtremes.h"
#include "engine/MeasureDifference.h"
#include "tests/support/EveryTrace.h"
#include "tests/support/RandomSamples.h"

namespace {

// The value at view sample s of a trace measured from the signal's start,
// one sample at a time.
class TSampleBySample {
 public:
  // The reference is tied to one signal and one trace; Range may be called on it many times, in
  // whatever order of positions.
  TSampleBySample(const TTraceSignal& signal, const TTrace& trace) : m_Signal(signal), m_Trace(trace) {}

  // Sets up the measurer that matches the trace, seeks once to first and folds count single-sample
  // readings into one range. Source, data and filter or difference are set anew before each Seek,
  // so no result depends on the range asked for before.
  TTrueRange Range(std::uint64_t first, std::uint64_t count) {
    // The seeds are inverted so that the first reading replaces both. A count of 0 would return
    // them as they are, so callers pass a resolution of at least 1.
    std::int32_t min = std::numeric_limits<std::int32_t>::max();
    std::int32_t max = std::numeric_limits<std::int32_t>::min();
    if (m_Trace.IsDifference()) {
      m_Difference.SetBehavior(m_Signal.Demo ? SOURCE_DEMO : SOURCE_BUFFER);
      // The demo source has no buffer to hand over; only a buffer signal sets data and length, and
      // the length must fit in 32 signed bits.
      if (!m_Signal.Demo)
        m_Difference.SetSignalData(static_cast<std::int32_t>(m_Signal.Length), m_Signal.Data);
      m_Difference.SetDifference(m_Trace.Difference);
      m_Difference.Seek(first);
      for (std::uint64_t i = 0; i < count; ++i) {
        T_DIFFERENCE_FOR_DISPLAY value;
        // Resetting before each reading makes Min and Max those of one sample. Measure(1) also
        // moves the position on, which is why a single Seek before the loop is enough.
        m_Difference.ResetMeasure();
        m_Difference.Measure(1);
        m_Difference.GetDisplayData(&value);
        min = std::min(min, value.Min);
        max = std::max(max, value.Max);
      }
      return TTrueRange{min, max};
    }
    m_Measure.SetBehavior(m_Signal.Demo ? SOURCE_DEMO : SOURCE_BUFFER);
    if (!m_Signal.Demo) m_Measure.SetSignalData(static_cast<std::int32_t>(m_Signal.Length), m_Signal.Data);
    m_Measure.SetFilter(m_Trace.Filter);
    // Both signals repeat: a sample past 32 bits is brought back by whole
    // periods, far past the filter's start.
    const std::uint64_t period =
        m_Signal.Demo ? DEMO_WAVE_LENGTH : std::max<std::uint64_t>(m_Signal.Length, 1);
    // Lower bound of the folded position: a start past 32 bits lands between FAR and FAR + period
    // - 1, which fits the 32-bit Seek for periods up to 2^31.
    constexpr std::uint64_t FAR = std::uint64_t{1} << 31;
    // Takes off the largest whole number of periods that keeps first at or above FAR, so the phase
    // is unchanged. In the demo view starting at 2^32 - 30 with r=7, an undelayed column 5 starts
    // at 2^32 + 5 and is folded; column 0 fits in 32 bits and is left alone.
    if (first > UINT32_MAX) first -= (first - FAR) / period * period;
    m_Measure.Seek(static_cast<std::uint32_t>(first));
    for (std::uint64_t i = 0; i < count; ++i) {
      T_DATASET_FOR_DISPLAY value;
      m_Measure.ResetMeasure();
      m_Measure.Measure(1);
      m_Measure.GetDisplayData(&value);
      // The type is named because std::min needs both arguments alike; the display value is
      // widened to 32 bits before it is compared.
      min = std::min<std::int32_t>(min, value.Min);
      max = std::max<std::int32_t>(max, value.Max);
    }
    return TTrueRange{min, max};
  }

 private:
  TTraceSignal m_Signal;
  TTrace m_Trace;
  CMeasureSignal m_Measure;
  CMeasureDifference m_Difference;
};

// One view: columns adjacent columns of resolution samples each, the first starting at view sample
// first. Positions may lie past the signal's end, where the signal repeats.
struct TViewRow {
  const char* name;
  std::uint64_t first;
  std::uint16_t resolution;
  std::size_t columns;
};

// Views of a buffer of `length` samples: the start, the middle, the end
// and the wrap, at resolutions from 1 to the largest.
std::vector<TViewRow> ViewsOf(std::uint64_t length) {
  // The subtractions are unsigned, so length must be at least 40000. With 300007 samples, "end
  // r=3" takes 60 samples from 299977, half of them past the end, and the first column of "wrap
  // r=65535" runs from 260007 to 325541, 25535 samples into the next pass.
  return {
      {"start r=1", 0, 1, 40},
      {"start r=7", 0, 7, 12},
      {"start r=64", 0, 64, 5},
      {"start r=1000", 0, 1000, 4},
      {"middle r=4095", length / 2 - 3, 4095, 3},
      {"middle r=4097", length / 3 + 1, 4097, 3},
      {"middle r=65535", 65535, 65535, 2},
      {"end r=3", length - 30, 3, 20},
      {"end r=333", length - 1000, 333, 8},
      {"wrap r=65535", length - 40000, 65535, 3},
      {"second pass r=12345", 3 * length + 17, 12345, 3},
  };
}

// Checks every trace over every view, with whatever summaries the caller passes, even none or
// those of another buffer. A failed ASSERT leaves this function only, so the remaining views are
// skipped while the calling test goes on.
void ExpectSampleBySample(const TTraceSignal& signal, const TExactSummaries& summaries,
                          const std::vector<TViewRow>& views) {
  for (const TTrace& trace : EVERY_TRACE) {
    TSampleBySample reference(signal, trace);
    // A corrected filter delay is counted in columns, not samples: column c must equal the
    // uncorrected column c + dropped. With a delay of 5 and r=64, column 0 would be compared with
    // samples 320 to 383 after the view's start. Differences and uncorrected traces drop nothing.
    const std::uint64_t dropped = !trace.IsDifference() && trace.CorrectDelay ? FilterDelay(trace.Filter) : 0;
    for (const TViewRow& view : views) {
      SCOPED_TRACE(TraceName(trace) + " " + view.name);
      std::vector<TTrueRange> columns(view.columns);
      TrueColumnExtremes(signal, summaries, trace, view.first, view.resolution, view.columns, columns.data());
      for (std::size_t c = 0; c < view.columns; ++c) {
        const TTrueRange expected =
            reference.Range(view.first + (c + dropped) * view.resolution, view.resolution);
        ASSERT_EQ(columns[c].Min, expected.Min) << "column " << c;
        ASSERT_EQ(columns[c].Max, expected.Max) << "column " << c;
      }
    }
  }
}

TEST(TrueColumnExtremes, LongBufferFromItsSummariesAsSampleBySample) {
  // The length is a multiple of neither 64 nor 4096 (the remainders are 39 and 999), so the signal
  // ends inside a block of either size.
  const std::vector<std::int16_t> samples = RandomSamples(300007, 11);
  const TTraceSignal signal = TTraceSignal::Buffer(samples.data(), samples.size());
  TExactSummaries summaries;
  ASSERT_TRUE(summaries.Build(signal, true, true));
  // Both kinds must be present here: results are the same without summaries, so the comparison
  // alone would not show that they were missing.
  ASSERT_NE(summaries.Filters(), nullptr);
  ASSERT_NE(summaries.Differences(), nullptr);
  ExpectSampleBySample(signal, summaries, ViewsOf(samples.size()));
}

TEST(TrueColumnExtremes, OneTracesSummariesAsSampleBySample) {
  const std::vector<std::int16_t> samples = RandomSamples(300007, 13);
  const TTraceSignal signal = TTraceSignal::Buffer(samples.data(), samples.size());
  for (const TTrace& trace : EVERY_TRACE) {
    SCOPED_TRACE(TraceName(trace));
    // A new object for each trace, so that nothing built for an earlier trace can serve this one.
    TExactSummaries summaries;
    ASSERT_TRUE(summaries.Build(signal, trace));
    TSampleBySample reference(signal, trace);
    const std::uint64_t dropped = !trace.IsDifference() && trace.CorrectDelay ? FilterDelay(trace.Filter) : 0;
    for (const TViewRow& view : ViewsOf(samples.size())) {
      SCOPED_TRACE(view.name);
      std::vector<TTrueRange> columns(view.columns);
      TrueColumnExtremes(signal, summaries, trace, view.first, view.resolution, view.columns, columns.data());
      for (std::size_t c = 0; c < view.columns; ++c) {
        // This ASSERT stands in the test body itself, so the first differing column ends the test
        // for all remaining traces.
        ASSERT_EQ(columns[c], reference.Range(view.first + (c + dropped) * view.resolution, view.resolution))
            << "column " << c;
      }
    }
  }
}

TEST(TrueColumnExtremes, WithoutSummariesTheSame) {
  const std::vector<std::int16_t> samples = RandomSamples(100003, 12);
  const TTraceSignal signal = TTraceSignal::Buffer(samples.data(), samples.size());
  ExpectSampleBySample(signal, TExactSummaries(), ViewsOf(samples.size()));
}

// A smooth signal whose extremes lie inside blocks and at their edges, so
// that a block taken twice or missed at a column's end changes a result.
TEST(TrueColumnExtremes, SmoothSignalAcrossBlockEdges) {
  std::vector<std::int16_t> samples(70000);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Values stay between -14000 and 23686, within 16 bits. Every 64th sample is raised by 9000:
    // sample 63 is 2317, sample 64 is 11576 and sample 65 is 2835. The arithmetic is unsigned and
    // wraps below zero; the cast to 16 bits brings the negative value back.
    samples[i] = static_cast<std::int16_t>((i * 37) % 4099 * 7 - 14000 + (i % 64 == 0 ? 9000 : 0));
  }
  const TTraceSignal signal = TTraceSignal::Buffer(samples.data(), samples.size());
  TExactSummaries summaries;
  ASSERT_TRUE(summaries.Build(signal, true, true));
  // With r=64 from 63, a column takes the last sample of one block and all but the last of the
  // next. With r=8193 from 4097, the first column misses one sample of its first block, holds 8192
  // to 12287 whole and ends two samples into the block after.
  ExpectSampleBySample(signal, summaries,
                       {{"block edges r=64", 63, 64, 30},
                        {"coarse edges r=4096", 4095, 4096, 10},
                        {"coarse edges r=8193", 4097, 8193, 6},
                        {"wrap r=65535", 60000, 65535, 2}});
}

// Buffers shorter than a filter's reach or than a block: the filter's
// history wraps several times round them.
TEST(TrueColumnExtremes, ShortBuffersWrapTheirHistory) {
  for (const std::size_t length : {1, 2, 5, 11, 63, 64, 100, 300, 2000}) {
    SCOPED_TRACE("length " + std::to_string(length));
    const std::vector<std::int16_t> samples = RandomSamples(length, static_cast<std::uint32_t>(length));
    const TTraceSignal signal = TTraceSignal::Buffer(samples.data(), samples.size());
    TExactSummaries summaries;
    ASSERT_TRUE(summaries.Build(signal, true, true));
    // The views are written out because ViewsOf would subtract up to 40000 from these short
    // lengths. At length 1, r=65535 reads the same sample 65535 times.
    ExpectSampleBySample(
        signal, summaries,
        {{"r=1", 0, 1, 30}, {"r=3", 1, 3, 10}, {"r=700", 5, 700, 3}, {"r=65535", 0, 65535, 2}});
  }
}

TEST(TrueColumnExtremes, DemoSine) {
  const TTraceSignal demo = TTraceSignal::DemoSine();
  // The last view takes 70 samples from 30 before 2^32, so an undelayed trace has 40 of them
  // beyond 32 bits.
  ExpectSampleBySample(demo, TExactSummaries(),
                       {{"start r=1", 0, 1, 45},
                        {"start r=5", 0, 5, 12},
                        {"r=19", 3, 19, 6},
                        {"r=65535", 65535, 65535, 2},
                        {"past 32 bits r=7", (std::uint64_t{1} << 32) - 30, 7, 10}});
}

TEST(TrueColumnExtremes, NoSamplesAreZeros) {
  const TTraceSignal empty = TTraceSignal::Buffer(nullptr, 0);
  // Filled with 5 and 7 beforehand, so the zeros expected below must have been written by the
  // call.
  std::vector<TTrueRange> columns(3, TTrueRange{5, 7});
  TrueColumnExtremes(empty, TExactSummaries(), TTrace::Filtered(FILTER_TYPE_B), 0, 100, 3, columns.data());
  for (const TTrueRange& column : columns) EXPECT_EQ(column, (TTrueRange{0, 0}));
}

TEST(TrueColumnExtremes, RefusesResolutionZero) {
  const TTraceSignal demo = TTraceSignal::DemoSine();
  TTrueRange column;
  // Resolution 0 is an error even for one column of a valid signal, unlike an empty signal, which
  // gives zeros.
  EXPECT_THROW(TrueColumnExtremes(demo, TExactSummaries(), TTrace::Filtered(FILTER_NONE), 0, 0, 1, &column),
               std::invalid_argument);
}

// Summaries of another buffer are not used: the results stay those of the
// samples.
TEST(TrueColumnExtremes, SummariesOfAnotherBufferAreIgnored) {
  const std::vector<std::int16_t> samples = RandomSamples(50000, 3);
  // The same length as samples, so the length cannot tell the two buffers apart. All zeros, so a
  // range taken from these summaries would differ plainly from the random samples' range.
  const std::vector<std::int16_t> other(50000, 0);
  TExactSummaries summaries;
  ASSERT_TRUE(summaries.Build(TTraceSignal::Buffer(other.data(), other.size()), true, true));
  ExpectSampleBySample(TTraceSignal::Buffer(samples.data(), samples.size()), summaries,
                       {{"r=65535", 100, 65535, 1}});
}

// Summaries built by the caller and lent, as the window builds them.
TEST(TrueColumnExtremes, LentSummaries) {
  const std::vector<std::int16_t> samples = RandomSamples(280000, 5);
  const auto size = static_cast<std::int32_t>(samples.size());
  std::vector<std::int16_t> storage(CSignalSummary::StorageLength(size));
  CSignalSummary filters(samples.data(), size, storage.data());
  // The filter summary is built in steps; BuildNext is repeated until it returns true, and the
  // work is all in the condition.
  while (!filters.BuildNext(1u << 20)) {
  }
  std::vector<std::int32_t> differenceStorage(CDifferenceSummary::StorageLength(size));
  CDifferenceSummary differences(samples.data(), size, differenceStorage.data());
  // Building and marking are separate calls for differences. The blocks are filled first, since
  // MarkBuilt declares them ready to use.
  differences.BuildBlocks(0, differences.BlockCount());
  differences.MarkBuilt(differences.BlockCount());
  const TTraceSignal signal = TTraceSignal::Buffer(samples.data(), samples.size());
  TExactSummaries summaries;
  ASSERT_TRUE(summaries.Lend(signal, &filters, &differences));
  // The same addresses come back, so lending makes no copy: the summaries and their storage stay
  // with the caller and must outlive the object they are lent to.
  EXPECT_EQ(summaries.Filters(), &filters);
  EXPECT_EQ(summaries.Differences(), &differences);
  // The second view reaches the end of the 280000 samples exactly after four columns; for
  // undelayed traces the last two are read from the start again.
  ExpectSampleBySample(signal, summaries, {{"r=65535", 7, 65535, 4}, {"r=5000", 260000, 5000, 6}});
}

TEST(TrueExtremesSummaries, CancelHoldsNothing) {
  const std::vector<std::int16_t> samples = RandomSamples(100000, 1);
  // Set before either build begins, so both forms of Build must notice it, return false and leave
  // no partial summaries or memory behind.
  const std::atomic<bool> cancel{true};
  TExactSummaries summaries;
  const TTraceSignal signal = TTraceSignal::Buffer(samples.data(), samples.size());
  EXPECT_FALSE(summaries.Build(signal, true, true, &cancel));
  EXPECT_EQ(summaries.Filters(), nullptr);
  EXPECT_EQ(summaries.Differences(), nullptr);
  EXPECT_FALSE(summaries.Covers(signal));
  EXPECT_FALSE(summaries.Build(signal, TTrace::Filtered(FILTER_TYPE_A), &cancel));
  EXPECT_FALSE(summaries.FilterLevels(FILTER_TYPE_A).Present());
  EXPECT_EQ(summaries.MemoryBytes(), 0u);
}

// Every sample in exactly one column, each column's range that of a plain
// scan.
TEST(OverviewColumns, PlainScanOfEveryColumn) {
  struct Row {
    std::size_t length;
    std::size_t width;
  };
  // The rows include fewer samples than columns (5 in 9), which gives empty columns, lengths that
  // do not divide evenly, and a single column over the whole signal.
  const Row rows[] = {{1, 1}, {5, 3}, {5, 9}, {4096, 7}, {300001, 1}, {300001, 1920}, {1000003, 333}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.length) + " samples in " + std::to_string(row.width));
    const std::vector<std::int16_t> samples =
        RandomSamples(row.length, static_cast<std::uint32_t>(row.width));
    const TTraceSignal signal = TTraceSignal::Buffer(samples.data(), samples.size());
    TExactSummaries summaries;
    ASSERT_TRUE(summaries.Build(signal, true, false));
    std::vector<TOverviewColumn> columns(row.width);
    OverviewColumns(signal, summaries, row.width, columns.data());
    std::uint64_t next = 0;
    for (std::size_t c = 0; c < row.width; ++c) {
      const TOverviewColumn& column = columns[c];
      ASSERT_EQ(column.First, next) << "column " << c;
      // Ends are rounded down: 5 samples in 3 columns end at 1, 3 and 5, so the columns hold 1, 2
      // and 2 samples. In 9 columns the ends are 0, 1, 1, 2, 2, 3, 3, 4 and 5, and four columns
      // are empty.
      ASSERT_EQ(column.End, (c + 1) * row.length / row.width) << "column " << c;
      next = column.End;
      // An empty column reports zeros. It must be skipped before the scan below, since min_element
      // over an empty range returns its end, which cannot be dereferenced.
      if (column.End == column.First) {
        EXPECT_EQ(column.Min, 0);
        EXPECT_EQ(column.Max, 0);
        continue;
      }
      const auto begin = samples.begin() + static_cast<std::ptrdiff_t>(column.First);
      const auto end = samples.begin() + static_cast<std::ptrdiff_t>(column.End);
      ASSERT_EQ(column.Min, *std::min_element(begin, end)) << "column " << c;
      ASSERT_EQ(column.Max, *std::max_element(begin, end)) << "column " << c;
    }
    // Each column began where the one before it ended, so reaching the length here proves that no
    // sample was missed or counted twice.
    EXPECT_EQ(next, row.length);
  }
}

TEST(OverviewColumns, DemoSineOverItsViewExtent) {
  std::vector<TOverviewColumn> columns(4);
  OverviewColumns(TTraceSignal::DemoSine(), TExactSummaries(), columns.size(), columns.data());
  EXPECT_EQ(columns[3].End, DEMO_OVERVIEW_LENGTH);
  // Each quarter of the extent must reach both peaks of the sine, -1000 and 1000, though no
  // summaries are given.
  for (const TOverviewColumn& column : columns) {
    EXPECT_EQ(column.Min, -1000);
    EXPECT_EQ(column.Max, 1000);
  }
}

}  // namespace
