// `sigmetra find` streams its FILE: in this process, with pieces made as
// small as one sample through the test hook, its lines for every trace,
// band and range are the runs FindExcursion finds one after another over
// the whole signal read at once; and the real program finds runs beyond
// sample 2^31 of a sparse raw file of more samples than a signal holds.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "InProcessRun.h"
#include "analysis/ExcursionSearch.h"
#include "cli/Commands.h"
#include "cli/StreamSeams_p.h"
#include "tests/support/RandomSamples.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WavHeader.h"

namespace {

using namespace std::chrono_literals;

// The lines of the runs FindExcursion finds one after another, at most most.
std::string Expected(const std::vector<std::int16_t>& samples, const TTrace& trace,
                     const TExcursionBounds& bounds, std::uint64_t from, std::uint64_t to,
                     std::uint64_t most) {
  const TTraceSignal signal = TTraceSignal::Buffer(samples.data(), samples.size());
  const TTraceValues values(signal, trace);
  TExactSummaries summaries;
  summaries.Build(signal, trace);
  std::string lines;
  std::uint64_t start = from;
  for (std::uint64_t printed = 0; printed < most; ++printed) {
    const TExcursion run =
        FindExcursion(values, summaries, bounds, start, TSearchDirection::Forward, from, to);
    if (!run.Found) break;
    lines += std::to_string(run.First) + "\t" + std::to_string(run.Last) + "\t" +
             std::to_string(run.Extreme) + "\n";
    start = run.Last + 1;
  }
  return lines;
}

// Quiet noise with runs above and below of one to a few hundred samples,
// the first and the last sample outside.
std::vector<std::int16_t> Excursions(std::size_t length, std::uint32_t seed) {
  std::vector<std::int16_t> samples = RandomSamples(length, seed);
  for (std::size_t i = 0; i < length; ++i) {
    const int level = (i / 37) % 5 == 1 ? 3000 : (i / 53) % 7 == 3 ? -4000 : 0;
    samples[i] = static_cast<std::int16_t>(samples[i] / 128 + level + (i % 97 == 0 ? 9000 : 0));
  }
  samples.front() = -9000;
  samples.back() = 9000;
  return samples;
}

TEST(StreamedFind, PrintsTheRunsOfTheWholeSignalOverPiecesOfAnySize) {
  TestFolder folder;
  const std::vector<int16_t> signal = Excursions(600, 3);
  std::string text;
  for (int16_t s : signal) text += std::to_string(s) + "\n";
  const std::string raw(reinterpret_cast<const char*>(signal.data()), signal.size() * 2);
  struct TFile {
    std::string name, content;
  } files[] = {{"signal.txt", text}, {"signal.raw", raw}, {"signal.wav", Pcm16MonoWavFile(signal)}};
  struct TTraceRow {
    std::vector<std::string> options;
    TTrace trace;
  } traces[] = {
      {{}, TTrace::Filtered(FILTER_NONE)},
      {{"--filter", "A"}, TTrace::Filtered(FILTER_TYPE_A)},
      {{"--filter", "B", "--correct-delay"}, TTrace::Filtered(FILTER_TYPE_B, true)},
      {{"--filter", "A", "--correct-delay"}, TTrace::Filtered(FILTER_TYPE_A, true)},
      {{"--difference", "raw-B"}, TTrace::OfDifference(DIFFERENCE_RAW_TYPE_B)},
      {{"--difference", "A-B"}, TTrace::OfDifference(DIFFERENCE_TYPE_A_TYPE_B)},
  };
  struct TBandRow {
    std::vector<std::string> options;
    TExcursionBounds bounds;
  } bands[] = {
      {{"--above", "1000"}, {false, 0, true, 1000}},
      {{"--below", "-1000", "--above", "2000"}, {true, -1000, true, 2000}},
      {{"--below=-100"}, {true, -100, false, 0}},
  };
  struct TRange {
    std::vector<std::string> options;
    std::uint64_t from, to, most;
  } ranges[] = {
      {{}, 0, UINT64_MAX, UINT64_MAX},
      {{"--from", "38", "--to", "300"}, 38, 300, UINT64_MAX},
      {{"--from", "63", "--to", "99999"}, 63, 99999, UINT64_MAX},
      {{"--max", "3"}, 0, UINT64_MAX, 3},
      {{"--from", "7", "--max", "1"}, 7, UINT64_MAX, 1},
  };
  for (const TFile& file : files) {
    const std::string path = folder.Write(file.name, file.content);
    for (const TTraceRow& trace : traces) {
      for (const TBandRow& band : bands) {
        for (const TRange& range : ranges) {
          const std::string expected =
              Expected(signal, trace.trace, band.bounds, range.from, range.to, range.most);
          for (std::size_t pieceSamples : {1, 7, 64, 0}) {
            std::vector<std::string> arguments = {"find"};
            for (const auto* options : {&trace.options, &band.options, &range.options})
              arguments.insert(arguments.end(), options->begin(), options->end());
            arguments.push_back(path);
            SCOPED_TRACE(testing::PrintToString(arguments) + " pieces of " + std::to_string(pieceSamples));
            const TInProcessRun run = RunInProcess(arguments, pieceSamples);
            EXPECT_EQ(run.Status, 0) << run.Err;
            EXPECT_EQ(run.Err, "");
            EXPECT_EQ(run.Out, expected);
          }
        }
      }
    }
  }
}

// A run at every other sample: as many lines as runs, over small pieces.
TEST(StreamedFind, PrintsARunAtEveryOtherSample) {
  TestFolder folder;
  std::vector<int16_t> signal(20000);
  for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = static_cast<int16_t>(i % 2 ? 30000 - i : -1);
  const std::string path = folder.Write(
      "alternating.raw", std::string(reinterpret_cast<const char*>(signal.data()), signal.size() * 2));
  const std::string expected =
      Expected(signal, TTrace::Filtered(FILTER_NONE), {true, -30000, true, 0}, 0, UINT64_MAX, UINT64_MAX);
  ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 10000);
  for (std::size_t pieceSamples : {1, 7, 4096, 0}) {
    SCOPED_TRACE("pieces of " + std::to_string(pieceSamples));
    const TInProcessRun run = RunInProcess({"find", "--below", "-30000", "--above", "0", path}, pieceSamples);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(run.Out == expected) << run.Out.substr(0, 200);
  }
}

// The messages of an empty range need the signal's length, known at its
// end; nothing is printed before them.
TEST(StreamedFind, EmptyRangesAreToldAsOfTheWholeSignal) {
  TestFolder folder;
  const std::string three = folder.Write("three.txt", "1\n2000\n3\n");
  const std::string none = folder.Write("none.txt", "");
  struct Row {
    std::vector<std::string> arguments;
    std::string message;
  } rows[] = {
      {{"find", "--above", "0", none}, "sigmetra: empty range: " + none + " holds no samples\n"},
      {{"find", "--above", "0", "--filter", "B", "--correct-delay", three},
       "sigmetra: empty range: the 3 samples of " + three + " are no more than the filter's delay of 5\n"},
      {{"find", "--above", "0", "--from", "3", "--to", "9", three},
       "sigmetra: empty range: from 3 to 3 (" + three + " has values for samples 0 to 2)\n"},
      {{"find", "--above", "0", "--from", "5", "--max", "0", three},
       "sigmetra: empty range: from 5 to 3 (" + three + " has values for samples 0 to 2)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    const TInProcessRun run = RunInProcess(row.arguments, 1);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, row.message);
  }
}

}  // namespace

namespace {

// More samples than a signal holds, from a sparse file that costs no disk:
// 2^31 + 10 signed 8-bit samples, zero but for a maximum and a minimum
// beyond sample 2^31, found whole with status 0.
TEST(StreamedFind, FindsRunsBeyondTheSamplesASignalHolds) {
  TestFolder folder;
  const std::string path = folder.PathOf("long.bin");
  const std::uint64_t count = (std::uint64_t{1} << 31) + 10;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const char high = 0x7f, low = static_cast<char>(0x80);
  ASSERT_EQ(pwrite(fd, &high, 1, (std::int64_t{1} << 31) + 1), 1);
  ASSERT_EQ(pwrite(fd, &low, 1, (std::int64_t{1} << 31) + 5), 1);
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(count)), 0);
  close(fd);
  ChildProcess child(SIGMETRA_PATH, ChildProcess::Input::Closed, ChildProcess::OutputTo::Pipe, "",
                     {"find", "--format", "s8", "--below", "-30000", "--above", "30000", path});
  ASSERT_TRUE(child.Wait(300000ms)) << "sigmetra did not end";
  std::remove(path.c_str());
  EXPECT_EQ(child.ExitStatus(), 0);
  EXPECT_EQ(child.Errors(), "");
  EXPECT_EQ(child.Output(), "2147483649\t2147483649\t32512\n2147483653\t2147483653\t-32768\n");
}

}  // namespace
