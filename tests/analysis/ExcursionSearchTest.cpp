// The search for an excursion against a plain scan of every value, with and
// without the exact summaries: forward and backward from many places, over
// ranges, for filter traces with and without delay correction, the
// differences and the demo sine.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/ExcursionSearch.h"
#include "tests/support/EveryTrace.h"
#include "tests/support/ExcursionReference.h"
#include "tests/support/RandomSamples.h"

namespace {

using excursion_reference::AllValues;

// Gives the text for a failed comparison, telling a cancelled search from one that found nothing.
std::string Describe(const TExcursion& e) {
  if (!e.Found) return e.Cancelled ? "cancelled" : "none";
  return std::to_string(e.First) + ".." + std::to_string(e.Last) + " at " + std::to_string(e.At) +
         " extreme " + std::to_string(e.Extreme);
}

// A quiet signal (small noise about 0) with long excursions: plateaus far
// above and below, some crossing block and coarse edges, a spike at the
// very start and the very end, and one plateau as long as many coarse units.
std::vector<std::int16_t> Excursions(std::size_t length, std::uint32_t seed) {
  // The length and seed fix the signal entirely, which lets STARTS name positions on the edges of
  // the plateaus below.
  std::vector<std::int16_t> samples = RandomSamples(length, seed);
  for (std::int16_t& s : samples) s = static_cast<std::int16_t>(s / 256);  // -128 ... 127
  // The level is added to the noise, not put in its place, so values inside a plateau still vary
  // and its extreme lies at one particular sample or few. The end is clipped to the length, and a
  // plateau that starts past the end adds nothing: of 10000 samples only the first two plateaus
  // and the last one are changed.
  auto plateau = [&](std::size_t first, std::size_t count, std::int16_t level) {
    for (std::size_t i = first; i < std::min(length, first + count); ++i)
      samples[i] = static_cast<std::int16_t>(level + samples[i]);
  };
  plateau(0, 3, 9000);
  // Covers samples 4090 to 4101 and so straddles 4096.
  plateau(4090, 12, -7000);
  plateau(20000, 5000, 5000);
  plateau(33000, 300000, -3000);
  // Two spikes of one sample each stand side by side with opposite signs. In the unfiltered trace
  // a single bound such as "above 4000" takes in the first and not the second. Even with the noise
  // on top, 30127 and -30128 stay within 16 bits.
  plateau(400000, 1, 30000);
  plateau(400001, 1, -30000);
  plateau(500000, 64 * 70, 2000);
  plateau(length - 2, 2, 12000);
  return samples;
}

// In the bounds each limit follows the flag that turns it on, the lower pair first. The 0 after a
// false flag is only a filler.
struct TBoundsRow {
  const char* name;
  TExcursionBounds bounds;
};

// The rows differ in how much they let through. The noise reaches -128, so limits of 100 give many
// very short excursions in the unfiltered trace, while -2500 is passed there only by the plateaus
// at -3000 and -7000 and by the negative spike. Limits of 40000 lie outside the 16-bit range, so
// the search has to run to its end without a find.
const TBoundsRow BOUNDS[] = {
    {"below -1000 or above 1000", {true, -1000, true, 1000}},
    {"above 4000", {false, 0, true, 4000}},
    {"below -2500", {true, -2500, false, 0}},
    {"outside the noise", {true, -100, true, 100}},
    {"nothing outside", {true, -40000, true, 40000}},
};

// Compares FindExcursion with the reference for every trace, row of bounds, start, direction and
// range: with the 23 places of STARTS that is 5 * 23 * 2 * 3 = 690 searches for each trace. The
// summaries are only handed through, so the same helper serves the tests with and without them.
void ExpectPlainScan(const TTraceSignal& signal, const TExactSummaries& summaries,
                     const std::vector<std::uint64_t>& starts) {
  for (const TTrace& trace : EVERY_TRACE) {
    const TTraceValues values(signal, trace);
    // The values are read out once for each trace, and the reference scans this plain copy, so it
    // shares none of the search's way through the summaries.
    const std::vector<std::int32_t> all = AllValues(values);
    for (const TBoundsRow& row : BOUNDS) {
      for (const std::uint64_t start : starts) {
        for (const TSearchDirection direction : {TSearchDirection::Forward, TSearchDirection::Backward}) {
          struct Range {
            std::uint64_t from, to;
          };
          // The end of a range is exclusive. The first range ends far past the trace. The second
          // begins inside the plateau at 4090 and ends between the two spikes, so runs are cut at
          // both ends; many starts lie outside it. The third moves with the start: 0 gives 0..7,
          // and 700000 gives 350000..700007, again past the end.
          for (const Range range : {Range{0, UINT64_MAX}, Range{4093, 400001}, Range{start / 2, start + 7}}) {
            SCOPED_TRACE(TraceName(trace) + ", " + row.name + ", from " + std::to_string(start) +
                         (direction == TSearchDirection::Forward ? " forward" : " backward") + " in " +
                         std::to_string(range.from) + ".." + std::to_string(range.to));
            const TExcursion expected =
                excursion_reference::Find(all, row.bounds, start, direction, range.from, range.to);
            const TExcursion found =
                FindExcursion(values, summaries, row.bounds, start, direction, range.from, range.to);
            // A failed ASSERT leaves this function only, not the test that called it, so
            // ShortBuffers still goes on to its next length.
            ASSERT_TRUE(excursion_reference::Same(found, expected))
                << "found " << Describe(found) << ", expected " << Describe(expected);
          }
        }
      }
    }
  }
}

// The places sit on and beside the edges that Excursions makes: 333000 is the first sample after
// the long plateau, 400001 the second spike, 699998 the start of the last plateau. 700000 is one
// past the last sample, so a backward search from there has the whole trace before it.
const std::vector<std::uint64_t> STARTS = {0,      1,      2,      3,      4,      5,      64,     4095,
                                           4096,   4100,   21000,  25000,  33001,  100000, 333000, 400001,
                                           400002, 504095, 600000, 699990, 699998, 699999, 700000};

TEST(FindExcursion, ThroughSummariesAsPlainScan) {
  const std::vector<std::int16_t> samples = Excursions(700000, 1);
  const TTraceSignal signal = TTraceSignal::Buffer(samples.data(), samples.size());
  TExactSummaries summaries;
  // This one build serves every trace that ExpectPlainScan goes through, the filters as well as
  // the differences.
  ASSERT_TRUE(summaries.Build(signal, true, true));
  ExpectPlainScan(signal, summaries, STARTS);
}

// Summaries of the one stream a trace reads, as `sigmetra find` builds
// them.
TEST(FindExcursion, ThroughOneTracesSummariesAsPlainScan) {
  const std::vector<std::int16_t> samples = Excursions(700000, 5);
  const TTraceSignal signal = TTraceSignal::Buffer(samples.data(), samples.size());
  for (const TTrace& trace : EVERY_TRACE) {
    SCOPED_TRACE(TraceName(trace));
    TExactSummaries summaries;
    ASSERT_TRUE(summaries.Build(signal, trace));
    const TTraceValues values(signal, trace);
    // The comparison below can't tell whether summaries were there, because a search without them
    // must give the same answer. This check makes sure that the build filled the levels this trace
    // reads.
    ASSERT_TRUE(trace.IsDifference() ? summaries.DifferenceLevels(trace.Difference).Coarse.Present()
                                     : summaries.FilterLevels(trace.Filter).Coarse.Present());
    const std::vector<std::int32_t> all = AllValues(values);
    for (const TBoundsRow& row : BOUNDS) {
      for (const std::uint64_t start : STARTS) {
        for (const TSearchDirection direction : {TSearchDirection::Forward, TSearchDirection::Backward}) {
          SCOPED_TRACE(std::string(row.name) + " from " + std::to_string(start));
          const TExcursion expected =
              excursion_reference::Find(all, row.bounds, start, direction, 0, all.size());
          // Called without a range, the search has to cover the whole trace, as the reference does
          // with 0 and all.size().
          const TExcursion found = FindExcursion(values, summaries, row.bounds, start, direction);
          ASSERT_TRUE(excursion_reference::Same(found, expected))
              << "found " << Describe(found) << ", expected " << Describe(expected);
        }
      }
    }
  }
}

TEST(FindExcursion, WithoutSummariesAsPlainScan) {
  const std::vector<std::int16_t> samples = Excursions(700000, 2);
  // Default-constructed summaries hold nothing, and the expected results are still those of the
  // plain scan: summaries may change how the search gets there, but not what it finds.
  ExpectPlainScan(TTraceSignal::Buffer(samples.data(), samples.size()), TExactSummaries(), STARTS);
}

// A constant signal: the blocks, whose filter history wraps round the
// buffer, hold the constant from the first sample on, while the values'
// filters start empty and ramp up from 0, below the band.
TEST(FindExcursion, FiltersStartEmptyUnlikeTheBlocks) {
  const std::vector<std::int16_t> samples(300000, 6000);
  const TTraceSignal signal = TTraceSignal::Buffer(samples.data(), samples.size());
  TExactSummaries summaries;
  ASSERT_TRUE(summaries.Build(signal, true, true));
  // Uncorrected Type A climbs through 250, 1250, 2250, 3750 and 4750 before 5750, so its first
  // five outputs are the excursion. The raw trace has none, and the differences stay below 5000
  // throughout, so there the run is the whole trace.
  const TExcursionBounds below{true, 5000, false, 0};
  for (const TTrace& trace : EVERY_TRACE) {
    SCOPED_TRACE(TraceName(trace));
    const TTraceValues values(signal, trace);
    const std::vector<std::int32_t> all = AllValues(values);
    for (const TSearchDirection direction : {TSearchDirection::Forward, TSearchDirection::Backward}) {
      // A backward search starts one past the last value and has to cross the whole constant
      // stretch before it meets the ramp at the front.
      const std::uint64_t start = direction == TSearchDirection::Forward ? 0 : all.size();
      const TExcursion expected = excursion_reference::Find(all, below, start, direction, 0, all.size());
      const TExcursion found = FindExcursion(values, summaries, below, start, direction);
      EXPECT_TRUE(excursion_reference::Same(found, expected))
          << "found " << Describe(found) << ", expected " << Describe(expected);
    }
  }
}

TEST(FindExcursion, ShortBuffers) {
  // Lengths 1, 3 and 6 are shorter than Type A's seven weights, so the filters never fill, and 11
  // is exactly the number of Type B's weights.
  for (const std::size_t length : {1, 3, 6, 11, 64, 300}) {
    SCOPED_TRACE("length " + std::to_string(length));
    const std::vector<std::int16_t> samples = RandomSamples(length, static_cast<std::uint32_t>(length));
    const TTraceSignal signal = TTraceSignal::Buffer(samples.data(), samples.size());
    TExactSummaries summaries;
    ASSERT_TRUE(summaries.Build(signal, true, true));
    // Many of these starts lie at or past the end of the shorter buffers, and the helper's range
    // from 4093 begins past the end of all of them. Such searches must agree with the reference
    // too.
    ExpectPlainScan(signal, summaries, {0, 1, 2, 5, 63, 64, 299, 300});
  }
}

// The demo sine repeats without end: a search that finds nothing ends, and
// a run that never ends is cut at the range's end.
TEST(FindExcursion, DemoSine) {
  const TTraceSignal demo = TTraceSignal::DemoSine();
  for (const TTrace& trace : EVERY_TRACE) {
    const TTraceValues values(demo, trace);
    SCOPED_TRACE(TraceName(trace));
    // The endless sine can't be read out whole, so the reference scans its first 200000 values and
    // each search compared with it is limited to the same range.
    const std::vector<std::int32_t> head = [&] {
      std::vector<std::int32_t> v(200000);
      values.Read(0, v.size(), v.data());
      return v;
    }();
    // The sine stays within 5000 of 0. "inside" therefore never finds anything, while "always"
    // counts every value as outside and its run has to be cut at the range's end.
    for (const TBoundsRow& row :
         {TBoundsRow{"above 800", {false, 0, true, 800}}, TBoundsRow{"inside", {true, -5000, true, 5000}},
          TBoundsRow{"always", {true, 5000, false, 0}}, TBoundsRow{"below -900", {true, -900, false, 0}}}) {
      for (const std::uint64_t start : {0, 3, 17, 1000, 150000}) {
        for (const TSearchDirection direction : {TSearchDirection::Forward, TSearchDirection::Backward}) {
          SCOPED_TRACE(std::string(row.name) + " from " + std::to_string(start));
          const TExcursion expected =
              excursion_reference::Find(head, row.bounds, start, direction, 0, head.size());
          EXPECT_TRUE(excursion_reference::Same(
              FindExcursion(values, TExactSummaries(), row.bounds, start, direction, 0, head.size()),
              expected));
        }
      }
    }
    // Over the whole endless sine.
    const TExcursion nothing =
        FindExcursion(values, TExactSummaries(), {true, -5000, true, 5000}, 0, TSearchDirection::Forward);
    // No range limits this search, so it comes back only if it can tell that no value of the
    // repeating signal will ever pass the bounds.
    EXPECT_FALSE(nothing.Found);
    const TExcursion always =
        FindExcursion(values, TExactSummaries(), {true, 5000, false, 0}, 7, TSearchDirection::Forward);
    EXPECT_TRUE(always.Found);
    // The search began at 7, in the middle of the run, yet First is 0: a run found at the start is
    // followed back to its true beginning as well as on to its end.
    EXPECT_EQ(always.First, 0u);
    EXPECT_EQ(always.Last, values.Length() - 1);
  }
}

TEST(FindExcursion, ASetCancelEndsTheSearch) {
  const std::vector<std::int16_t> samples = Excursions(700000, 3);
  const TTraceValues values(TTraceSignal::Buffer(samples.data(), samples.size()),
                            TTrace::Filtered(FILTER_NONE));
  // The flag is set before the call, and sample 0 already lies above 1000. Cancelling must
  // therefore win even over an excursion at the very start.
  const std::atomic<bool> cancel{true};
  const TExcursion found = FindExcursion(values, TExactSummaries(), {true, -1000, true, 1000}, 0,
                                         TSearchDirection::Forward, 0, UINT64_MAX, &cancel);
  EXPECT_FALSE(found.Found);
  EXPECT_TRUE(found.Cancelled);
}

TEST(FindExcursion, NoBoundFindsNothing) {
  const std::vector<std::int16_t> samples = Excursions(10000, 4);
  const TTraceValues values(TTraceSignal::Buffer(samples.data(), samples.size()),
                            TTrace::Filtered(FILTER_NONE));
  // Empty braces turn neither limit on, so no value counts as outside, not even the plateau at the
  // start of the signal.
  EXPECT_FALSE(FindExcursion(values, TExactSummaries(), {}, 0, TSearchDirection::Forward).Found);
}

}  // namespace
