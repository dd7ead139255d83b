// `sigmetra spectrum` streams its FILE: in this process, with pieces made
// as small as a sample through the test hook, its output for every trace
// and range equals that of the spectrum of the whole signal in memory, and
// an empty range is told as of the whole signal; and it measures past the
// samples a signal holds.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "InProcessRun.h"
#include "analysis/Spectrum.h"
#include "cli/Commands.h"
#include "cli/StreamSeams_p.h"
#include "tests/support/RandomSamples.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WavHeader.h"

namespace {

// The lines of the spectrum of the whole signal in memory.
std::string Expected(const std::vector<std::int16_t>& signal, const TTrace& trace, std::uint64_t from,
                     std::uint64_t to, std::uint32_t n, double rate) {
  const TTraceValues values(TTraceSignal::Buffer(signal.data(), signal.size()), trace);
  const TSpectrum spectrum = ComputeSpectrum(values, from, to, n);
  std::string text;
  for (std::size_t k = 0; k < spectrum.Power.size(); ++k) {
    const double f = rate > 0 ? static_cast<double>(k) * rate / n : static_cast<double>(k) / n;
    const double level = SpectrumLevel(spectrum.Power[k], n);
    char line[400];
    if (std::isinf(level)) {
      std::snprintf(line, sizeof line, "%.6f\t-inf\n", f);
    } else {
      std::snprintf(line, sizeof line, "%.6f\t%.2f\n", f, std::fabs(level) < 0.005 ? 0.0 : level);
    }
    text += line;
  }
  return text;
}

TEST(StreamedSpectrum, EqualsTheSpectrumOfTheWholeSignal) {
  TestFolder folder;
  const std::vector<std::int16_t> signal = RandomSamples(140000, 21);
  const std::string raw(reinterpret_cast<const char*>(signal.data()), signal.size() * 2);
  struct TFile {
    std::string name, content;
    double rate;
  } files[] = {
      {"signal.raw", raw, 0}, {"signal.wav", Pcm16MonoWavFile(signal), 48000},  // the header's rate
  };
  struct TRow {
    const char* name;
    std::vector<std::string> options;
    TTrace trace;
    std::uint64_t from, to;
    std::uint32_t n;
  } rows[] = {
      {"None256", {"--segment", "256"}, TTrace::Filtered(FILTER_NONE), 0, UINT64_MAX, 256},
      {"TypeAFromTo",
       {"--filter", "A", "--from", "77", "--to", "135001"},
       TTrace::Filtered(FILTER_TYPE_A),
       77,
       135001,
       4096},
      {"TypeBCorrected1024",
       {"--filter", "B", "--correct-delay", "--segment", "1024"},
       TTrace::Filtered(FILTER_TYPE_B, true),
       0,
       UINT64_MAX,
       1024},
      {"AMinusB65536",
       {"--difference", "A-B", "--segment", "65536"},
       TTrace::OfDifference(DIFFERENCE_TYPE_A_TYPE_B),
       0,
       UINT64_MAX,
       65536},
      {"RawMinusAOneSegment",
       {"--difference", "raw-A", "--segment", "512", "--from", "1000", "--to", "1512"},
       TTrace::OfDifference(DIFFERENCE_RAW_TYPE_A),
       1000,
       1512,
       512},
  };
  for (const TFile& file : files) {
    const std::string path = folder.Write(file.name, file.content);
    for (const TRow& row : rows) {
      const std::string expected = Expected(signal, row.trace, row.from, row.to, row.n, file.rate);
      for (std::size_t pieceSamples : {1, 7, 4097, 0}) {
        SCOPED_TRACE(file.name + " " + row.name + " pieces of " + std::to_string(pieceSamples));
        std::vector<std::string> arguments = {"spectrum"};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        arguments.push_back(path);
        const TInProcessRun run = RunInProcess(arguments, pieceSamples);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(run.Out, expected);
      }
    }
  }
}

// The messages of an empty range need the signal's length, known at its end.
TEST(StreamedSpectrum, EmptyRangesAreToldAsOfTheWholeSignal) {
  TestFolder folder;
  const std::string three = folder.Write("three.txt", "1\n2\n3\n");
  const std::string none = folder.Write("none.txt", "");
  const std::string short300 = folder.Write("short.raw", std::string(600, '\0'));
  struct Row {
    std::vector<std::string> arguments;
    std::string message;
  } rows[] = {
      {{"spectrum", none}, "sigmetra: empty range: " + none + " holds no samples\n"},
      {{"spectrum", "--filter", "B", "--correct-delay", three},
       "sigmetra: empty range: the 3 samples of " + three + " are no more than the filter's delay of 5\n"},
      {{"spectrum", "--from", "3", "--to", "9", "--filter", "A", three},
       "sigmetra: empty range: from 3 to 3 (" + three + " has values for samples 0 to 2)\n"},
      {{"spectrum", "--segment", "256", "--filter", "A", "--correct-delay", "--from", "42", short300},
       "sigmetra: empty range: from 42 to 297 holds 255 samples, fewer than a segment of 256\n"},
      {{"spectrum", "--segment", "512", "--from", "40", short300},
       "sigmetra: empty range: from 40 to 300 holds 260 samples, fewer than a segment of 512\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments.back());
    const TInProcessRun run = RunInProcess(row.arguments, 1);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, row.message);
  }
}

// More samples than a signal holds, from a sparse file that costs no disk:
// 2^31 + 10 signed 8-bit samples, zero but for one beyond sample 2^31, in
// the last segment of the file; its spectrum is that segment's.
TEST(StreamedSpectrum, MeasuresPastTheSamplesASignalHolds) {
  TestFolder folder;
  const std::string path = folder.PathOf("long.bin");
  const std::uint64_t count = (std::uint64_t{1} << 31) + 10;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const char high = 0x7f;
  ASSERT_EQ(pwrite(fd, &high, 1, (std::int64_t{1} << 31) + 1), 1);
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(count)), 0);
  close(fd);
  const std::uint64_t from = count - 65536;
  const TInProcessRun run = RunInProcess(
      {"spectrum", "--format", "s8", "--segment", "65536", "--from", std::to_string(from), path}, 0);
  std::remove(path.c_str());
  std::vector<std::int16_t> segment(65536, 0);
  segment[(std::uint64_t{1} << 31) + 1 - from] = 0x7f00;
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out, Expected(segment, TTrace::Filtered(FILTER_NONE), 0, 65536, 65536, 0));
}

}  // namespace
