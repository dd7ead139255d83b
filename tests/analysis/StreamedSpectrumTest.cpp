// The spectrum of a signal handed piece by piece equals the spectrum of the
// whole signal in memory to the last bit, whatever the pieces' sizes (one
// sample, a few, about a segment, several parts), the trace, the range and
// the threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/Spectrum.h"
#include "analysis/StreamedSpectrum.h"
#include "tests/support/RandomSamples.h"

namespace {

// Bounds the samples before its start that a piece claims; the first piece has none, and
// one-sample pieces claim 0, 1, 2 and so on until 32 is reached.
constexpr std::size_t MAX_HISTORY = 32;  // as the signal file reader keeps

// The streamed spectrum of samples in pieces of pieceSamples samples.
TSpectrum Streamed(const std::vector<std::int16_t>& samples, const TTrace& trace, std::uint64_t from,
                   std::uint64_t to, std::uint32_t n, std::size_t pieceSamples, unsigned threads = 0) {
  TStreamedSpectrum streamed(trace, from, to, n, threads);
  // The pieces below offer at most this much history, so a trace that asked for more would have
  // its later pieces refused by Take.
  EXPECT_LE(streamed.History(), MAX_HISTORY);
  for (std::size_t first = 0; first < samples.size(); first += pieceSamples) {
    // Each piece points into the one whole buffer, so its history really lies in front of it. The
    // last piece takes what is left: 300000 samples by 100003 give 100003, 100003 and 99994.
    const TSamplePiece piece{first, samples.data() + first, std::min(pieceSamples, samples.size() - first),
                             std::min(first, MAX_HISTORY)};
    streamed.Take(&piece, 1);
  }
  // Every sample handed in counts, also those outside from and to.
  EXPECT_EQ(streamed.Samples(), samples.size());
  return streamed.Spectrum();
}

// n is both the segment length and the seed of the random samples. The range is half open: to is
// the first value left out.
struct Row {
  const char* name;
  TTrace trace;
  std::uint32_t n;
  std::size_t samples;
  std::uint64_t from, to;
  std::vector<std::size_t> pieces;
};

TEST(StreamedSpectrum, EqualsTheSpectrumInMemoryToTheBit) {
  // Segments start n / 2 apart, so 262400 values at n = 256 give (262400 - 256) / 128 + 1 = 2049.
  // Sizes such as 385 and 6145 are one more than a segment and a half, so piece bounds drift
  // across segment bounds; 1 << 20 and 1 << 22 exceed their signals and hand everything over in
  // one piece.
  const std::vector<Row> rows = {
      {"None256", TTrace::Filtered(FILTER_NONE), 256, 300000, 0, UINT64_MAX, {1, 7, 255, 256, 385, 100003}},
      // 2049 segments: the last part holds one, left alone in its transform.
      {"None256LoneLastSegment",
       TTrace::Filtered(FILTER_NONE),
       256,
       300000,
       5,
       5 + 2048 * 128 + 256,
       {7, 131072, 131201}},
      {"TypeA4096", TTrace::Filtered(FILTER_TYPE_A), 4096, 400000, 0, UINT64_MAX, {1, 4095, 4096, 6145}},
      {"TypeBCorrected4096FromToMidPart",
       TTrace::Filtered(FILTER_TYPE_B, true),
       4096,
       400000,
       17,
       250001,
       {3, 4097, 131072, 1 << 20}},
      {"TypeACorrected1024",
       TTrace::Filtered(FILTER_TYPE_A, true),
       1024,
       200000,
       1000,
       UINT64_MAX,
       {1, 1023, 1537, 65536}},
      {"RawMinusB4096",
       TTrace::OfDifference(DIFFERENCE_RAW_TYPE_B),
       4096,
       300000,
       3,
       299990,
       {5, 4096, 6145}},
      {"AMinusB65536",
       TTrace::OfDifference(DIFFERENCE_TYPE_A_TYPE_B),
       65536,
       1100000,
       0,
       UINT64_MAX,
       {1000, 65535, 65536, 98305, 1 << 22}},
      {"RawMinusA65536OneSegment",
       TTrace::OfDifference(DIFFERENCE_RAW_TYPE_A),
       65536,
       70000,
       10,
       UINT64_MAX,
       {1, 65536}},
  };
  for (const Row& row : rows) {
    const std::vector<std::int16_t> samples = RandomSamples(row.samples, row.n);
    const TTraceValues values(TTraceSignal::Buffer(samples.data(), samples.size()), row.trace);
    const TSpectrum whole = ComputeSpectrum(values, row.from, row.to, row.n);
    // Without a segment on either side the comparisons below would pass on empty spectra.
    ASSERT_GT(whole.Segments, 0u) << row.name;
    for (std::size_t pieceSamples : row.pieces) {
      SCOPED_TRACE(std::string(row.name) + " in pieces of " + std::to_string(pieceSamples));
      const TSpectrum streamed = Streamed(samples, row.trace, row.from, row.to, row.n, pieceSamples);
      EXPECT_EQ(streamed.Segment, row.n);
      EXPECT_EQ(streamed.Segments, whole.Segments);
      EXPECT_FALSE(streamed.Cancelled);
      // Compared without a tolerance, so even a rounding difference in one bin fails.
      EXPECT_EQ(streamed.Power, whole.Power);
    }
  }
}

// The parts are cut alike whatever the threads, in memory and streamed.
TEST(StreamedSpectrum, TheThreadsDoNotChangeABit) {
  const std::vector<std::int16_t> samples = RandomSamples(700000, 3);
  const TTrace trace = TTrace::Filtered(FILTER_TYPE_A, true);
  const TTraceValues values(TTraceSignal::Buffer(samples.data(), samples.size()), trace);
  const TSpectrum whole = ComputeSpectrum(values, 0, UINT64_MAX, 4096, 1);
  // 699997 values remain after the delay of 3, which makes 340 segments. More than three parts are
  // required so that several threads have parts to share.
  ASSERT_GT(whole.Segments, 3 * SpectrumPartSegments(4096));
  for (unsigned threads : {1u, 2u, 5u, 0u}) {
    SCOPED_TRACE(threads);
    // Both ways are held against the one-thread result, so they must also agree with each other.
    EXPECT_EQ(ComputeSpectrum(values, 0, UINT64_MAX, 4096, threads).Power, whole.Power);
    EXPECT_EQ(Streamed(samples, trace, 0, UINT64_MAX, 4096, 100000, threads).Power, whole.Power);
  }
}

// Each case leaves fewer than 4096 values: from 905 only 4095 of the 5000 remain, and with the
// corrected delay of 5 the values end at 4995, so from 900 again 4095 remain. In the last case to
// - from would wrap around if subtracted unsigned.
TEST(StreamedSpectrum, FewerValuesThanASegmentHaveNoSpectrum) {
  const std::vector<std::int16_t> samples = RandomSamples(5000, 9);
  struct Case {
    const char* name;
    TTrace trace;
    std::uint64_t from, to;
  } cases[] = {
      {"OneValueShort", TTrace::Filtered(FILTER_NONE), 5000 - 4095, UINT64_MAX},
      {"RangeOneShort", TTrace::Filtered(FILTER_NONE), 100, 100 + 4095},
      {"DelayTakesTheLast", TTrace::Filtered(FILTER_TYPE_B, true), 5000 - 4096 - 4, UINT64_MAX},
      {"FromPastTheEnd", TTrace::Filtered(FILTER_NONE), 9000, UINT64_MAX},
      {"ToBeforeFrom", TTrace::Filtered(FILTER_NONE), 300, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSpectrum spectrum = Streamed(samples, c.trace, c.from, c.to, 4096, 333);
    // The segment length asked for is still reported, while Power is empty and not filled with
    // zeros.
    EXPECT_EQ(spectrum.Segment, 4096u);
    EXPECT_EQ(spectrum.Segments, 0u);
    EXPECT_TRUE(spectrum.Power.empty());
  }
  // One value earlier, from 899, exactly 4096 values remain and make one segment, which pins the
  // limit from the other side.
  EXPECT_EQ(Streamed(samples, TTrace::Filtered(FILTER_TYPE_B, true), 5000 - 4096 - 5, UINT64_MAX, 4096, 333)
                .Segments,
            1u);
}

TEST(StreamedSpectrum, RefusesPiecesOutOfOrderAndBadSegments) {
  const std::vector<std::int16_t> samples = RandomSamples(100, 1);
  TStreamedSpectrum streamed(TTrace::Filtered(FILTER_TYPE_A), 0, UINT64_MAX, 256);
  const TSamplePiece first{0, samples.data(), 50, 0};
  streamed.Take(&first, 1);
  // Starts at 60 where 50 is due, but with ample history, so only the order can be the reason to
  // refuse it.
  const TSamplePiece gap{60, samples.data() + 60, 40, 32};
  EXPECT_THROW(streamed.Take(&gap, 1), std::logic_error);
  // Starts where the first piece ended, so here the reason is the missing history, which the
  // filter needs for its first values.
  const TSamplePiece noHistory{50, samples.data() + 50, 50, 0};
  EXPECT_THROW(streamed.Take(&noHistory, 1), std::logic_error);
  // The constructor itself refuses the length 300, before any piece is taken; the lengths accepted
  // in these tests are all powers of two.
  EXPECT_THROW(TStreamedSpectrum(TTrace::Filtered(FILTER_NONE), 0, 1000, 300), std::invalid_argument);
}

}  // namespace
