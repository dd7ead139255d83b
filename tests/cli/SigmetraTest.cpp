// The real sigmetra run as a child process: its output bytes, its messages
// and its exit status, for each command, each option and each error.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "LimitedRun.h"
#include "ReferenceMeasureSignal.h"
#include "analysis/Spectrum.h"
#include "analysis/TraceStatistics.h"
#include "tests/support/ExcursionReference.h"
#include "tests/support/RandomSamples.h"
#include "tests/support/WavHeader.h"

namespace {

using namespace std::chrono_literals;
using Arguments = std::vector<std::string>;

// Starts the built sigmetra on small signal files and compares its output, messages and exit
// status with literal text or with values worked out in this process. Most tests walk a table of
// argument lists: the fixture writes the input file, Sigmetra() runs the program and returns a
// RunResult, and the row's expectations are checked. Where literals would be too long, a plain
// reference measurement, filter or scan computes the expected text from the same samples. Tests
// that need a descriptor at an offset, a device or an endless pipe go through RunLimited instead.
// This bound limits the wait for a child in both cases.
constexpr auto kTimeBound = 20000ms;

// What one finished child left behind. The status stays -1 when the child did not end in time, a
// value that no test here expects.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

RunResult Sigmetra(const Arguments& arguments, ChildProcess::Input input = ChildProcess::Input::Closed,
                   ChildProcess::OutputTo output = ChildProcess::OutputTo::Pipe,
                   const std::string& inputFile = "") {
  ChildProcess child(SIGMETRA_PATH, input, output, inputFile, arguments);
  RunResult run;
  // A timeout is recorded as a failure but does not stop the test: the caller gets an empty result
  // with status -1 and its remaining rows still run.
  if (!child.Wait(kTimeBound)) {
    ADD_FAILURE() << "sigmetra did not end";
    return run;
  }
  run.status = child.ExitStatus();
  run.out = child.Output();
  run.err = child.Errors();
  return run;
}

// One line on standard error, naming the program.
void ExpectOneMessage(const RunResult& run) {
  // Searching backwards from position 0 can match only at position 0, so this is a test for a
  // prefix that does not scan the rest of the text.
  EXPECT_EQ(run.err.rfind("sigmetra: ", 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  // With exactly one newline counted above, a newline as the last byte means the message is a
  // single complete line. The check for empty text comes first because back() on an empty string
  // is undefined.
  EXPECT_TRUE(!run.err.empty() && run.err.back() == '\n') << run.err;
}

// Signal files in the shared temporary folder, named for this process and
// removed with the fixture.
class SigmetraFiles : public testing::Test {
 protected:
  // A name written more than once is listed more than once. The later removals then find nothing,
  // and their result is ignored.
  void TearDown() override {
    for (const std::string& path : paths_) std::remove(path.c_str());
  }
  // The process id keeps test processes that share the folder apart, but within one process the
  // same name overwrites the earlier file. The stream is a temporary, so it is flushed and closed
  // at the end of its statement and the child finds the whole file. Binary mode keeps the bytes as
  // given.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + "sigmetra_cli_" + std::to_string(getpid()) + "_" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    paths_.push_back(path);
    return path;
  }
  // Writes one decimal number per line, the plain text form that sigmetra reads without further
  // options.
  std::string WriteSamples(const std::string& name, const std::vector<std::int16_t>& samples) {
    std::string text;
    for (std::int16_t s : samples) text += std::to_string(s) + "\n";
    return Write(name, text);
  }
  // Paths that TearDown removes. A test that creates a file without Write, as the one with the
  // FIFO does, has to add its path here itself.
  std::vector<std::string> paths_;
};

TEST(Sigmetra, HelpAndVersionGoToStandardOutput) {
  struct Row {
    Arguments arguments;
    std::string start;
  };
  // The version row compares with the version the test was built with, newline included, while the
  // help rows fix only the start of the text, so the help can grow without a change here.
  const Row rows[] = {
      {{"--help"}, "Usage: sigmetra COMMAND"},
      {{"--version"}, std::string("sigmetra ") + SIGMETRA_VERSION + "\n"},
      {{"columns", "--help"}, "Usage: sigmetra columns"},
      {{"stats", "--help"}, "Usage: sigmetra stats"},
      {{"find", "--help"}, "Usage: sigmetra find"},
      {{"response", "--help"}, "Usage: sigmetra response"},
  };
  for (const Row& row : rows) {
    // Indexing the first argument relies on each row having at least one. A row with a single
    // argument shows it twice in the trace.
    SCOPED_TRACE(row.arguments[0] + " " + row.arguments.back());
    const RunResult run = Sigmetra(row.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind(row.start, 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

// The described buffer 0, 10, 100, 110, 100, 110 at r = 2: the columns
// (0, 10), (11, 110), (11, 110), and (0, 10) for a fourth that repeats the
// file.
TEST_F(SigmetraFiles, ColumnsOfTheDescribedBuffer) {
  const std::string file = Write("six.txt", "0\n10\n100\n110\n100\n110\n");
  struct Row {
    Arguments arguments;
    std::string out;
  };
  // Each line holds the column's first sample, its minimum and its maximum. At resolution 2 the
  // second column covers the samples 100 and 110 but starts at 11, one above the first column's
  // 10, so that the drawn columns join. Skipping that first column with --offset 1 clears the
  // extremes, and the same samples then give 100 to 110. The fourth column asked for with --count
  // starts at sample 6, past the end, where the signal begins again.
  const Row rows[] = {
      {{"columns", "--resolution", "2", file}, "0\t0\t10\n2\t11\t110\n4\t11\t110\n"},
      {{"columns", file, "--resolution=2", "--count", "4"}, "0\t0\t10\n2\t11\t110\n4\t11\t110\n6\t0\t10\n"},
      {{"columns", file}, "0\t0\t0\n1\t0\t10\n2\t11\t100\n3\t101\t110\n4\t100\t100\n5\t100\t110\n"},
      {{"columns", "--offset", "1", "--resolution", "2", file}, "2\t100\t110\n4\t100\t110\n"},
      {{"columns", "--filter", "none", "--correct-delay", "--", file},
       "0\t0\t0\n1\t0\t10\n2\t11\t100\n3\t101\t110\n4\t100\t100\n5\t100\t110\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    const RunResult run = Sigmetra(row.arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, row.out);
    EXPECT_EQ(run.err, "");
  }
}

// The columns of every option against the plain per-sample measuring
// object: positioned by taking K * r samples, extremes cleared, one
// Measure(r) per column, the first d dropped with --correct-delay.
TEST_F(SigmetraFiles, ColumnsAreThoseOfThePlainMeasurement) {
  const std::vector<std::int16_t> samples = RandomSamples(3001, 5);
  const std::string file = WriteSamples("random.txt", samples);
  // The filter appears twice: as the text given on the command line, in either case, and as the
  // constant for the reference object. The two must name the same filter, or the comparison means
  // nothing.
  struct Row {
    std::string filter;
    std::uint16_t type;
    bool correctDelay;
    std::uint16_t resolution;
    std::uint64_t offset;
    std::uint64_t count;  // 0: not given
  };
  // The rows reach the edges. Resolution 65535 is the largest accepted and puts all 3001 samples
  // into one column. Offset 3 with 700 columns of 10 runs to sample 7030, well past the end, so
  // the signal has to repeat. Offset 990 at resolution 3 starts at sample 2970 and leaves 11
  // columns before the delay is taken off.
  const Row rows[] = {
      {"none", FILTER_NONE, false, 1, 0, 0},    {"A", FILTER_TYPE_A, false, 1, 0, 0},
      {"A", FILTER_TYPE_A, true, 1, 0, 0},      {"B", FILTER_TYPE_B, true, 4, 0, 0},
      {"b", FILTER_TYPE_B, false, 7, 100, 0},   {"A", FILTER_TYPE_A, true, 100, 25, 0},
      {"B", FILTER_TYPE_B, false, 65535, 0, 0}, {"A", FILTER_TYPE_A, true, 3, 990, 0},
      {"B", FILTER_TYPE_B, false, 10, 3, 700},
  };
  for (const Row& row : rows) {
    Arguments arguments = {"columns",
                           "--filter",
                           row.filter,
                           "--resolution",
                           std::to_string(row.resolution),
                           "--offset",
                           std::to_string(row.offset)};
    if (row.correctDelay) arguments.push_back("--correct-delay");
    // A count of 0 stands for the option being left out, since sigmetra refuses --count 0 itself.
    if (row.count != 0) arguments.insert(arguments.end(), {"--count", std::to_string(row.count)});
    arguments.push_back(file);
    SCOPED_TRACE(testing::PrintToString(arguments));

    reference::MeasureSignal plain;
    plain.SetBehavior(SOURCE_BUFFER);
    plain.SetSignalData(static_cast<std::int32_t>(samples.size()), samples.data());
    plain.SetFilter(row.type);
    const std::uint16_t d = row.correctDelay ? plain.GetDelay() : 0;
    // The skipped columns are measured rather than jumped over, because the filter's output
    // depends on the samples before it. ResetMeasure then drops their extremes, so the first
    // printed column does not join onto a column that was never printed.
    for (std::uint64_t k = 0; k < row.offset; ++k) plain.Measure(row.resolution);
    plain.ResetMeasure();
    std::string expected;
    for (std::uint64_t c = 0;; ++c) {
      const std::uint64_t first = (row.offset + c) * row.resolution;
      // With a count, d extra columns are measured to make up for those dropped, so exactly count
      // lines remain. Without one, the loop ends at the first column that starts at or past the
      // end. A partly filled last column still counts: at resolution 4 the column at sample 3000
      // holds the last of the 3001 samples and is printed.
      if (row.count != 0 ? c == row.count + d : first >= samples.size()) break;
      T_DATASET_FOR_DISPLAY column;
      // Measured for the dropped columns too, since each call moves the position, the filter and
      // the extremes forward for the next one.
      plain.Measure(row.resolution);
      plain.GetDisplayData(&column);
      if (c >= d)
        expected += std::to_string(first) + "\t" + std::to_string(column.Min) + "\t" +
                    std::to_string(column.Max) + "\n";
    }
    const RunResult run = Sigmetra(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
  }
}

// The statistics of the signal through the plain per-sample filter, the
// value at n the output for sample n + d with --correct-delay.
std::string ExpectedStats(const std::vector<std::int16_t>& samples, std::uint16_t filter, bool correctDelay,
                          std::uint64_t from, std::uint64_t to, bool json) {
  reference::MeasureSignal plain;
  plain.SetBehavior(SOURCE_BUFFER);
  plain.SetSignalData(static_cast<std::int32_t>(samples.size()), samples.data());
  plain.SetFilter(filter);
  const std::uint16_t d = correctDelay ? plain.GetDelay() : 0;
  std::vector<std::int16_t> values;
  // The first d outputs are left out, so values[n] is the output for sample n + d and the list
  // ends up d shorter than the signal. The filter still has to run through them to reach its
  // state.
  for (std::size_t n = 0; n < samples.size(); ++n) {
    plain.Measure(1);
    if (n >= d) values.push_back(MeasureStateOf(plain).Value);
  }
  // Cuts an end beyond the signal, such as 99999999999 or the UINT64_MAX that stands for no --to,
  // to the number of values. With the delay corrected that number is below the sample count.
  to = std::min<std::uint64_t>(to, values.size());
  TTraceStatistics s;
  for (std::uint64_t n = from; n < to; ++n) {
    // Each value becomes statistics of a single sample, and Append merges them in order of
    // position, which makes the first of several equal extremes the one reported. The square is
    // taken in 64 bits and is never negative, so the conversion to unsigned keeps its value.
    TTraceStatistics one;
    one.Count = 1;
    one.Min = one.Max = values[n];
    one.MinAt = one.MaxAt = n;
    one.Sum = values[n];
    one.SumOfSquares = static_cast<std::uint64_t>(std::int64_t{values[n]} * values[n]);
    s.Append(one);
  }
  std::ostringstream text;
  // The mean and the root mean square are formatted by the same TTraceStatistics methods for both
  // forms. The digits themselves are pinned by the literal texts in StatsOfTheDescribedBuffer.
  if (json) {
    text << "{\"samples\": " << s.Count << ", \"min\": " << s.Min << ", \"min_at\": " << s.MinAt
         << ", \"max\": " << s.Max << ", \"max_at\": " << s.MaxAt << ", \"peak_to_peak\": " << s.PeakToPeak()
         << ", \"mean\": " << s.MeanText() << ", \"rms\": " << s.RmsText() << "}\n";
  } else {
    text << "samples " << s.Count << "\nmin " << s.Min << " at " << s.MinAt << "\nmax " << s.Max << " at "
         << s.MaxAt << "\npeak-to-peak " << s.PeakToPeak() << "\nmean " << s.MeanText() << "\nrms "
         << s.RmsText() << "\n";
  }
  return text.str();
}

TEST_F(SigmetraFiles, StatsOfTheDescribedBuffer) {
  const std::string file = Write("six.txt", "0\n10\n100\n110\n100\n110\n");
  // The values sum to 430 and their squares to 44300, so the mean is 430 / 6 = 71.666667 and the
  // rms is the root of 44300 / 6, 85.926325. The maximum 110 occurs at 3 and at 5, and the first
  // is reported.
  const RunResult run = Sigmetra({"stats", file});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "samples 6\nmin 0 at 0\nmax 110 at 3\npeak-to-peak 110\nmean 71.666667\nrms 85.926325\n");
  // The end of the range is exclusive: from 1 to 3 takes the samples 10 and 100, with mean 55 and
  // rms the root of 10100 / 2. The positions stay those in the whole signal, not in the range.
  const RunResult json = Sigmetra({"stats", "--json", "--from", "1", "--to", "3", file});
  EXPECT_EQ(json.out,
            "{\"samples\": 2, \"min\": 10, \"min_at\": 1, \"max\": 100, \"max_at\": 2, \"peak_to_peak\": 90, "
            "\"mean\": 55.000000, \"rms\": 71.063352}\n");
}

TEST_F(SigmetraFiles, StatsAreThoseOfThePlainFilter) {
  const std::vector<std::int16_t> samples = RandomSamples(5000, 9);
  const std::string file = WriteSamples("random.txt", samples);
  struct Row {
    std::string filter;
    std::uint16_t type;
    bool correctDelay;
    std::uint64_t from;
    std::uint64_t to;  // 0: not given
    bool json;
  };
  // The end 99999999999 lies far beyond the 5000 samples and is accepted as the end of the signal.
  // The last row takes only sample 4999, which exists with --correct-delay just because the delay
  // without a filter is 0. The row from 4990 comes close to the end of a trace that the delay of B
  // has shortened.
  const Row rows[] = {
      {"none", FILTER_NONE, false, 0, 0, false},      {"A", FILTER_TYPE_A, false, 0, 0, false},
      {"A", FILTER_TYPE_A, true, 0, 0, true},         {"B", FILTER_TYPE_B, false, 17, 4000, false},
      {"B", FILTER_TYPE_B, true, 4990, 0, false},     {"a", FILTER_TYPE_A, true, 2, 99999999999, true},
      {"none", FILTER_NONE, true, 4999, 5000, false},
  };
  for (const Row& row : rows) {
    Arguments arguments = {"stats", "--filter", row.filter, "--from", std::to_string(row.from)};
    if (row.to != 0) arguments.insert(arguments.end(), {"--to", std::to_string(row.to)});
    if (row.correctDelay) arguments.push_back("--correct-delay");
    if (row.json) arguments.push_back("--json");
    arguments.push_back(file);
    SCOPED_TRACE(testing::PrintToString(arguments));
    const RunResult run = Sigmetra(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, ExpectedStats(samples, row.type, row.correctDelay, row.from,
                                     row.to ? row.to : UINT64_MAX, row.json));
  }
}

// Each run of values outside the band on a line of its own, the runs cut
// to the range; no run is no line and still status 0.
TEST_F(SigmetraFiles, FindPrintsEachRun) {
  const std::string file = Write("ten.txt", "0\n10\n500\n600\n-700\n5\n3\n900\n900\n0\n");
  struct Row {
    Arguments arguments;
    std::string out;
  };
  // A line gives the run's first and last sample and the value furthest outside the band. A run
  // may change sides: with -100 and 550 as bounds, 600 at 3 and -700 at 4 are one run, and -700
  // wins by 600 to 50. Bounds are exclusive, and a range cuts runs, so --from 3 turns the run 2 to
  // 3 into 3 to 3. A --max of 0 is valid and prints nothing.
  const Row rows[] = {
      {{"find", "--above", "100", file}, "2\t3\t600\n7\t8\t900\n"},
      {{"find", "--below", "-100", "--above", "550", file}, "3\t4\t-700\n7\t8\t900\n"},
      {{"find", "--below=-699", file}, "4\t4\t-700\n"},
      {{"find", "--below", "+1", file}, "0\t0\t0\n4\t4\t-700\n9\t9\t0\n"},
      {{"find", "--above", "100", "--max", "1", file}, "2\t3\t600\n"},
      {{"find", "--above", "100", "--max", "0", file}, ""},
      {{"find", "--above", "100", "--from", "3", "--to", "8", file}, "3\t3\t600\n7\t7\t900\n"},
      {{"find", "--above", "5000", file}, ""},
      {{"find", "--below", "-100", "--above", "100", "--from", "2", "--to", "5", file}, "2\t4\t-700\n"},
      // Of two values as far outside (600 and -700), the lower.
      {{"find", "--below", "-100", "--above", "0", "--from", "3", "--to", "5", file}, "3\t4\t-700\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    const RunResult run = Sigmetra(row.arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, row.out);
    EXPECT_EQ(run.err, "");
  }
}

// The runs of a long signal, through the summaries sigmetra builds, are
// those a plain scan of the values finds.
TEST_F(SigmetraFiles, FindMatchesAPlainScan) {
  std::vector<std::int16_t> samples = RandomSamples(200000, 4);
  // Division by 64 brings the noise into -512 to 511, which leaves room for adding 3000 without
  // overflowing 16 bits. The raised part then lies between 2488 and 3511, so above 400 it is one
  // unbroken run of at least 20,000 samples. The three samples at -20000 are the opposite case, a
  // run short enough to be lost in a coarse summary.
  for (std::int16_t& s : samples) s = static_cast<std::int16_t>(s / 64);
  for (std::size_t i = 70000; i < 90000; ++i) samples[i] = static_cast<std::int16_t>(samples[i] + 3000);
  for (std::size_t i = 150000; i < 150003; ++i) samples[i] = -20000;
  const std::string file = WriteSamples("long.txt", samples);
  const TTraceSignal signal = TTraceSignal::Buffer(samples.data(), samples.size());
  // The options are what sigmetra gets. The trace, the bounds and the range say the same thing to
  // the reference search, so the two sides of a row must be changed together.
  struct Row {
    Arguments options;
    TTrace trace;
    TExcursionBounds bounds;
    std::uint64_t from, to;
  };
  const Row rows[] = {
      {{"--above", "400"}, TTrace::Filtered(FILTER_NONE), {false, 0, true, 400}, 0, UINT64_MAX},
      {{"--filter", "B", "--correct-delay", "--below", "-300", "--above", "2500"},
       TTrace::Filtered(FILTER_TYPE_B, true),
       {true, -300, true, 2500},
       0,
       UINT64_MAX},
      {{"--filter", "A", "--above", "100", "--from", "69990", "--to", "150001"},
       TTrace::Filtered(FILTER_TYPE_A),
       {false, 0, true, 100},
       69990,
       150001},
      {{"--difference", "raw-B", "--below", "-600", "--above", "600"},
       TTrace::OfDifference(DIFFERENCE_RAW_TYPE_B),
       {true, -600, true, 600},
       0,
       UINT64_MAX},
  };
  for (const Row& row : rows) {
    Arguments arguments = {"find"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    arguments.push_back(file);
    SCOPED_TRACE(testing::PrintToString(arguments));
    const TTraceValues values(signal, row.trace);
    const std::vector<std::int32_t> all = excursion_reference::AllValues(values);
    std::string expected;
    // Each search starts one sample after the last run's end, so runs come out in order and none
    // is found twice. The loop has no other end than a search that finds nothing.
    for (std::uint64_t start = row.from;;) {
      const TExcursion run =
          excursion_reference::Find(all, row.bounds, start, TSearchDirection::Forward, row.from, row.to);
      if (!run.Found) break;
      expected += std::to_string(run.First) + "\t" + std::to_string(run.Last) + "\t" +
                  std::to_string(run.Extreme) + "\n";
      start = run.Last + 1;
    }
    // Without a single run both sides would be empty and the comparison would pass without testing
    // anything.
    ASSERT_NE(expected, "");
    const RunResult run = Sigmetra(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
  }
}

TEST(Sigmetra, ResponseLines) {
  // N points give N + 1 lines, since both 0 and 0.5 are printed: with 4 the step is 0.125. The
  // columns are the frequency, the gain and the gain in decibels, where 0.117851 is -18.57 and a
  // gain of zero is written as -inf.
  const RunResult b = Sigmetra({"response", "--filter", "B", "--points", "4"});
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(b.out,
            "0.000000 1.000000 0.00\n0.125000 0.117851 -18.57\n0.250000 0.166667 -15.56\n"
            "0.375000 0.117851 -18.57\n0.500000 0.000000 -inf\n");
  const RunResult a = Sigmetra({"response", "--filter=A", "--points=2"});
  EXPECT_EQ(a.out, "0.000000 1.000000 0.00\n0.250000 0.083333 -21.58\n0.500000 0.166667 -15.56\n");
  const RunResult fallback = Sigmetra({"response", "--filter", "a"});
  // Left without --points the command prints 65 lines, so it uses 64 steps of 0.5 / 64 =
  // 0.0078125.
  EXPECT_EQ(std::count(fallback.out.begin(), fallback.out.end(), '\n'), 65);
  EXPECT_EQ(fallback.out.rfind("0.000000 1.000000 0.00\n0.007812 ", 0), 0u) << fallback.out.substr(0, 80);
}

// "-" reads standard input, a file or a pipe alike.
TEST_F(SigmetraFiles, DashReadsStandardInput) {
  const std::string file = Write("six.txt", "0\n10\n100\n110\n100\n110\n");
  const std::string expected = Sigmetra({"stats", "--filter", "A", file}).out;
  // The expected text comes from sigmetra itself, so it must not be empty, or two failed runs
  // would compare as equal.
  ASSERT_NE(expected, "");
  EXPECT_EQ(
      Sigmetra({"stats", "--filter", "A", "-"}, ChildProcess::Input::File, ChildProcess::OutputTo::Pipe, file)
          .out,
      expected);
  ChildProcess piped(SIGMETRA_PATH, ChildProcess::Input::Pipe, ChildProcess::OutputTo::Pipe, "",
                     {"stats", "--filter", "A", "-"});
  piped.Write("0\n10\n100\n110\n100\n110\n");
  // Closing the input gives sigmetra its end of file. The text has no invalid line that could end
  // it earlier, so without this the wait would run into its bound.
  piped.CloseInput();
  ASSERT_TRUE(piped.Wait(kTimeBound));
  EXPECT_EQ(piped.ExitStatus(), 0);
  EXPECT_EQ(piped.Output(), expected);
}

// Status 2 with one line and nothing on standard output for every misuse.
TEST_F(SigmetraFiles, BadUsageEndsWithStatusTwo) {
  const std::string six = Write("six.txt", "0\n10\n100\n110\n100\n110\n");
  const std::string empty = Write("empty.txt", "");
  const std::string three = Write("three.txt", "1\n2\n3\n");
  // Several rows sit just past a limit. Offset 6 at resolution 1 and offset 3 at resolution 2 both
  // start at sample 6, one past the last of the six. The rows with three samples leave nothing
  // once the filter's delay is dropped. A range from 3 to 3 is empty, and 65536 and 1000001 are
  // one above the largest resolution and point count.
  const Arguments rows[] = {
      {},
      {"frobnicate", six},
      {"--frobnicate"},
      {"columns", "--frobnicate", six},
      {"columns", "-x", six},
      {"columns", "--resolution", "0", six},
      {"columns", "--resolution", "65536", six},
      {"columns", "--resolution", "1x", six},
      {"columns", "--resolution=", six},
      {"columns", six, "--resolution"},
      {"columns", "--offset", "-1", six},
      {"columns", "--offset", "99999999999999999999999", six},
      {"columns", "--offset", "6", six},
      {"columns", "--offset", "3", "--resolution", "2", six},
      {"columns", "--count", "0", six},
      {"columns", "--filter", "C", six},
      {"columns", "--correct-delay=yes", six},
      {"columns"},
      {"columns", six, six},
      {"columns", empty},
      {"columns", "--filter", "B", "--correct-delay", three},
      {"stats", "--from", "3", "--to", "3", six},
      {"stats", "--from", "4", "--to", "2", six},
      {"stats", "--from", "6", six},
      {"stats", "--json=1", six},
      {"stats", "--filter", "A", "--correct-delay", three},
      {"stats", empty},
      {"find", six},
      {"find", "--below", "1e3", six},
      {"find", "--above", "99999999999", six},
      {"find", "--above", "", six},
      {"find", "--difference", "A-B", "--correct-delay", "--above", "1", six},
      {"find", "--above", "1", "--from", "6", six},
      {"find", "--above", "1", empty},
      {"find", "--above", "1", "--max", "-1", six},
      {"response"},
      {"response", "--filter", "none"},
      {"response", "--filter", "A", "--points", "0"},
      {"response", "--filter", "A", "--points", "1000001"},
      {"response", "--filter", "A", six},
  };
  for (const Arguments& arguments : rows) {
    // Prints the whole list instead of its first word, because the first row is empty and has no
    // element 0.
    SCOPED_TRACE(testing::PrintToString(arguments));
    const RunResult run = Sigmetra(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    ExpectOneMessage(run);
  }
}

// Status 1 with one line for an input that cannot be read.
TEST_F(SigmetraFiles, UnreadableInputEndsWithStatusOne) {
  const std::string fifo = testing::TempDir() + "sigmetra_cli_" + std::to_string(getpid()) + "_fifo";
  // Nothing ever opens this FIFO for writing. A plain blocking open for reading would wait for a
  // writer, so sigmetra has to refuse the FIFO instead of hanging until the bound.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  paths_.push_back(fifo);
  struct Row {
    Arguments arguments;
    ChildProcess::Input input;
  };
  const Row rows[] = {
      {{"stats", testing::TempDir() + "sigmetra_cli_no_such_file"}, ChildProcess::Input::Closed},
      {{"columns", testing::TempDir()}, ChildProcess::Input::Closed},
      {{"stats", fifo}, ChildProcess::Input::Closed},
      {{"columns", "-"}, ChildProcess::Input::Closed},
      {{"stats", "-"}, ChildProcess::Input::File},
      // A regular file whose read fails (EIO): an error, not an empty file.
      {{"columns", "/proc/self/mem"}, ChildProcess::Input::Closed},
      {{"find", "--above", "0", "/proc/self/mem"}, ChildProcess::Input::Closed},
      {{"find", "--above", "0", fifo}, ChildProcess::Input::Closed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    // The temporary folder is handed over as the input file, so the row that takes its standard
    // input from a file gets a directory there, which can be opened but not read.
    const RunResult run =
        Sigmetra(row.arguments, row.input, ChildProcess::OutputTo::Pipe, testing::TempDir());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    ExpectOneMessage(run);
  }
}

// Status 1 with one line for an output that cannot be written, for each
// command and for help.
TEST_F(SigmetraFiles, UnwritableOutputEndsWithStatusOne) {
  // With this many samples columns has 200,000 lines to write, far more than one buffer or pipe
  // holds. The commands with only a line or a few of output cover the other case, where the
  // failure may show only when the last bytes are written out.
  const std::string file = WriteSamples("random.txt", RandomSamples(200000, 1));
  const Arguments commands[] = {
      {"columns", file}, {"stats", file}, {"find", "--above", "0", file}, {"response", "--filter", "B"},
      {"--help"},        {"--version"}};
  for (const Arguments& arguments : commands) {
    for (ChildProcess::OutputTo output :
         {ChildProcess::OutputTo::FullDevice, ChildProcess::OutputTo::BrokenPipe,
          ChildProcess::OutputTo::Closed}) {
      SCOPED_TRACE(testing::PrintToString(arguments) + " output " + std::to_string(static_cast<int>(output)));
      const RunResult run = Sigmetra(arguments, ChildProcess::Input::Closed, output);
      // An exit status here also means that sigmetra survives the broken pipe: the default action
      // of SIGPIPE would end it by a signal, with no message.
      EXPECT_EQ(run.status, 1);
      ExpectOneMessage(run);
      EXPECT_NE(run.err.find("cannot write the output"), std::string::npos) << run.err;
    }
  }
}

// A sound file written by libsndfile: frames of channels side by side, as
// floats of full scale 1.
std::string SoundFileBytes(int format, int channels, const std::vector<float>& frames) {
  const std::string path = testing::TempDir() + "sigmetra_cli_" + std::to_string(getpid()) + "_sound";
  SF_INFO info{};
  // The tests of spectrum on sound files count on this rate: at 8000 a second, bin 8 of 256 is 250
  // Hz.
  info.samplerate = 8000;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    ADD_FAILURE() << sf_strerror(nullptr);
    return "";
  }
  // The library counts frames, not values: 6000 floats in two channels are 3000 frames.
  sf_writef_float(file, frames.data(), static_cast<sf_count_t>(frames.size() / channels));
  // Closing completes the header with the final sizes, so the file may be read back only after
  // this.
  sf_close(file);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  return bytes;
}

// "-" reads standard input as it stands and as it comes: a regular file
// from the descriptor's offset, a pipe or a device up to the text's end
// (its first NUL, however much follows), a sound file by its content
// through a pipe as well as from a file. Each gives what the same bytes
// give as a file read by name.
TEST_F(SigmetraFiles, DashReadsStandardInputFromWhereItStandsAsItComes) {
  const std::vector<std::int16_t> samples = RandomSamples(3000, 21);
  std::string text;
  for (std::int16_t s : samples) text += std::to_string(s) + "\r\n";
  std::vector<float> stereo;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // A 16-bit value divided by 32768 is exact in a float, so no sample changes on the way into
    // the sound file.
    stereo.push_back(static_cast<float>(samples[i]) / 32768.0f);
    stereo.push_back(0.5f);
  }
  const std::string wav = Pcm16MonoWavFile(samples);
  std::string unsized = wav;  // sizes unknown, as a program writing into a pipe leaves them
  // Offsets 4 and 40 are the RIFF size and the data size in the plain 44-byte WAV header. A header
  // with further chunks before the data would have its second size elsewhere.
  unsized.replace(4, 4, "\xff\xff\xff\xff");
  unsized.replace(40, 4, "\xff\xff\xff\xff");
  struct Row {
    const char* name;
    std::string file;    // what the file read by name holds
    std::string prefix;  // what standard input gives before it (a regular file at an offset)
    bool pipe;           // through a pipe, else a regular file
    bool endlessNul;     // the pipe goes on with NULs after it
  };
  const Row rows[] = {
      {"text from a file after its header line", text, "time,value\n", false, false},
      {"text through a pipe", text, "", true, false},
      {"text through a pipe that goes on with NULs", text, "", true, true},
      {"a line shorter than any sound header", "5\n", "", true, false},
      {"a WAV file at an offset", wav, "RIFF", false, false},
      {"a WAV through a pipe", wav, "", true, false},
      {"a WAV of unknown size through a pipe", unsized, "", true, false},
      {"a stereo float WAV through a pipe", SoundFileBytes(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, stereo), "",
       true, false},
      {"a FLAC file through a pipe", SoundFileBytes(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, stereo), "", true,
       false},
      {"an AIFF file at an offset",
       SoundFileBytes(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, std::vector<float>(stereo.begin(), stereo.end())),
       "12\n", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string byName = Write("by_name", row.file);
    for (const Arguments& arguments :
         {Arguments{"stats", "--filter", "B"}, Arguments{"columns", "--resolution", "7"}}) {
      Arguments named = arguments;
      named.push_back(byName);
      const RunResult expected = Sigmetra(named);
      // The run by name has to succeed first, or the run on standard input would be compared with
      // the output of a failure.
      ASSERT_EQ(expected.status, 0) << expected.err;
      Arguments dashed = arguments;
      dashed.push_back("-");
      TLimitedInput input;
      int fd = -1;
      if (row.pipe) {
        input.Pipe = true;
        input.Bytes = row.file;
        input.EndlessNul = row.endlessNul;
      } else {
        // A second file name keeps the file read by name intact. The descriptor is marked
        // close-on-exec, but the copy that RunLimited places on standard input is not, so the
        // child keeps only that copy.
        fd = open(Write("on_input", row.prefix + row.file).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // The offset belongs to the open file, which the child shares through fork and dup2, so
        // sigmetra starts reading here. After the header line time,value that is byte 11.
        ASSERT_EQ(lseek(fd, static_cast<off_t>(row.prefix.size()), SEEK_SET),
                  static_cast<off_t>(row.prefix.size()));
        input.Fd = fd;
      }
      const TLimitedRun run = RunLimited(SIGMETRA_PATH, dashed, 0, input, kTimeBound);
      // Closed before the first check that can leave the test, so a failed row does not leak it.
      if (fd >= 0) close(fd);
      ASSERT_TRUE(run.Ended) << "sigmetra did not end";
      EXPECT_EQ(run.Status, 0) << run.Err;
      // Compared as a condition because EXPECT_EQ would print both texts in full, which for
      // columns is hundreds of lines. The first 200 characters of each are enough to see the
      // difference.
      EXPECT_TRUE(run.Out == expected.out) << run.Out.substr(0, 200) << "\ninstead of\n"
                                           << expected.out.substr(0, 200);
      EXPECT_EQ(run.Err, "");
    }
  }
}

// A device that gives NULs without end is a text that ends at once: no
// samples, and sigmetra ends at once instead of taking it all in.
TEST(Sigmetra, EndlessNulsOnStandardInputHoldNoSamples) {
  const int zero = open("/dev/zero", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(zero, 0);
  TLimitedInput input;
  input.Fd = zero;
  // The 0 means no limit on the address space. The deadline is what catches a program that reads
  // on without end.
  const TLimitedRun run = RunLimited(SIGMETRA_PATH, {"stats", "-"}, 0, input, kTimeBound);
  close(zero);
  ASSERT_TRUE(run.Ended) << "sigmetra did not end";
  // An input without samples is an empty range, status 2, and not an input that failed to read,
  // which is status 1.
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, "sigmetra: empty range: standard input holds no samples\n");
}

// A writer that keeps its end of the pipe open after the line that ends
// the text keeps sigmetra waiting no longer: it answers with what has come.
TEST(Sigmetra, TextOnAPipeThatStaysOpenIsAnsweredAtItsInvalidLine) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  const std::string text = "5\n7\nx\n";
  // The six bytes fit into the pipe's buffer, so this write returns although nothing reads from
  // the pipe yet.
  ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  TLimitedInput input;
  input.Fd = ends[0];
  // The test still holds the write end during this call, so no end of file can arrive. A program
  // that waited for one would be killed at the deadline and Ended would be false. The x ends the
  // text, which leaves the two samples 5 and 7.
  const TLimitedRun run = RunLimited(SIGMETRA_PATH, {"stats", "--json", "-"}, 0, input, kTimeBound);
  close(ends[0]);
  close(ends[1]);  // only now does the writer's end close
  ASSERT_TRUE(run.Ended) << "sigmetra waited for the writer";
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out.rfind("{\"samples\": 2, \"min\": 5,", 0), 0u) << run.Out;
}

// Names and values that a message echoes are quoted: the message stays one
// line and no control sequence reaches the terminal.
TEST_F(SigmetraFiles, MessagesQuoteTheNamesTheyEcho) {
  const std::string six = Write("six.txt", "0\n10\n100\n110\n100\n110\n");
  // The file is never created. The name carries a newline and an escape sequence, and the expected
  // text below spells both out as visible characters.
  const std::string missing = testing::TempDir() + "no\nsuch\x1b[2Jfile";
  const std::string quotedMissing = testing::TempDir() + "no\\nsuch\\x1b[2Jfile";
  struct Row {
    Arguments arguments;
    int status;
    std::string says;
  };
  const Row rows[] = {
      {{"stats", missing}, 1, "cannot read " + quotedMissing + ": No such file or directory"},
      {{"columns", "--filter", "A\nB", six}, 2, "--filter takes none, A or B, not 'A\\nB'"},
      {{"columns", "--resolution", "1\x1b[31m", six}, 2, "not '1\\x1b[31m'"},
      {{"columns", "--offset", "99999999999999999999\t", six}, 2, "takes an integer from 0 to"},
      {{"stats", "--fi\rlter", six}, 2, "unknown option '--fi\\rlter'"},
      {{"sta\nts", six}, 2, "unknown command 'sta\\nts'"},
      {{"--he\x7flp"}, 2, "unknown option '--he\\x7flp'"},
      {{"stats", six, "two\nlines"}, 2, "unexpected argument 'two\\nlines'"},
      {{"response", "--filter", "A",
        "\xc2\x9b"
        "2J"},
       2,
       "unexpected argument '\\u009b2J'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    const RunResult run = Sigmetra(row.arguments);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.out, "");
    ExpectOneMessage(run);
    EXPECT_NE(run.err.find(row.says), std::string::npos) << run.err;
    // The newline is already covered by the check for one message line. These two look for the
    // other raw control bytes that the rows contain and that could act on a terminal.
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
  }
}

// The lines of `spectrum` as ComputeSpectrum gives them for the trace and
// range that the options name: f with six digits, the level with two.
std::string ExpectedSpectrum(const std::vector<std::int16_t>& samples, const TTrace& trace,
                             std::uint64_t from, std::uint64_t to, std::uint32_t n, double rate) {
  const TTraceValues values(TTraceSignal::Buffer(samples.data(), samples.size()), trace);
  // The spectrum is computed by the same function the program is built on, so this comparison
  // tests how the options choose trace, range, segment and rate, and how the lines are written.
  // The level itself is pinned by the cosine test.
  const TSpectrum spectrum = ComputeSpectrum(values, from, to, n);
  std::string text;
  for (std::size_t k = 0; k < spectrum.Power.size(); ++k) {
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(6);
    // Without a rate the frequency is in cycles per sample: bin 8 of 256 is 0.031250. With a rate
    // of 8000 the same bin is 250 Hz.
    line << (rate > 0 ? static_cast<double>(k) * rate / n : static_cast<double>(k) / n) << '\t';
    const double level = SpectrumLevel(spectrum.Power[k], n);
    line.precision(2);
    if (std::isinf(level)) {
      line << "-inf";
    } else {
      // A level that rounds to zero from below would print as -0.00, so anything nearer than 0.005
      // becomes a plain 0.
      line << (std::fabs(level) < 0.005 ? 0.0 : level);
    }
    text += line.str() + "\n";
  }
  return text;
}

// A cosine of amplitude 32767 on bin 8 of N = 256 (and of 16 for N = 512).
std::vector<std::int16_t> CosineOnBin8(std::size_t count) {
  // Eight periods in 256 samples are one period in 32, a frequency of 0.03125, which falls exactly
  // on a bin for both segment lengths used. The peak of 32767 is the largest positive 16-bit
  // value, so rounding cannot overflow.
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i)
    samples[i] = static_cast<std::int16_t>(
        std::lround(32767 * std::cos(2 * 3.14159265358979323846 * 8 * static_cast<double>(i) / 256)));
  return samples;
}

// getline drops the newlines and adds no empty last element, so the size is the number of lines
// printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(SigmetraFiles, SpectrumOfASineOnABinReadsZeroDecibelsThere) {
  const std::string file = WriteSamples("cosine.txt", CosineOnBin8(1000));
  struct Row {
    Arguments arguments;
    std::size_t lines;
    std::size_t bin;
    std::string line;
  };
  // A segment of N gives N / 2 + 1 lines, 129 for 256 and 257 for 512. A rate of 44100.5 puts bin
  // 8 at 44100.5 * 8 / 256 = 1378.140625, which shows that fractions of a rate are kept. The row
  // with --to 256 holds exactly one segment, the shortest range that works.
  const Row rows[] = {
      {{"spectrum", "--segment", "256", file}, 129, 8, "0.031250\t0.00"},
      {{"spectrum", "--segment=512", file}, 257, 16, "0.031250\t0.00"},
      {{"spectrum", "--segment", "256", "--rate", "8000", file}, 129, 8, "250.000000\t0.00"},
      {{"spectrum", "--segment", "256", "--rate", "44100.5", file}, 129, 8, "1378.140625\t0.00"},
      {{"spectrum", "--segment", "256", "--to", "256", file}, 129, 8, "0.031250\t0.00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    const RunResult run = Sigmetra(row.arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);
    // Stops the test when lines are missing, since the checks below index into the list.
    ASSERT_EQ(lines.size(), row.lines);
    EXPECT_EQ(lines[row.bin], row.line);
    EXPECT_EQ(lines[0].rfind("0.000000\t", 0), 0u) << lines[0];
  }
  const RunResult silence =
      Sigmetra({"spectrum", "--segment", "256", WriteSamples("zero.txt", std::vector<std::int16_t>(300))});
  EXPECT_EQ(silence.status, 0);
  // Silence has no power in any bin, and its level must be written as -inf instead of a number.
  EXPECT_EQ(Lines(silence.out)[128], "0.500000\t-inf");
}

TEST_F(SigmetraFiles, SpectrumTakesTheTraceAndRangeTheOptionsName) {
  const std::vector<std::int16_t> samples = RandomSamples(9000, 21);
  const std::string file = WriteSamples("random.txt", samples);
  struct Row {
    Arguments options;
    TTrace trace;
    std::uint64_t from, to;
    std::uint32_t n;
    double rate;
  };
  // The row without options fixes the defaults: the unfiltered trace, the whole signal, a segment
  // of 4096 and, with a rate of 0, frequencies in cycles per sample. An end of 99999999 goes
  // unchanged to both sides, each of which has to cut it to the signal.
  const Row rows[] = {
      {{}, TTrace::Filtered(FILTER_NONE), 0, 9000, 4096, 0},
      {{"--filter", "A"}, TTrace::Filtered(FILTER_TYPE_A), 0, 9000, 4096, 0},
      {{"--filter", "b", "--correct-delay", "--from", "100", "--to", "1500", "--segment", "256"},
       TTrace::Filtered(FILTER_TYPE_B, true),
       100,
       1500,
       256,
       0},
      {{"--difference", "raw-A", "--segment", "1024", "--to", "99999999"},
       TTrace::OfDifference(DIFFERENCE_RAW_TYPE_A),
       0,
       99999999,
       1024,
       0},
      {{"--difference", "raw-B", "--segment", "512", "--from", "7"},
       TTrace::OfDifference(DIFFERENCE_RAW_TYPE_B),
       7,
       9000,
       512,
       0},
      {{"--difference", "A-B", "--segment", "2048", "--rate", "48000"},
       TTrace::OfDifference(DIFFERENCE_TYPE_A_TYPE_B),
       0,
       9000,
       2048,
       48000},
  };
  for (const Row& row : rows) {
    Arguments arguments = {"spectrum"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    arguments.push_back(file);
    SCOPED_TRACE(testing::PrintToString(arguments));
    const RunResult run = Sigmetra(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, ExpectedSpectrum(samples, row.trace, row.from, row.to, row.n, row.rate));
  }
}

// A sound file's own rate gives the frequencies in Hz, by name and on
// standard input; --rate overrides it.
TEST_F(SigmetraFiles, SpectrumOfASoundFileIsInItsOwnHertz) {
  std::vector<float> frames(1000);
  const std::vector<std::int16_t> cosine = CosineOnBin8(frames.size());
  // Brings the cosine to a full scale of 1, as SoundFileBytes expects, so that it stands at the
  // same level as in the text file.
  for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<float>(cosine[i] / 32768.0);
  const std::string wav = Write("cosine.wav", SoundFileBytes(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, frames));
  const Arguments byName = {"spectrum", "--segment", "256", wav};
  const RunResult named = Sigmetra(byName);
  EXPECT_EQ(named.status, 0) << named.err;
  ASSERT_EQ(Lines(named.out).size(), 129u);
  EXPECT_EQ(Lines(named.out)[8], "250.000000\t0.00");  // 8 * 8000 / 256
  // The first 12 characters are the frequency and its tab. The rest of the line is compared with
  // itself, so only the frequency of the last bin, half of 8000, is checked and not its level.
  EXPECT_EQ(Lines(named.out)[128], "4000.000000\t" + Lines(named.out)[128].substr(12));
  const RunResult piped = Sigmetra({"spectrum", "--segment", "256", "-"}, ChildProcess::Input::File,
                                   ChildProcess::OutputTo::Pipe, wav);
  EXPECT_EQ(piped.out, named.out);
  // The given rate replaces the file's 8000: bin 8 moves to 8 * 1000 / 256 = 31.25 Hz.
  const RunResult rated = Sigmetra({"spectrum", "--segment", "256", "--rate", "1000", wav});
  EXPECT_EQ(Lines(rated.out)[8], "31.250000\t0.00");
}

// The process's cores (its CPU affinity, which the child inherits) change
// nothing in the output.
TEST_F(SigmetraFiles, SpectrumOnOneCoreIsTheSameAsOnAll) {
  const std::string file = WriteSamples("random.txt", RandomSamples(400000, 8));
  const Arguments arguments = {"spectrum", "--filter", "A", "--segment", "256", file};
  const RunResult all = Sigmetra(arguments);
  ASSERT_EQ(all.status, 0) << all.err;
  cpu_set_t cores;
  ASSERT_EQ(sched_getaffinity(0, sizeof cores, &cores), 0);
  // Takes the lowest core this process may use, since core 0 may be outside the allowed set and
  // setting it would then fail. The set that was just read is never empty, so the search ends.
  int first = 0;
  while (!CPU_ISSET(first, &cores)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const RunResult single = Sigmetra(arguments);
  // Restored before the outputs are compared, so that a mismatch cannot leave the tests that
  // follow on one core.
  ASSERT_EQ(sched_setaffinity(0, sizeof cores, &cores), 0);
  EXPECT_EQ(single.status, 0) << single.err;
  EXPECT_EQ(single.out, all.out);
}

// Status 2 with one line and nothing on standard output: a segment length
// or a rate out of range, and a range shorter than a segment.
TEST_F(SigmetraFiles, SpectrumMisuseEndsWithStatusTwo) {
  const std::string six = Write("six.txt", "0\n10\n100\n110\n100\n110\n");
  const std::string short255 = WriteSamples("short.txt", RandomSamples(255, 4));
  const std::string empty = Write("empty.txt", "");
  struct Row {
    Arguments arguments;
    std::string says;
  };
  // The length is checked in two steps with a message each: 128 and 131072 are out of range, while
  // 300 is in range but no power of two. Both ranges of 255 samples are one short of a segment of
  // 256, one because the file ends there and one because of --from and --to.
  const Row rows[] = {
      {{"spectrum", "--segment", "300", six}, "--segment takes a power of two from 256 to 65536, not 300"},
      {{"spectrum", "--segment", "128", six}, "--segment is out of range: 128 (it takes 256 to 65536)"},
      {{"spectrum", "--segment", "131072", six}, "--segment is out of range: 131072"},
      {{"spectrum", "--segment", "4k", six}, "--segment takes an integer"},
      {{"spectrum", "--rate", "0", six}, "--rate takes a positive number of samples per second, not '0'"},
      {{"spectrum", "--rate", "-8000", six}, "not '-8000'"},
      {{"spectrum", "--rate", "8000Hz", six}, "not '8000Hz'"},
      {{"spectrum", "--rate", "inf", six}, "not 'inf'"},
      {{"spectrum", "--rate", "nan", six}, "not 'nan'"},
      {{"spectrum", "--rate=", six}, "not ''"},
      {{"spectrum", "--difference", "A-B", "--filter", "A", six}, "--difference"},
      {{"spectrum", "--segment", "256", short255},
       "empty range: from 0 to 255 holds 255 samples, fewer than a segment of 256"},
      {{"spectrum", "--segment", "256", "--from", "100", "--to", "355",
        WriteSamples("r.txt", RandomSamples(1000, 4))},
       "empty range: from 100 to 355 holds 255 samples"},
      {{"spectrum", six}, "empty range: from 0 to 6 holds 6 samples, fewer than a segment of 4096"},
      {{"spectrum", "--from", "6", six}, "empty range: from 6 to 6"},
      {{"spectrum", empty}, "empty range: "},
      {{"spectrum", "--segment", "256"}, "FILE"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    const RunResult run = Sigmetra(row.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    ExpectOneMessage(run);
    EXPECT_NE(run.err.find(row.says), std::string::npos) << run.err;
  }
  const RunResult help = Sigmetra({"spectrum", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: sigmetra spectrum", 0), 0u) << help.out;
  // The two spaces before and after the name match its own entry in the list of commands, not a
  // mention elsewhere in the help.
  EXPECT_NE(Sigmetra({"--help"}).out.find("\n  spectrum  "), std::string::npos);
}

}  // namespace
