// The values a trace sees, their statistics and the columns of a trace,
// each against the plain per-sample measuring object of the engine's tests.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "ReferenceMeasureSignal.h"
#include "analysis/TraceColumns.h"
#include "analysis/TraceStatistics.h"
#include "engine/MeasureDifference.h"
#include "tests/support/RandomSamples.h"
#include "tests/support/Sanitizers.h"

namespace {

// The filter's outputs for the signal's first `count` samples, one Measure(1)
// of the reference per sample.
std::vector<std::int16_t> ReferenceOutputs(const TTraceSignal& signal, std::uint16_t filter,
                                           std::size_t count) {
  reference::MeasureSignal measure;
  measure.SetBehavior(signal.Demo ? SOURCE_DEMO : SOURCE_BUFFER);
  measure.SetSignalData(static_cast<std::int32_t>(signal.Length), signal.Data);
  measure.SetFilter(filter);
  std::vector<std::int16_t> outputs(count);
  for (std::int16_t& output : outputs) {
    measure.Measure(1);
    output = MeasureStateOf(measure).Value;
  }
  return outputs;
}

// The statistics of values[first, last), summed one by one.
TTraceStatistics PlainStatistics(const std::vector<std::int16_t>& values, std::uint64_t first,
                                 std::uint64_t last) {
  TTraceStatistics s;
  for (std::uint64_t n = first; n < last; ++n) {
    const std::int16_t v = values[n];
    if (s.Count == 0 || v < s.Min) {
      s.Min = v;
      s.MinAt = n;
    }
    if (s.Count == 0 || v > s.Max) {
      s.Max = v;
      s.MaxAt = n;
    }
    ++s.Count;
    s.Sum += v;
    s.SumOfSquares += static_cast<std::uint64_t>(std::int64_t{v} * v);
  }
  return s;
}

struct StreamCase {
  const char* name;
  std::uint16_t filter;
  bool correctDelay;
  bool demo;
};

class TraceStream : public testing::TestWithParam<StreamCase> {};

// Every value, read in pieces that start before, at and across the runs the
// stream computes at a time, and the statistics of ranges of all kinds,
// agree with the reference's outputs shifted by the delay.
TEST_P(TraceStream, ValuesAndStatisticsAreThoseOfTheReference) {
  const StreamCase& c = GetParam();
  const std::vector<std::int16_t> samples = RandomSamples(3 * TTraceStream::RUN + 123, 7);
  TTraceStream stream;
  stream.Signal = c.demo ? TTraceSignal::DemoSine() : TTraceSignal::Buffer(samples.data(), samples.size());
  stream.Filter = c.filter;
  stream.CorrectDelay = c.correctDelay;
  const std::uint16_t d = stream.Shift();
  EXPECT_EQ(d, c.correctDelay ? FilterDelay(c.filter) : 0);
  const std::uint64_t length = c.demo ? samples.size() - d : stream.Length();
  if (!c.demo) {
    EXPECT_EQ(length, samples.size() - d);
  }

  const std::vector<std::int16_t> outputs = ReferenceOutputs(stream.Signal, c.filter, samples.size());
  const std::vector<std::int16_t> expected(outputs.begin() + d, outputs.end());
  ASSERT_EQ(expected.size(), length);

  std::vector<std::int16_t> read(length);
  const std::uint64_t cuts[] = {
      0, 1, 5, 17, TTraceStream::RUN - 3, TTraceStream::RUN + 9, 2 * TTraceStream::RUN + 1, length};
  for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
    stream.Read(cuts[i], cuts[i + 1] - cuts[i], read.data() + cuts[i]);
  }
  EXPECT_EQ(read, expected);

  const std::pair<std::uint64_t, std::uint64_t> ranges[] = {
      {0, length},         {0, 1}, {3, 4}, {10, 2 * TTraceStream::RUN + 7}, {TTraceStream::RUN, length},
      {length - 1, length}};
  for (const auto& [first, last] : ranges) {
    SCOPED_TRACE(testing::Message() << "samples " << first << " to " << last);
    EXPECT_EQ(ComputeTraceStatistics(stream, first, last), PlainStatistics(expected, first, last));
  }
}

INSTANTIATE_TEST_SUITE_P(Filters, TraceStream,
                         testing::Values(StreamCase{"BufferNone", FILTER_NONE, false, false},
                                         StreamCase{"BufferNoneCorrected", FILTER_NONE, true, false},
                                         StreamCase{"BufferTypeA", FILTER_TYPE_A, false, false},
                                         StreamCase{"BufferTypeACorrected", FILTER_TYPE_A, true, false},
                                         StreamCase{"BufferTypeB", FILTER_TYPE_B, false, false},
                                         StreamCase{"BufferTypeBCorrected", FILTER_TYPE_B, true, false},
                                         StreamCase{"DemoTypeA", FILTER_TYPE_A, false, true},
                                         StreamCase{"DemoTypeBCorrected", FILTER_TYPE_B, true, true}),
                         [](const testing::TestParamInfo<StreamCase>& row) {
                           return std::string(row.param.name);
                         });

TEST(TraceStream, ShortBuffersHaveNoValuesWhereTheDelayTakesThemAll) {
  const std::int16_t samples[] = {5, 6, 7};
  TTraceStream stream;
  stream.Signal = TTraceSignal::Buffer(samples, 3);
  stream.Filter = FILTER_TYPE_A;
  stream.CorrectDelay = true;
  EXPECT_EQ(stream.Length(), 0u);
  EXPECT_EQ(ComputeTraceStatistics(stream, 0, 0).Count, 0u);
}

// Shared among threads, a long range gives exactly what one thread gives,
// also where the extremes recur in every share (the first occurrence wins)
// and where the sums reach the size of 64 bits' worth of long signals.
TEST(TraceStatistics, ThreadsChangeNothing) {
  struct Row {
    const char* name;
    std::vector<std::int16_t> samples;
  };
  std::vector<std::int16_t> constant(9000000, -32768);
  std::vector<std::int16_t> sawtooth(9000000);
  for (std::size_t i = 0; i < sawtooth.size(); ++i) sawtooth[i] = static_cast<std::int16_t>(i * 7919 % 65536);
  const Row rows[] = {{"random", RandomSamples(9000000, 11)}, {"constant", constant}, {"sawtooth", sawtooth}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (std::uint16_t filter : {FILTER_NONE, FILTER_TYPE_A, FILTER_TYPE_B}) {
      SCOPED_TRACE(filter);
      TTraceStream stream;
      stream.Signal = TTraceSignal::Buffer(row.samples.data(), row.samples.size());
      stream.Filter = filter;
      const TTraceStatistics one = ComputeTraceStatistics(stream, 1, stream.Length(), 1);
      EXPECT_EQ(ComputeTraceStatistics(stream, 1, stream.Length(), 5), one);
      EXPECT_EQ(ComputeTraceStatistics(stream, 1, stream.Length(), 0), one);
      std::vector<std::int16_t> values(stream.Length());
      stream.Read(0, values.size(), values.data());
      EXPECT_EQ(one, PlainStatistics(values, 1, values.size()));
    }
  }
}

// The address space this process uses now.
std::size_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Grows this thread's stack by a mebibyte and leaves it so: under an
// address-space limit a stack that must grow finds no room, and any process
// ends then with SIGSEGV, whatever it runs.
__attribute__((noinline)) void GrowStack() {
  volatile char depth[1 << 20];
  for (std::size_t i = 0; i < sizeof depth; i += 4096) depth[i] = 0;
}

// Threads that cannot be started (their stacks find no room under an
// address-space limit), or whose state cannot be allocated, leave their
// shares to the calling thread: the same statistics, at every limit, and
// never an abort. Each limit is tried in a child process of its own.
TEST(TraceStatistics, ThreadsThatCannotBeHadChangeNothing) {
#ifdef SIGMETRA_ADDRESS_SPACE_LIMIT_SKIP
  GTEST_SKIP() << SIGMETRA_ADDRESS_SPACE_LIMIT_SKIP;
#endif
  const std::vector<std::int16_t> samples = RandomSamples(9000000, 17);
  const TTraceSignal signal = TTraceSignal::Buffer(samples.data(), samples.size());
  const TTraceStream stream{signal, FILTER_TYPE_B, true};
  const TTraceValues difference(signal, TTrace::OfDifference(DIFFERENCE_TYPE_A_TYPE_B));
  const TTraceStatistics trace = ComputeTraceStatistics(stream, 0, stream.Length(), 1);
  const TTraceStatistics differences = ComputeTraceStatistics(difference, 0, difference.Length(), 1);
  for (std::size_t headroom = 0; headroom <= (40u << 20); headroom += 1u << 20) {
    SCOPED_TRACE(std::to_string(headroom >> 20) + " MiB above the use");
    auto limitedRun = [&] {
      GrowStack();  // the statistics' scratch is on the stack
      rlimit limit{};
      getrlimit(RLIMIT_AS, &limit);
      limit.rlim_cur = AddressSpaceInUse() + headroom;
      if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(4);
      const bool same = ComputeTraceStatistics(stream, 0, stream.Length(), 16) == trace &&
                        ComputeTraceStatistics(difference, 0, difference.Length(), 16) == differences;
      std::_Exit(same ? 0 : 3);
    };
    EXPECT_EXIT(limitedRun(), testing::ExitedWithCode(0), "");
  }
}

// The differences x(s) - A(s + 3), x(s) - B(s + 5) and A(s + 3) - B(s + 5)
// of the reference's outputs, summed one by one, on one thread and shared.
TEST(DifferenceStatistics, AreThoseOfTheReferenceOutputsLinedUp) {
  const std::vector<std::int16_t> samples = RandomSamples(5000000, 13);
  const TTraceSignal signal = TTraceSignal::Buffer(samples.data(), samples.size());
  const std::vector<std::int16_t> a = ReferenceOutputs(signal, FILTER_TYPE_A, samples.size());
  const std::vector<std::int16_t> b = ReferenceOutputs(signal, FILTER_TYPE_B, samples.size());
  struct Row {
    std::uint16_t difference;
    std::uint64_t length;
  };
  for (const Row& row :
       {Row{DIFFERENCE_RAW_TYPE_A, samples.size() - 3}, Row{DIFFERENCE_RAW_TYPE_B, samples.size() - 5},
        Row{DIFFERENCE_TYPE_A_TYPE_B, samples.size() - 5}}) {
    SCOPED_TRACE(row.difference);
    const TTraceValues stream(signal, TTrace::OfDifference(row.difference));
    ASSERT_EQ(stream.Length(), row.length);
    TTraceStatistics plain;
    for (std::uint64_t n = 7; n < row.length; ++n) {
      const std::int32_t v = row.difference == DIFFERENCE_RAW_TYPE_A   ? samples[n] - a[n + 3]
                             : row.difference == DIFFERENCE_RAW_TYPE_B ? samples[n] - b[n + 5]
                                                                       : a[n + 3] - b[n + 5];
      TTraceStatistics one;
      one.Count = 1;
      one.Min = one.Max = v;
      one.MinAt = one.MaxAt = n;
      one.Sum = v;
      one.SumOfSquares = static_cast<std::uint64_t>(std::int64_t{v} * v);
      plain.Append(one);
    }
    EXPECT_EQ(ComputeTraceStatistics(stream, 7, row.length, 1), plain);
    EXPECT_EQ(ComputeTraceStatistics(stream, 7, row.length, 5), plain);
  }
}

// The mean and the RMS are rounded from the integer sums exactly, halves
// away from zero, without a sign on zero.
TEST(TraceStatistics, MeanAndRmsAreRoundedExactlyFromTheSums) {
  struct Row {
    std::int64_t sum;
    std::uint64_t squares;
    std::uint64_t count;
    const char* mean;
    const char* rms;
  };
  const Row rows[] = {
      {1, 1, 3, "0.333333", "0.577350"},
      {2, 2, 3, "0.666667", "0.816497"},
      {-2, 2, 1, "-2.000000", "1.414214"},
      {-1, 1, 2000000, "-0.000001", "0.000707"},         // -0.0000005 rounds away from zero
      {-1, 1, 3000000, "0.000000", "0.000577"},          // no "-0.000000"
      {1, 1, 4000000000000ull, "0.000000", "0.000001"},  // RMS exactly 0.0000005: halves up
      {0, 0, 5, "0.000000", "0.000000"},
      {-32768LL * 8589934592LL, 1073741824ull * 8589934592ull, 8589934592ull, "-32768.000000",
       "32768.000000"},
      {32767LL * 3, 1073676289ull * 3, 3, "32767.000000", "32767.000000"},
      {0, 0, 0, "0.000000", "0.000000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.sum << " " << row.squares << " " << row.count);
    TTraceStatistics s;
    s.Count = row.count;
    s.Sum = row.sum;
    s.SumOfSquares = row.squares;
    EXPECT_EQ(s.MeanText(), row.mean);
    EXPECT_EQ(s.RmsText(), row.rms);
  }
}

// The columns as the window's trace measures them: the reference positioned
// by taking K * r samples one Measure at a time and clearing the extremes,
// then one Measure(r) per column, the first d columns dropped.
TEST(TraceColumns, AreTheReferenceColumnsOfAViewAtColumnK) {
  const std::vector<std::int16_t> samples = RandomSamples(5000, 3);
  struct Row {
    std::uint16_t filter;
    bool correctDelay;
    std::uint16_t resolution;
    std::uint64_t offset;
  };
  const Row rows[] = {{FILTER_NONE, false, 1, 0},     {FILTER_TYPE_A, true, 1, 0},
                      {FILTER_TYPE_B, true, 4, 0},    {FILTER_TYPE_A, false, 7, 300},
                      {FILTER_TYPE_B, true, 100, 13}, {FILTER_NONE, true, 65535, 0},
                      {FILTER_TYPE_B, false, 3, 1666}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "filter " << row.filter << " correct " << row.correctDelay << " r "
                                    << row.resolution << " k " << row.offset);
    reference::MeasureSignal plain;
    plain.SetBehavior(SOURCE_BUFFER);
    plain.SetSignalData(static_cast<std::int32_t>(samples.size()), samples.data());
    plain.SetFilter(row.filter);
    const std::uint16_t d = row.correctDelay ? plain.GetDelay() : 0;
    for (std::uint64_t taken = 0; taken < row.offset * row.resolution; taken += row.resolution) {
      plain.Measure(row.resolution);
    }
    plain.ResetMeasure();

    CMeasureSignal measure;
    CMeasureDifference difference;
    measure.SetBehavior(SOURCE_BUFFER);
    measure.SetSignalData(static_cast<std::int32_t>(samples.size()), samples.data());
    TTraceColumns columns(measure, difference, false, TTrace::Filtered(row.filter, row.correctDelay),
                          row.resolution, row.offset * row.resolution);
    columns.DropDelay();
    for (int c = 0; c < 40 + d; ++c) {
      T_DATASET_FOR_DISPLAY expected;
      plain.Measure(row.resolution);
      plain.GetDisplayData(&expected);
      if (c < d) continue;
      ASSERT_EQ(columns.FirstSample(), (row.offset + c) * row.resolution);
      const TTraceColumn column = columns.Next();
      ASSERT_EQ(column.Min, expected.Min) << "column " << c;
      ASSERT_EQ(column.Max, expected.Max) << "column " << c;
    }
  }
}

}  // namespace
