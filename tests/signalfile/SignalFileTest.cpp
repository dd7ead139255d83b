/*
 * Checks what a read leaves in the sample store and in the progress against a plain, independent
 * reading of the same bytes. Fixed cases and random texts are written to a test folder and read
 * with many chunk sizes, store steps and thread counts, so that a result depending on where a
 * chunk or range ends shows up as a difference. Other tests steer a read from inside through the
 * chunk hook, which counts chunks, checks the progress and sets the cancel flag at a chosen chunk.
 * The rest give names that cannot be read as a file, under a time limit where a read could block.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "SignalFileFixtures.h"
#include "signalfile/SignalFile.h"

namespace {

struct FileCase {
  String name;
  // Written to the file as it stands. A case with a NUL inside must be built with an explicit
  // length, or the literal would be cut at the NUL: "1\n2\n\0003\n" is 7 bytes, the three octal
  // digits being the NUL and the 3 a character of its own.
  String bytes;
  std::vector<int16_t> samples;
};

String Repeat(char c, size_t n) { return String(n, c); }

// Signal files and the samples they hold.
const std::vector<FileCase> kFileCases = {
    {"CR LF", "100\r\n-100\r\n0\r\n", {100, -100, 0}},
    {"LF", "100\n-100\n0\n", {100, -100, 0}},
    {"CR", "100\r-100\r0\r", {100, -100, 0}},
    {"missing last line end", "100\n-100\n0", {100, -100, 0}},
    {"missing last line end CR", "100\r-100\r0", {100, -100, 0}},
    {"word ends reading", "1\n2\nword\n3\n", {1, 2}},
    {"LF CR leaves an empty line", "1\n\r2\n", {1}},
    {"CR CR leaves an empty line", "1\r\r2\r", {1}},
    {"empty line in the middle", "1\n\n2\n", {1}},
    {"empty first line", "\n1\n", {}},
    {"empty file", "", {}},
    {"NUL ends the text", String("1\n2\n\0003\n", 7), {1, 2}},
    {"NUL ends a line", String("12\0003\n", 5), {12}},
    {"NUL after CR", String("7\r\0\n8\n", 6), {7}},
    {"byte-order mark",
     "\xEF\xBB\xBF"
     "1\n2\n",
     {}},
    {"header line", "value\n1\n2\n", {}},
    {"two columns", "1,2\n3,4\n", {}},
    {"leading blanks", "  5\n", {5}},
    {"trailing blank", "5 \n6\n", {}},
    {"leading tab", "\t5\n", {}},
    {"leading zeros are decimal", "012\n", {12}},
    {"hex dollar", "$7FFF\n", {32767}},
    {"hex x", "x10\n", {16}},
    {"hex 0x", "0x10\n", {16}},
    {"hex all ones", "$FFFFFFFF\n", {-1}},
    {"nine hex digits with a leading zero", "$0FFFFFFFF\n", {-1}},
    {"nine significant hex digits", "$1FFFFFFFF\n", {}},
    {"just out of range", "1\n2147483648\n", {1}},
    {"lowest value", "-2147483648\n", {0}},
    {"40000 cut to 16 bits", "40000\n", {-25536}},
    {"65535 cut to 16 bits", "65535\n", {-1}},
    {"65536 cut to 16 bits", "65536\n", {0}},
    {"-32769 cut to 16 bits", "-32769\n", {32767}},
    {"sign and blank", "- 5\n", {}},
    {"prefix without digits", "0x\n", {}},
    {"line end at the very end adds nothing", "1\r\n", {1}},
    {"long run of blanks", Repeat(' ', 5000) + "5\r\n6", {5, 6}},
    {"long run of zeros", "-" + Repeat('0', 3000) + "7\n" + Repeat('0', 3000) + "\n", {-7, 0}},
    {"long run of hex zeros", "0x" + Repeat('0', 3000) + "FFFF\n", {-1}},
    {"zeros then a hex prefix", Repeat('0', 3000) + "x1\n", {}},
    {"long invalid line", "1\n" + Repeat('9', 3000) + "\n2\n", {1}},
    {"blanks only", "1\n" + Repeat(' ', 3000) + "\n2\n", {1}},
};

TEST(ReadSignalFile, FilesTableAtEveryChunkSize) {
  const TestFolder folder;
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.name);
    const String path = folder.Write("table.csv", c.bytes);
    // The plain reading is held to the table too, since the random and cancel tests below take it
    // as their reference.
    EXPECT_EQ(PlainReadSignalFile(path), c.samples);
    EXPECT_EQ(StreamReadSignalFile(path, TSignalFileOptions{}.ChunkSize), c.samples);
    // Chunk ends fall on every byte of a short file, and on many of a long one.
    const size_t sizes = std::min<size_t>(c.bytes.size() + 1, 64);
    // The largest chunk is one byte longer than a short file: the 11 bytes of the LF case are read
    // in chunks of 1 to 12. ASSERT stops the test at the first chunk size that differs.
    for (size_t chunk = 1; chunk <= sizes; ++chunk) {
      SCOPED_TRACE("chunk size " + std::to_string(chunk));
      ASSERT_EQ(StreamReadSignalFile(path, chunk, 2), c.samples);
    }
    // Sizes around the runs of 3000 and 5000 characters. With 5001, the first chunk of the long
    // run of blanks ends between the 5 and its CR LF; with 3001, that of the zeros before a hex
    // prefix ends right after the x.
    for (size_t chunk : {size_t{997}, size_t{2999}, size_t{3001}, size_t{5001}}) {
      SCOPED_TRACE("chunk size " + std::to_string(chunk));
      ASSERT_EQ(StreamReadSignalFile(path, chunk), c.samples);
    }
    // Range ends fall on every byte of a short file too.
    for (unsigned threads : {2u, 3u, 7u, 64u}) {
      // With 64 threads, many of the short files have fewer bytes than there are threads.
      SCOPED_TRACE(std::to_string(threads) + " threads");
      for (size_t chunk : {size_t{3}, size_t{80}, TSignalFileOptions::DefaultChunkSize})
        ASSERT_EQ(StreamReadSignalFile(path, chunk, 2, threads), c.samples) << "chunk size " << chunk;
    }
  }
}

// A random signal file: mostly valid lines of every written form, mixed line
// ends, and now and then an invalid line, an LF CR or a NUL that ends it.
String RandomSignalText(std::mt19937& rng) {
  // A number from 0 to n - 1; n must not be 0. The plain remainder gives the same texts with every
  // standard library, which std::uniform_int_distribution does not promise.
  auto below = [&rng](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  const char* const invalid[] = {"",
                                 " ",
                                 "5 ",
                                 "\t5",
                                 "1,2",
                                 "abc",
                                 "2147483648",
                                 "$123456789",
                                 "-",
                                 "0x",
                                 "- 5",
                                 "+$1",
                                 "\xEF\xBB\xBF"
                                 "1",
                                 "1e3"};
  const char* const prefixes[] = {"$", "x", "X", "0x", "0X"};
  String text;
  const uint32_t lines = below(400);
  for (uint32_t i = 0; i < lines; ++i) {
    const uint32_t kind = below(1000);
    // Four lines in a thousand. They are kept rare because reading ends at such a line, and
    // whatever follows it in the file no longer tests anything.
    if (kind < 4) {
      text += invalid[below(sizeof invalid / sizeof *invalid)];
    } else if (kind < 600) {
      text += std::to_string(static_cast<int16_t>(rng()));
    } else if (kind < 750) {
      // Most of these do not fit 16 bits, so they test the cut to the low 16 bits.
      text += std::to_string(static_cast<int32_t>(rng()));
    } else if (kind < 850) {
      // Below 800 at most 3 blanks and 2 zeros; from 800 on up to 299 blanks and 199 zeros, runs
      // that stretch over several of the smaller chunks.
      text += String(below(kind < 800 ? 4 : 300), ' ');
      text += below(2) ? "+" : "";
      text += String(below(kind < 800 ? 3 : 200), '0');
      text += std::to_string(below(100000));
    } else {
      static const char digits[] = "0123456789abcdefABCDEF";
      text += prefixes[below(5)];
      text += String(below(4), '0');
      // One to eight digits after the zeros: eight significant digits are the most a line may
      // have, as the table's nine-digit case shows. The 22 leaves out the terminating NUL of the
      // digits array.
      const uint32_t count = 1 + below(8);
      for (uint32_t d = 0; d < count; ++d) text += digits[below(22)];
    }
    if (i + 1 == lines && below(2)) break;  // no line end after the last line
    const uint32_t end = below(100);
    // One line in a hundred ends in LF CR, whose CR makes an empty line and so ends reading, like
    // the invalid lines above.
    text += end < 40 ? "\n" : end < 80 ? "\r\n" : end < 99 ? "\r" : "\n\r";
  }
  // One text in five gets a NUL in front of one of its bytes. An empty text is left out first, as
  // below(0) would divide by zero.
  if (!text.empty() && below(5) == 0) text.insert(below(static_cast<uint32_t>(text.size())), 1, '\0');
  return text;
}

TEST(ReadSignalFile, MatchesThePlainReadingOnRandomFiles) {
  const TestFolder folder;
  // The fixed seed makes a failing file come up again under the same number. The step and thread
  // counts below are drawn from the same generator, so adding or removing a draw changes every
  // later file.
  std::mt19937 rng(20240611);
  for (int file = 0; file < 300; ++file) {
    SCOPED_TRACE("random file " + std::to_string(file));
    const String path = folder.Write("random.csv", RandomSignalText(rng));
    const std::vector<int16_t> plain = PlainReadSignalFile(path);
    // The last size, 1 MiB, is larger than any text made here (under 400 lines of about 500 bytes
    // at most), so it takes the whole file in one chunk.
    for (size_t chunk : {1, 2, 3, 4, 7, 13, 64, 1000, 1 << 20}) {
      SCOPED_TRACE("chunk size " + std::to_string(chunk));
      ASSERT_EQ(StreamReadSignalFile(path, chunk, 1 + rng() % 70), plain);
      const auto threads = static_cast<unsigned>(2 + rng() % 15);
      ASSERT_EQ(StreamReadSignalFile(path, chunk, 1, threads), plain) << threads << " threads";
    }
  }
}

TEST(ReadSignalFile, FileThatCannotBeReadYieldsNoSamples) {
  const TestFolder folder;
  const String missing = folder.PathOf("does_not_exist.csv");
  std::remove(missing.c_str());
  for (const String& path : {missing, folder.Path()}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(PlainReadSignalFile(path).empty());
    TSignalSamples samples;
    samples.Add(5);  // from an earlier read: replaced
    ReadSignalFile(path, samples);
    EXPECT_EQ(samples.Count(), 0u);
  }
}

// A read that fails is told apart from the file's end through the progress:
// /proc/self/mem is a regular file whose first read fails (EIO), read as
// text and, by a raw name linked to it, as raw samples.
TEST(ReadSignalFile, ReadThatFailsIsReportedInTheProgress) {
  const String failing = "/proc/self/mem";
  // Some environments refuse to open it; the test is then skipped, not failed.
  if (access(failing.c_str(), R_OK) != 0) GTEST_SKIP() << failing << " cannot be opened here";
  const TestFolder folder;
  const String raw = folder.PathOf("memory.raw");
  ASSERT_EQ(symlink(failing.c_str(), raw.c_str()), 0);
  const String good = folder.Write("good.csv", "1\n2\n");
  struct Row {
    String path;
    int readError;
    size_t samples;
  };
  // The last row makes sure that an ordinary end of file leaves the error at 0.
  for (const Row& row : {Row{failing, EIO, 0}, Row{raw, EIO, 0}, Row{good, 0, 2}}) {
    SCOPED_TRACE(row.path);
    TSignalFileProgress progress;
    TSignalFileOptions options;
    options.Progress = &progress;
    TSignalSamples samples;
    ReadSignalFile(row.path, samples, options);
    EXPECT_EQ(progress.ReadError, row.readError);
    EXPECT_EQ(samples.Count(), row.samples);
  }
}

// Reads path on a thread of its own: a read that blocks or never ends makes
// the test program fail within the bound instead of hanging.
std::vector<int16_t> ReadWithinBound(const String& path) {
  // The promise is shared with the detached thread and path is copied into it, so neither depends
  // on this call's frame. Joining the thread, or using std::async, whose future waits in its
  // destructor, would hang along with the read.
  auto done = std::make_shared<std::promise<std::vector<int16_t>>>();
  std::future<std::vector<int16_t>> result = done->get_future();
  std::thread([path, done] {
    TSignalSamples samples;
    samples.Add(5);  // from an earlier read: replaced
    ReadSignalFile(path, samples);
    done->set_value(SamplesOf(samples));
  }).detach();
  if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    std::fprintf(stderr, "reading %s did not return\n", path.c_str());
    // A thread stuck in a read cannot be stopped from here, so the whole program ends.
    std::abort();
  }
  return result.get();
}

TEST(ReadSignalFile, NameThatIsNotARegularFileYieldsNoSamplesAndReturns) {
  const TestFolder folder;
  const String fifo = folder.PathOf("fifo.csv");
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);  // no writer ever opens it

  const String socketPath = folder.PathOf("socket.csv");
  std::remove(socketPath.c_str());
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a short fixed array; the length is checked before the copy, which includes the
  // terminating NUL.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
      << std::strerror(errno);
  ASSERT_EQ(listen(listener, 1), 0);

  struct NameCase {
    const char* name;
    String path;
  };
  // These go wrong in different ways if opened and read like a file: opening a FIFO for reading
  // normally waits for a writer, and /dev/zero has no end.
  for (const NameCase& c : {NameCase{"FIFO without a writer", fifo}, NameCase{"/dev/null", "/dev/null"},
                            NameCase{"/dev/zero", "/dev/zero"}, NameCase{"directory", folder.Path()},
                            NameCase{"Unix socket", socketPath}}) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ReadWithinBound(c.path).empty());
  }
  close(listener);
  // Closing the listener does not remove the name that bind created.
  std::remove(socketPath.c_str());
  std::remove(fifo.c_str());
}

// Lines of every length and line end, so that chunk ends fall inside lines,
// between a CR and its LF and right after a line end.
String ProgressText() {
  String text;
  for (int i = 0; i < 60; ++i)
    text += std::to_string((i * 7919) % 70001 - 35000) + (i % 3 ? "\n" : i % 2 ? "\r" : "\r\n");
  return text;
}

// The plain reading of the text up to its last line end within the first
// bytes: the lines whose end had been read.
std::vector<int16_t> PlainReadLinesEndedWithin(const String& text, size_t bytes) {
  const String read = text.substr(0, std::min(bytes, text.size()));
  // A CR alone already ends its line. The progress text starts "-35000\r\n", so its first 7 bytes
  // end between the CR and the LF and still give one sample, 30536 after the cut. Without a line
  // end the range is empty.
  const size_t end = read.find_last_of("\r\n");
  return PlainReadSignalText(read.data(), read.data() + (end == String::npos ? 0 : end + 1));
}

TEST(ReadSignalFile, ReportsProgressAndEndsBeforeTheNextChunkWhenCancelled) {
  const TestFolder folder;
  const String text = ProgressText();
  const String path = folder.Write("progress.csv", text);
  constexpr size_t kChunk = 7;
  // Right only while the text's length is not a multiple of 7: 50 bytes give 50 / 7 + 1 = 8
  // chunks, the last of one byte. Keep this in mind when changing ProgressText.
  const size_t chunks = text.size() / kChunk + 1;  // the last one short
  // Cancelled after k chunks, for every k; never cancelled at the end.
  for (size_t k = 0; k <= chunks + 1; ++k) {
    SCOPED_TRACE("cancelled after chunk " + std::to_string(k));
    TSignalFileProgress progress;
    // The hook first runs after a chunk, so it can never match k = 0; that cancel has to be set
    // before the read.
    progress.Cancel = k == 0;
    std::vector<std::uint64_t> reported;
    TSignalFileOptions options;
    options.ChunkSize = kChunk;
    options.Progress = &progress;
    // Declared after the variables it captures by reference, so that it is unset before they are
    // destroyed.
    const ChunkReadHook hook([&](std::uint64_t bytesRead) {
      reported.push_back(bytesRead);
      EXPECT_EQ(progress.BytesRead, bytesRead);
      if (reported.size() == k) progress.Cancel = true;
    });
    TSignalSamples samples(2);
    ReadSignalFile(path, samples, options);

    EXPECT_EQ(progress.FileSize, text.size());
    const size_t read = std::min(k, chunks);
    ASSERT_EQ(reported.size(), read);
    for (size_t i = 0; i < read; ++i) EXPECT_EQ(reported[i], std::min((i + 1) * kChunk, text.size()));
    EXPECT_EQ(progress.BytesRead, std::min(read * kChunk, text.size()));
    // A cancel drops the line still unfinished at the chunk's end. At k = chunks the cancel comes
    // after the last chunk and nothing is missing.
    EXPECT_EQ(SamplesOf(samples),
              k < chunks ? PlainReadLinesEndedWithin(text, k * kChunk) : PlainReadSignalFile(path));
  }
}

TEST(ReadSignalFile, CancelFromAnotherThreadKeepsTheSamplesReadSoFar) {
  const TestFolder folder;
  const String text = ProgressText();
  const String path = folder.Write("cancel.csv", text);
  constexpr size_t kChunk = 100;
  TSignalFileProgress progress;
  std::mutex mutex;
  std::condition_variable changed;
  bool firstChunkRead = false;
  TSignalFileOptions options;
  options.ChunkSize = kChunk;
  options.Progress = &progress;
  // The load waits after its first chunk until it is cancelled.
  const ChunkReadHook hook([&](std::uint64_t) {
    std::unique_lock<std::mutex> lock(mutex);
    firstChunkRead = true;
    changed.notify_all();
    // The wait gives up the mutex, which lets the test thread set the flag. The time limit turns a
    // missed signal into a failure instead of a hang.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return progress.Cancel.load(); }));
  });
  TSignalSamples samples;
  std::thread load([&] { ReadSignalFile(path, samples, options); });
  {
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return firstChunkRead; }));
    // Set with the mutex held, though the flag is atomic: otherwise the change and its
    // notification could fall between the hook's check and its sleep, and be missed. The block
    // must end before the join, because the hook needs the mutex again to wake up.
    progress.Cancel = true;
    changed.notify_all();
  }
  load.join();
  EXPECT_EQ(progress.BytesRead, kChunk);
  EXPECT_EQ(SamplesOf(samples), PlainReadLinesEndedWithin(text, kChunk));
  // Without this, two empty results would pass the comparison above.
  EXPECT_FALSE(SamplesOf(samples).empty());
}

TEST(ReadSignalFile, StopsAtTheSampleLimit) {
  const TestFolder folder;
  const String path = folder.Write("limit.csv", "1\n2\n3\n4\n");
  struct LimitCase {
    size_t limit;
    std::vector<int16_t> samples;
  };
  // A limit of 0 means no samples, not an unlimited read; a limit of 4 equals what the file holds.
  for (const LimitCase& c : {LimitCase{0, {}}, LimitCase{3, {1, 2, 3}}, LimitCase{4, {1, 2, 3, 4}}}) {
    for (unsigned threads : {0u, 3u}) {
      SCOPED_TRACE("limit " + std::to_string(c.limit) + ", threads " + std::to_string(threads));
      TSignalSamples samples;
      TSignalFileOptions options;
      options.MaxSamples = c.limit;
      options.Threads = threads;
      ReadSignalFile(path, samples, options);
      EXPECT_EQ(SamplesOf(samples), c.samples);
    }
  }
}

TEST(ReadSignalFile, ReadsNoChunkAfterTheLineThatEndsReading) {
  const TestFolder folder;
  const String path = folder.Write("after_the_end.csv", "1\n2\nx\n3\n4\n5\n6\n");
  TSignalFileProgress progress;
  int chunks = 0;
  TSignalFileOptions options;
  options.ChunkSize = 6;  // the first chunk ends with the invalid line
  options.Progress = &progress;
  const ChunkReadHook hook([&](std::uint64_t) { ++chunks; });
  TSignalSamples samples;
  ReadSignalFile(path, samples, options);
  EXPECT_EQ(SamplesOf(samples), (std::vector<int16_t>{1, 2}));
  // Reading all 14 bytes would have taken three chunks.
  EXPECT_EQ(chunks, 1);
  EXPECT_EQ(progress.BytesRead, 6u);
}

// On several threads the file is read twice (lines counted, then
// converted): the progress runs to the file's size once, and a cancel at any
// chunk of either reading keeps the file's first samples, none after a gap.
TEST(ReadSignalFile, CancelOnSeveralThreadsKeepsAStartOfTheFile) {
  std::mt19937 rng(7);
  String text;
  for (int i = 0; i < 3000; ++i)
    text += std::to_string(static_cast<int16_t>(rng())) + (i % 5 ? "\n" : "\r\n");
  const TestFolder folder;
  const String path = folder.Write("cancel_threads.csv", text);
  const std::vector<int16_t> all = PlainReadSignalFile(path);
  constexpr size_t kChunk = 512;
  size_t chunks = 0;  // of a read that is never cancelled
  size_t lastKept = 0;
  // Each round cancels one chunk later, until a read finishes before its hook has counted to k.
  for (size_t k = 0;; ++k) {
    SCOPED_TRACE("cancelled after chunk " + std::to_string(k));
    ASSERT_LT(k, 1000u) << "the read never ends";
    TSignalFileProgress progress;
    progress.Cancel = k == 0;
    // Atomic because the hook may run on several threads at once.
    std::atomic<size_t> reported{0};
    std::atomic<bool> backwards{false};
    const ChunkReadHook hook([&](std::uint64_t) {
      // Each thread compares the progress only with what it saw itself; with one shared value, a
      // thread delayed between its load and its store would look like a step back. A thread that
      // lives through several reads, such as the test's own, starts again at 0 when k changes.
      static thread_local std::uint64_t seen = 0;
      static thread_local size_t seenInRead = ~size_t{0};
      if (seenInRead != k) {
        seen = 0;
        seenInRead = k;
      }
      const std::uint64_t now = progress.BytesRead;
      if (now < seen) backwards = true;
      seen = now;
      // The increment gives every call its own number, so exactly one call cancels.
      if (++reported == k) progress.Cancel = true;
    });
    TSignalFileOptions options;
    options.ChunkSize = kChunk;
    options.Threads = 4;
    options.Progress = &progress;
    TSignalSamples samples;
    ReadSignalFile(path, samples, options);
    const std::vector<int16_t> read = SamplesOf(samples);
    EXPECT_FALSE(backwards) << "the progress went back";
    EXPECT_LE(progress.BytesRead, text.size());
    // Must come before std::equal, which would run past the end of all if more samples had been
    // read.
    ASSERT_LE(read.size(), all.size());
    EXPECT_TRUE(std::equal(read.begin(), read.end(), all.begin())) << "not the file's first samples";
    if (k > 0 && !progress.Cancel) {
      EXPECT_EQ(read, all);
      EXPECT_EQ(progress.BytesRead, text.size());
      chunks = reported;
      break;
    }
    lastKept = std::max(lastKept, read.size());
  }
  // Counting and converting each pass over the whole text: 20000 bytes would need at least 2 *
  // 20000 / 512 = 78 chunks, about twice what a single reading takes.
  EXPECT_GE(chunks, 2 * text.size() / kChunk) << "not read twice";
  EXPECT_GT(lastKept, 0u) << "no cancel kept samples";
}

}  // namespace
