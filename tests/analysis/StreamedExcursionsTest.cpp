// The runs found over a signal handed piece by piece against FindExcursion
// repeated over the whole signal, each search from the Last + 1 of the run
// before: pieces of every size from one sample up, runs that cross their
// bounds and the bounds of the cores' shares, ranges, the most runs, and a
// run at every other sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/ExcursionSearch.h"
#include "analysis/StreamedExcursions.h"
#include "tests/support/EveryTrace.h"
#include "tests/support/RandomSamples.h"

namespace {

struct TBoundsRow {
  const char* name;
  TExcursionBounds bounds;
};

const TBoundsRow BOUNDS[] = {
    {"below -1000 or above 1000", {true, -1000, true, 1000}},
    {"above 4000", {false, 0, true, 4000}},
    {"below -2500", {true, -2500, false, 0}},
    {"outside the noise", {true, -100, true, 100}},
    {"nothing outside", {true, -40000, true, 40000}},
};

// A quiet signal (small noise about 0) with plateaus above and below, of
// one sample up to thousands, a spike at the first and the last samples.
std::vector<std::int16_t> Excursions(std::size_t length, std::uint32_t seed) {
  std::vector<std::int16_t> samples = RandomSamples(length, seed);
  for (std::int16_t& s : samples) s = static_cast<std::int16_t>(s / 256);  // -128 ... 127
  std::vector<std::int16_t> levels = RandomSamples(length / 50 + 1, seed + 1);
  std::size_t at = 0;
  for (std::size_t k = 0; at < length; ++k) {
    const std::size_t quiet =
        1 + static_cast<std::uint16_t>(levels[k % levels.size()]) % (k % 7 == 0 ? 900 : 40);
    const std::size_t loud =
        1 + static_cast<std::uint16_t>(levels[(k + 3) % levels.size()]) % (k % 5 == 0 ? 3000 : 9);
    at += quiet;
    for (std::size_t i = at; i < std::min(length, at + loud); ++i)
      samples[i] = static_cast<std::int16_t>(samples[i] + levels[k % levels.size()] / 6);
    at += loud;
  }
  samples.front() = 9000;
  samples.back() = -12000;
  return samples;
}

std::string Describe(const TExcursionRun& run) {
  return std::to_string(run.First) + ".." + std::to_string(run.Last) + " extreme " +
         std::to_string(run.Extreme);
}

// FindExcursion repeated over the whole signal.
std::vector<TExcursionRun> Expected(const std::vector<std::int16_t>& samples, const TTrace& trace,
                                    const TExcursionBounds& bounds, std::uint64_t from, std::uint64_t to,
                                    std::uint64_t most = UINT64_MAX) {
  const TTraceSignal signal = TTraceSignal::Buffer(samples.data(), samples.size());
  const TTraceValues values(signal, trace);
  TExactSummaries summaries;
  summaries.Build(signal, trace);
  std::vector<TExcursionRun> runs;
  for (std::uint64_t start = from; runs.size() < most;) {
    const TExcursion found =
        FindExcursion(values, summaries, bounds, start, TSearchDirection::Forward, from, to);
    if (!found.Found) break;
    runs.push_back(TExcursionRun{found.First, found.Last, found.Extreme});
    start = found.Last + 1;
  }
  return runs;
}

// The runs of samples handed in pieces of pieceSamples, group pieces to a
// Take, each with the history the signal's reader gives, or with
// leastHistory only the History() the search asks for, each piece a copy
// between samples of the loudest value that no value may read.
std::vector<TExcursionRun> Streamed(const std::vector<std::int16_t>& samples, const TTrace& trace,
                                    const TExcursionBounds& bounds, std::uint64_t from, std::uint64_t to,
                                    std::size_t pieceSamples, std::size_t group,
                                    std::uint64_t most = UINT64_MAX, bool leastHistory = false) {
  std::vector<TExcursionRun> runs;
  TStreamedExcursions streamed(trace, bounds, from, to, most, [&](const TExcursionRun& run) {
    runs.push_back(run);
    return true;
  });
  std::vector<TSamplePiece> pieces;
  std::vector<std::vector<std::int16_t>> copies;
  constexpr std::size_t FENCE = 32;
  for (std::size_t first = 0; first < samples.size(); first += pieceSamples) {
    const std::size_t count = std::min(pieceSamples, samples.size() - first);
    const std::size_t history = std::min<std::size_t>(first, leastHistory ? streamed.History() : 32);
    const std::int16_t* at = samples.data() + first;
    if (leastHistory) {
      std::vector<std::int16_t>& copy = copies.emplace_back(FENCE + history + count + FENCE, INT16_MAX);
      std::copy(at - history, at + count, copy.begin() + FENCE);
      at = copy.data() + FENCE + history;
    }
    pieces.push_back(TSamplePiece{first, at, count, history});
  }
  for (std::size_t i = 0; i < pieces.size(); i += group)
    streamed.Take(pieces.data() + i, std::min(group, pieces.size() - i));
  streamed.Finish();
  EXPECT_EQ(streamed.Samples(), samples.size());
  EXPECT_EQ(streamed.Reported(), runs.size());
  return runs;
}

void ExpectSameRuns(const std::vector<TExcursionRun>& found, const std::vector<TExcursionRun>& expected) {
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    ASSERT_EQ(Describe(found[i]), Describe(expected[i])) << "run " << i;
  }
}

TEST(StreamedExcursions, EqualRepeatedFindExcursionOverPiecesOfAnySize) {
  const std::vector<std::int16_t> samples = Excursions(5000, 1);
  struct TRange {
    std::uint64_t from, to;
  };
  const TRange ranges[] = {{0, UINT64_MAX}, {7, 4000}, {63, 65}, {4990, UINT64_MAX}, {4999, 99999}};
  for (const TTrace& trace : EVERY_TRACE) {
    for (const TBoundsRow& row : BOUNDS) {
      for (const TRange& range : ranges) {
        const std::vector<TExcursionRun> expected =
            Expected(samples, trace, row.bounds, range.from, range.to);
        for (const std::size_t pieceSamples : {1, 2, 7, 64, 1000, 5000}) {
          for (const std::size_t group : {1, 3}) {
            SCOPED_TRACE(TraceName(trace) + ", " + row.name + ", " + std::to_string(range.from) + ".." +
                         std::to_string(range.to) + ", pieces of " + std::to_string(pieceSamples) + " by " +
                         std::to_string(group));
            ExpectSameRuns(Streamed(samples, trace, row.bounds, range.from, range.to, pieceSamples, group),
                           expected);
          }
        }
      }
    }
  }
}

// Pieces that bring no more samples before them than the search asks for:
// the values next to a piece's start read its first samples.
TEST(StreamedExcursions, EqualRepeatedFindExcursionOverPiecesWithTheLeastHistory) {
  const std::vector<std::int16_t> samples = Excursions(20000, 3);
  for (const TTrace& trace : EVERY_TRACE) {
    for (const TBoundsRow& row : BOUNDS) {
      const std::vector<TExcursionRun> expected = Expected(samples, trace, row.bounds, 0, UINT64_MAX);
      for (const std::size_t pieceSamples : {1, 5, 16, 17, 4096, 4111, 20000}) {
        SCOPED_TRACE(TraceName(trace) + ", " + row.name + ", pieces of " + std::to_string(pieceSamples));
        ExpectSameRuns(Streamed(samples, trace, row.bounds, 0, UINT64_MAX, pieceSamples, 2, UINT64_MAX, true),
                       expected);
      }
    }
  }
}

// Pieces long enough to be shared among the cores, whose shares cut runs.
TEST(StreamedExcursions, EqualRepeatedFindExcursionOverSharedPieces) {
  const std::vector<std::int16_t> samples = Excursions(1 << 20, 2);
  for (const TTrace& trace : EVERY_TRACE) {
    for (const TBoundsRow& row : BOUNDS) {
      SCOPED_TRACE(TraceName(trace) + ", " + row.name);
      const std::vector<TExcursionRun> expected = Expected(samples, trace, row.bounds, 0, UINT64_MAX);
      ExpectSameRuns(Streamed(samples, trace, row.bounds, 0, UINT64_MAX, samples.size(), 1), expected);
      ExpectSameRuns(Streamed(samples, trace, row.bounds, 0, UINT64_MAX, 300007, 4), expected);
    }
  }
}

// The worst case: a run at every other sample, far more than a share
// holds, in one piece and in several.
TEST(StreamedExcursions, ARunAtEveryOtherSample) {
  std::vector<std::int16_t> samples(1 << 20);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(i % 2 ? 20000 + i % 7 : 0);
  // Raw: 0 and 20000; less Type A: about -10000 and 10000.
  const TExcursionBounds above{false, 0, true, 5000};
  for (const TTrace& trace : {TTrace::Filtered(FILTER_NONE), TTrace::OfDifference(DIFFERENCE_RAW_TYPE_A)}) {
    SCOPED_TRACE(TraceName(trace));
    const std::vector<TExcursionRun> expected = Expected(samples, trace, above, 3, UINT64_MAX);
    ASSERT_GT(expected.size(), 64 * TStreamedExcursions::ShareRuns);
    ExpectSameRuns(Streamed(samples, trace, above, 3, UINT64_MAX, samples.size(), 1), expected);
    ExpectSameRuns(Streamed(samples, trace, above, 3, UINT64_MAX, 1 << 17, 8), expected);
  }
}

// At most most runs are handed on; then the search ends and the pieces
// are only counted.
TEST(StreamedExcursions, HandsOnAtMostMostRuns) {
  std::vector<std::int16_t> samples(1 << 20);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i % 2 ? 20000 : 0);
  const TExcursionBounds above{false, 0, true, 10000};
  const TTrace trace = TTrace::Filtered(FILTER_NONE);
  for (const std::uint64_t most : {0, 1, 2, 4097, 300000}) {
    SCOPED_TRACE("most " + std::to_string(most));
    ExpectSameRuns(Streamed(samples, trace, above, 0, UINT64_MAX, samples.size(), 1, most),
                   Expected(samples, trace, above, 0, UINT64_MAX, most));
    ExpectSameRuns(Streamed(samples, trace, above, 0, UINT64_MAX, 1000, 7, most),
                   Expected(samples, trace, above, 0, UINT64_MAX, most));
  }
}

// A taker that says stop ends the search at once.
TEST(StreamedExcursions, ATakerThatSaysStopEndsTheSearch) {
  const std::vector<std::int16_t> samples = {0, 500, 0, 500, 0, 500, 0};
  std::vector<TExcursionRun> runs;
  TStreamedExcursions streamed(TTrace::Filtered(FILTER_NONE), {false, 0, true, 100}, 0, UINT64_MAX,
                               UINT64_MAX, [&](const TExcursionRun& run) {
                                 runs.push_back(run);
                                 return runs.size() < 2;
                               });
  const TSamplePiece piece{0, samples.data(), samples.size(), 0};
  streamed.Take(&piece, 1);
  streamed.Finish();
  EXPECT_TRUE(streamed.Done());
  EXPECT_EQ(runs.size(), 2u);
  EXPECT_EQ(streamed.Length(), samples.size());
}

// A run is handed on as soon as the value after it is known to lie inside
// or past the range; one that reaches the last sample taken waits for the
// next piece or the signal's end.
TEST(StreamedExcursions, HandsOnEachRunAsSoonAsItIsComplete) {
  const std::vector<std::int16_t> samples = {0, 500, 0, 500, 500, 600, 500, 0, 0, 700};
  std::vector<TExcursionRun> runs;
  TStreamedExcursions streamed(TTrace::Filtered(FILTER_NONE), {false, 0, true, 100}, 0, UINT64_MAX,
                               UINT64_MAX, [&](const TExcursionRun& run) {
                                 runs.push_back(run);
                                 return true;
                               });
  const TSamplePiece first{0, samples.data(), 5, 0};
  streamed.Take(&first, 1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(Describe(runs[0]), "1..1 extreme 500");
  const TSamplePiece second{5, samples.data() + 5, 5, 5};
  streamed.Take(&second, 1);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(Describe(runs[1]), "3..6 extreme 600");
  streamed.Finish();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(Describe(runs[2]), "9..9 extreme 700");

  // Cut at the range's end: complete without the signal's end.
  runs.clear();
  TStreamedExcursions cut(TTrace::Filtered(FILTER_NONE), {false, 0, true, 100}, 0, 5, UINT64_MAX,
                          [&](const TExcursionRun& run) {
                            runs.push_back(run);
                            return true;
                          });
  cut.Take(&first, 1);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(Describe(runs[1]), "3..4 extreme 500");
}

TEST(StreamedExcursions, RefusesAPieceOutOfOrderOrWithoutItsHistory) {
  const std::vector<std::int16_t> samples(100, 0);
  TStreamedExcursions streamed(TTrace::Filtered(FILTER_TYPE_B), {false, 0, true, 100}, 0, UINT64_MAX,
                               UINT64_MAX, [](const TExcursionRun&) { return true; });
  const TSamplePiece gap{10, samples.data() + 40, 10, 32};
  EXPECT_THROW(streamed.Take(&gap, 1), std::logic_error);
  const TSamplePiece first{0, samples.data(), 40, 0};
  streamed.Take(&first, 1);
  const TSamplePiece bare{40, samples.data() + 40, 10, 0};
  EXPECT_THROW(streamed.Take(&bare, 1), std::logic_error);
  EXPECT_THROW(TStreamedExcursions(TTrace::Filtered(99), {}, 0, 1, 1, nullptr), std::invalid_argument);
}

}  // namespace
