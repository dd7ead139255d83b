// How a text reading ended and how much of the file its samples cover:
// every end that is not one of the reading rules' own (a Cancel, a failed
// read, a file that shrank) is told apart from them, on one thread and on
// several, and from a stream.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "SignalFileFixtures.h"

namespace {

// The offsets at which the lines of text start, and its end.
std::vector<std::uint64_t> LineStarts(const String& text) {
  std::vector<std::uint64_t> starts{0};
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') starts.push_back(i + 1);
  }
  if (starts.back() != text.size()) starts.push_back(text.size());
  return starts;
}

String NumberLines(int count) {
  String text;
  for (int i = 0; i < count; ++i) text += std::to_string(i * 13 - 700) + (i % 3 ? "\n" : "\r\n");
  return text;
}

struct TReading {
  std::vector<int16_t> Samples;
  TSignalReadEnd End = TSignalReadEnd::Whole;
  std::uint64_t BytesKept = 0;
  int ReadError = 0;
};

TReading Read(const String& path, unsigned threads, size_t chunkSize,
              const std::function<void(TSignalFileProgress&, std::uint64_t)>& afterChunk = nullptr) {
  TSignalFileProgress progress;
  progress.End = TSignalReadEnd::Unreadable;  // from an earlier reading: replaced
  TSignalFileOptions options;
  options.ChunkSize = chunkSize;
  options.Threads = threads;
  options.Progress = &progress;
  const ChunkReadHook hook([&](std::uint64_t bytesRead) {
    if (afterChunk) afterChunk(progress, bytesRead);
  });
  TSignalSamples samples(16);
  ReadSignalFile(path, samples, options);
  return {SamplesOf(samples), progress.End, progress.BytesKept, progress.ReadError};
}

TEST(ReadingEnd, TheReadingRulesEndAWholeReadingAndTheBytesKeptEndWithItsLastSample) {
  struct Row {
    const char* name;
    String text;
    size_t samples;
    std::uint64_t bytesKept;
  };
  const Row rows[] = {
      {"every line", "1\n-2\r\n3\n", 3, 8},
      {"a last line without a line end", "1\n22", 2, 4},
      {"an invalid line", "1\n2\nword\n3\n", 2, 4},
      {"a NUL byte",
       String("1\n2\n3\0"
              "4\n",
              8),
       3, 5},
      {"an empty file", "", 0, 0},
      {"an invalid first line", "time\n1\n", 0, 0},
      {"a line too long for a number", "1\n" + String(200, '7') + "\n2\n", 1, 2},
  };
  const TestFolder folder;
  for (const Row& row : rows) {
    const String path = folder.Write("whole.csv", row.text);
    for (unsigned threads : {1u, 3u}) {
      for (size_t chunk : {size_t{3}, size_t{64}, size_t{4096}}) {
        SCOPED_TRACE(String(row.name) + ", " + std::to_string(threads) + " threads, chunks of " +
                     std::to_string(chunk));
        const TReading reading = Read(path, threads, chunk);
        EXPECT_EQ(reading.End, TSignalReadEnd::Whole);
        EXPECT_EQ(reading.Samples, PlainReadSignalFile(path));
        EXPECT_EQ(reading.Samples.size(), row.samples);
        EXPECT_EQ(reading.BytesKept, row.bytesKept);
      }
    }
  }
}

TEST(ReadingEnd, CancelSaysSoAndTheBytesKeptEndWithTheSamplesKept) {
  const String text = NumberLines(3000);
  const std::vector<std::uint64_t> starts = LineStarts(text);
  const TestFolder folder;
  const String path = folder.Write("cancel.csv", text);
  for (unsigned threads : {1u, 4u}) {
    for (std::uint64_t cancelAt : {std::uint64_t{1}, std::uint64_t{5000}, std::uint64_t{12000}}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, cancelled after " + std::to_string(cancelAt) +
                   " bytes");
      const TReading reading =
          Read(path, threads, 256, [&](TSignalFileProgress& progress, std::uint64_t read) {
            if (read >= cancelAt) progress.Cancel = true;
          });
      EXPECT_EQ(reading.End, TSignalReadEnd::Cancelled);
      ASSERT_LT(reading.Samples.size(), starts.size());
      EXPECT_EQ(reading.BytesKept, starts[reading.Samples.size()]);
      const std::vector<int16_t> all = PlainReadSignalFile(path);
      EXPECT_TRUE(std::equal(reading.Samples.begin(), reading.Samples.end(), all.begin()));
    }
  }
}

// A Cancel between the CR and the LF of a line end: the line counts, and the
// bytes kept take in its LF.
TEST(ReadingEnd, CancelBetweenTheCrAndTheLfOfALineEndKeepsTheWholeLineEnd) {
  const TestFolder folder;
  const String path = folder.Write("crlf.csv", "1\r\n2\r\n3\r\n");
  const TReading reading =
      Read(path, 1, 2, [](TSignalFileProgress& progress, std::uint64_t) { progress.Cancel = true; });
  EXPECT_EQ(reading.End, TSignalReadEnd::Cancelled);
  EXPECT_EQ(reading.Samples, (std::vector<int16_t>{1}));
  EXPECT_EQ(reading.BytesKept, 3u);
}

// The file is cut short while it is read, after its first chunk: the
// samples before the cut stay, and the reading says the file shrank. On
// several threads the ranges fail and the file is read again on one.
TEST(ReadingEnd, AFileThatShrinksWhileItIsReadSaysSo) {
  const String text = NumberLines(3000);
  const std::vector<std::uint64_t> starts = LineStarts(text);
  const std::vector<int16_t> all = PlainReadSignalFile(TestFolder().Write("all.csv", text));
  const TestFolder folder;
  for (unsigned threads : {1u, 4u}) {
    for (std::uint64_t cutAt : {starts[300], starts[300] + 2, std::uint64_t{0}}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, cut at " + std::to_string(cutAt));
      const String path = folder.Write("shrinking.csv", text);
      // The hook runs on every reading thread: the first to come cuts.
      std::atomic<bool> cut{false};
      const TReading reading = Read(path, threads, 256, [&](TSignalFileProgress&, std::uint64_t) {
        if (!cut.exchange(true)) {
          EXPECT_EQ(truncate(path.c_str(), static_cast<off_t>(cutAt)), 0);
        }
      });
      EXPECT_EQ(reading.End, TSignalReadEnd::FileShrank);
      // What was read before the cut, of which the last line may be cut.
      ASSERT_LE(reading.Samples.size(), all.size());
      if (!reading.Samples.empty()) {
        EXPECT_TRUE(std::equal(reading.Samples.begin(), reading.Samples.end() - 1, all.begin()));
      }
      if (cutAt == starts[300]) {
        EXPECT_EQ(reading.Samples, std::vector<int16_t>(all.begin(), all.begin() + 300));
        EXPECT_EQ(reading.BytesKept, starts[300]);
      }
    }
  }
}

// /proc/self/mem is a regular file whose first read fails (EIO).
TEST(ReadingEnd, AReadThatFailsSaysSoAndKeepsNoTextSamples) {
  const String failing = "/proc/self/mem";
  if (access(failing.c_str(), R_OK) != 0) GTEST_SKIP() << failing << " cannot be opened here";
  const TReading reading = Read(failing, 0, 4096);
  EXPECT_EQ(reading.End, TSignalReadEnd::ReadFailed);
  EXPECT_EQ(reading.ReadError, EIO);
  EXPECT_TRUE(reading.Samples.empty());
  EXPECT_EQ(reading.BytesKept, 0u);
}

// ---- Streams ----

TReading ReadStream(int fd, size_t chunkSize = 4096) {
  TSignalFileProgress progress;
  TSignalFileOptions options;
  options.ChunkSize = chunkSize;
  options.Progress = &progress;
  TSignalSamples samples(16);
  samples.Add(9);  // from an earlier reading: replaced
  ReadSignalStream(fd, samples, options);
  return {SamplesOf(samples), progress.End, progress.BytesKept, progress.ReadError};
}

// A pipe written by a thread of its own, in pieces that cut lines apart.
TEST(ReadingEnd, AStreamIsReadAsItComesByTheRulesOfAFile) {
  struct Row {
    const char* name;
    String text;
  };
  const Row rows[] = {
      {"lines", NumberLines(5000)},
      {"an invalid line", "1\n2\nword\n3\n"},
      {"a NUL byte", String("1\n2\n\0"
                            "3\n",
                            7)},
      {"a last line without a line end", "5\n6"},
      {"nothing", ""},
  };
  const TestFolder folder;
  for (const Row& row : rows) {
    for (size_t chunk : {size_t{5}, size_t{4096}}) {
      SCOPED_TRACE(String(row.name) + ", chunks of " + std::to_string(chunk));
      int ends[2];
      ASSERT_EQ(pipe(ends), 0);
      std::thread writer([&] {
        for (size_t at = 0; at < row.text.size(); at += 7) {
          const size_t piece = std::min<size_t>(7, row.text.size() - at);
          if (write(ends[1], row.text.data() + at, piece) != static_cast<ssize_t>(piece)) break;
        }
        close(ends[1]);
      });
      const TReading reading = ReadStream(ends[0], chunk);
      close(ends[0]);  // a writer still writing past the end of the text stops
      writer.join();
      const String path = folder.Write("same.csv", row.text);
      EXPECT_EQ(reading.Samples, PlainReadSignalFile(path));
      EXPECT_EQ(reading.End, TSignalReadEnd::Whole);
      EXPECT_EQ(reading.BytesKept,
                reading.Samples.empty() ? 0 : LineStarts(row.text)[reading.Samples.size()]);
    }
  }
}

// A writer that keeps its end open after the line that ends the reading
// keeps nothing waiting: the reading ends with what has come.
TEST(ReadingEnd, AStreamEndsAtItsInvalidLineWhileItsWriterGoesOn) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::atomic<bool> returned{false};
  bool closedFirst = false;
  std::thread writer([&] {
    const String text = "5\n6\nword\n";
    EXPECT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // Waits for the reading to end on its own, within a bound that keeps a
    // fault from hanging the test.
    for (int i = 0; i < 3000 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    closedFirst = !returned;
    close(ends[1]);
  });
  const TReading reading = ReadStream(ends[0]);
  returned = true;
  writer.join();
  close(ends[0]);
  EXPECT_FALSE(closedFirst) << "the reading waited for the writer to close";
  EXPECT_EQ(reading.Samples, (std::vector<int16_t>{5, 6}));
  EXPECT_EQ(reading.End, TSignalReadEnd::Whole);
}

// A stream of NUL bytes without end: the text ends at its first byte, and
// the reading ends after one chunk instead of reading on.
TEST(ReadingEnd, AStreamEndsAtItsFirstNulWithoutReadingOn) {
  const int zeros = open("/dev/zero", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(zeros, 0);
  TSignalFileProgress progress;
  TSignalFileOptions options;
  options.Progress = &progress;
  TSignalSamples samples;
  ReadSignalStream(zeros, samples, options);
  close(zeros);
  EXPECT_EQ(samples.Count(), 0u);
  EXPECT_EQ(progress.End, TSignalReadEnd::Whole);
  EXPECT_LE(progress.BytesRead, options.ChunkSize);
}

// A regular file handed over as a descriptor is read from where it stands.
TEST(ReadingEnd, AStreamIsReadFromWhereTheDescriptorStands) {
  const TestFolder folder;
  const String path = folder.Write("header.csv", "time,value\n4\n5\n");
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  ASSERT_EQ(lseek(file, 11, SEEK_SET), 11);
  const TReading reading = ReadStream(file);
  close(file);
  EXPECT_EQ(reading.Samples, (std::vector<int16_t>{4, 5}));
  EXPECT_EQ(reading.End, TSignalReadEnd::Whole);
}

TEST(ReadingEnd, AStreamThatCannotBeReadSaysSo) {
  const TReading reading = ReadStream(-1);
  EXPECT_EQ(reading.End, TSignalReadEnd::ReadFailed);
  EXPECT_EQ(reading.ReadError, EBADF);
  EXPECT_TRUE(reading.Samples.empty());
}

}  // namespace
