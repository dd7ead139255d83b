// `sigmetra stats` streams its FILE: in this process, with pieces made as
// small as a few samples through the test hook, its output for every
// trace and range equals the statistics of the whole signal read at once;
// and the real program measures more samples than a signal holds, whole
// and with status 0, from a sparse raw file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "InProcessRun.h"
#include "analysis/TraceStatistics.h"
#include "cli/Commands.h"
#include "cli/StreamSeams_p.h"
#include "signalfile/SignalFile.h"
#include "tests/support/RandomSamples.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WavHeader.h"

namespace {

using namespace std::chrono_literals;

std::string Expected(const TTraceStatistics& s) {
  return "samples " + std::to_string(s.Count) + "\nmin " + std::to_string(s.Min) + " at " +
         std::to_string(s.MinAt) + "\nmax " + std::to_string(s.Max) + " at " + std::to_string(s.MaxAt) +
         "\npeak-to-peak " + std::to_string(s.PeakToPeak()) + "\nmean " + s.MeanText() + "\nrms " +
         s.RmsText() + "\n";
}

TEST(StreamedStats, EqualsTheStatisticsOfTheWholeSignal) {
  TestFolder folder;
  const std::vector<int16_t> signal = RandomSamples(500, 11);
  std::string text, csv = "a,b\n";
  for (int16_t s : signal) {
    text += std::to_string(s) + "\n";
    csv += "0," + std::to_string(s) + "\n";
  }
  const std::string raw(reinterpret_cast<const char*>(signal.data()), signal.size() * 2);
  struct TFile {
    std::string name, content;
    std::vector<std::string> options;
  } files[] = {
      {"signal.txt", text, {}},
      {"signal.csv", csv, {"--column", "b"}},
      {"signal.raw", raw, {}},
      {"signal.wav", Pcm16MonoWavFile(signal), {}},
  };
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
  const TTraceSignal whole = TTraceSignal::Buffer(signal.data(), signal.size());
  for (const TFile& file : files) {
    const std::string path = folder.Write(file.name, file.content);
    for (const TTraceRow& trace : traces) {
      const TTraceValues values(whole, trace.trace);
      for (std::size_t pieceSamples : {1, 2, 7, 64, 0}) {
        // Ranges that start and end at, before and after the pieces' bounds.
        for (std::uint64_t from : {0, 1, 6, 7, 8, 63, 64, 65}) {
          for (std::uint64_t to :
               {std::uint64_t{64}, std::uint64_t{71}, values.Length() - 1, values.Length()}) {
            if (from >= to) continue;
            SCOPED_TRACE(file.name + " " + (trace.options.empty() ? "" : trace.options[1]) + " pieces of " +
                         std::to_string(pieceSamples) + " from " + std::to_string(from) + " to " +
                         std::to_string(to));
            std::vector<std::string> arguments = {"stats", "--from", std::to_string(from), "--to",
                                                  std::to_string(to)};
            arguments.insert(arguments.end(), trace.options.begin(), trace.options.end());
            arguments.insert(arguments.end(), file.options.begin(), file.options.end());
            arguments.push_back(path);
            const TInProcessRun run = RunInProcess(arguments, pieceSamples);
            EXPECT_EQ(run.Status, 0) << run.Err;
            EXPECT_EQ(run.Out, Expected(ComputeTraceStatistics(values, from, to)));
          }
        }
      }
    }
  }
}

// The messages of an empty range need the signal's length, known at its end.
TEST(StreamedStats, EmptyRangesAreToldAsOfTheWholeSignal) {
  TestFolder folder;
  const std::string three = folder.Write("three.txt", "1\n2\n3\n");
  const std::string none = folder.Write("none.txt", "");
  struct Row {
    std::vector<std::string> arguments;
    std::string message;
  } rows[] = {
      {{"stats", none}, "sigmetra: empty range: " + none + " holds no samples\n"},
      {{"stats", "--filter", "B", "--correct-delay", three},
       "sigmetra: empty range: the 3 samples of " + three + " are no more than the filter's delay of 5\n"},
      {{"stats", "--from", "3", "--to", "9", "--filter", "A", three},
       "sigmetra: empty range: from 3 to 3 (" + three + " has values for samples 0 to 2)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments.back());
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
// beyond sample 2^31.
TEST(StreamedStats, MeasuresMoreSamplesThanASignalHoldsWhole) {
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
                     {"stats", "--format", "s8", path});
  ASSERT_TRUE(child.Wait(300000ms)) << "sigmetra did not end";
  std::remove(path.c_str());
  EXPECT_EQ(child.ExitStatus(), 0);
  EXPECT_EQ(child.Errors(), "");
  EXPECT_EQ(child.Output().rfind("samples 2147483658\nmin -32768 at 2147483653\nmax 32512 at 2147483649\n"
                                 "peak-to-peak 65280\nmean 0.000000\n",
                                 0),
            0u)
      << child.Output();
}

}  // namespace
