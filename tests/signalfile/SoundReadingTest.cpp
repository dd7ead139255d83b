// How sound files and raw samples are read and how each reading ends: the
// samples stored as a byte range of the file (16-bit mono WAV, W64, RF64,
// raw) read on several threads give what one thread gives, damaged sound
// files give what libsndfile gives of them or are unreadable with its
// reason, floats of a 16-bit recording read back exactly, and every end
// (Cancel, the sample limit, a file cut while it is read, a failed read)
// says so with the bytes the samples came from.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <thread>

#include "SignalFileFixtures.h"
#include "SoundFixtures.h"

namespace {

struct TReading {
  std::vector<int16_t> Samples;
  TSignalReadEnd End = TSignalReadEnd::Whole;
  std::uint64_t BytesKept = 0, BytesRead = 0;
  int ReadError = 0;
  String Reason;
};

using TAfterChunk = std::function<void(TSignalFileProgress&, std::uint64_t bytesRead)>;

// Reads path with options, afterChunk (if any) called after every chunk on
// the reading thread.
TReading Read(const String& path, TSignalFileOptions options = {}, const TAfterChunk& afterChunk = nullptr) {
  TSignalFileProgress progress;
  progress.End = TSignalReadEnd::Unreadable;  // from an earlier reading: replaced
  progress.BytesKept = 12345;
  options.Progress = &progress;
  const ChunkReadHook hook([&](std::uint64_t bytesRead) {
    if (afterChunk) afterChunk(progress, bytesRead);
  });
  TSignalSamples samples(16);
  ReadSignalFile(path, samples, options);
  return {SamplesOf(samples), progress.End,       progress.BytesKept,
          progress.BytesRead, progress.ReadError, progress.Reason};
}

TSignalFileOptions Options(unsigned threads, size_t chunkSize,
                           size_t maxSamples = TSignalFileOptions::DefaultMaxSamples) {
  TSignalFileOptions options;
  options.Threads = threads;
  options.ChunkSize = chunkSize;
  options.MaxSamples = maxSamples;
  return options;
}

// count pseudo-random samples that begin with both ends of the range.
std::vector<int16_t> RandomSamples(size_t count, std::uint32_t seed = 1) {
  std::vector<int16_t> samples(count);
  std::uint32_t state = seed * 2654435761u + 1;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    samples[i] = static_cast<int16_t>(state >> 16);
  }
  if (count > 0) samples[0] = -32768;
  if (count > 1) samples[1] = 32767;
  return samples;
}

std::vector<int16_t> Prefix(const std::vector<int16_t>& samples, size_t count) {
  return std::vector<int16_t>(samples.begin(), samples.begin() + std::min(count, samples.size()));
}

bool IsPrefix(const std::vector<int16_t>& part, const std::vector<int16_t>& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// The files whose samples are a byte range: how to write one.
struct TRangeKind {
  const char* name;
  int format;            // of libsndfile; 0 for raw samples
  bool oddByte = false;  // raw samples with an odd last byte
};
const TRangeKind kRangeKinds[] = {{"WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                  {"W64", SF_FORMAT_W64 | SF_FORMAT_PCM_16},
                                  {"RF64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16},
                                  {"raw", 0},
                                  {"raw, odd last byte", 0, true}};

// Writes samples as kind into folder; the file's path and in dataStart
// where its samples' bytes begin.
String WriteRangeFile(const TestFolder& folder, const TRangeKind& kind, const std::vector<int16_t>& samples,
                      size_t& dataStart) {
  String path;
  if (kind.format == 0) {
    path = folder.Write("samples.raw", Pcm16Bytes(samples) + (kind.oddByte ? "\x7F" : ""));
  } else {
    path = folder.PathOf("samples.sound");
    EXPECT_TRUE(WriteSoundFile(path, kind.format, 1, std::vector<short>(samples.begin(), samples.end())));
  }
  dataStart = DataStartOf(path, samples);
  EXPECT_NE(dataStart, String::npos);
  return path;
}

TEST(ReadSampleRange, SeveralThreadsGiveWhatOneThreadGives) {
  const TestFolder folder;
  for (const TRangeKind& kind : kRangeKinds) {
    for (size_t count : {size_t{1}, size_t{7}, size_t{1001}, size_t{40003}}) {
      const std::vector<int16_t> samples = RandomSamples(count, static_cast<std::uint32_t>(count));
      size_t dataStart = 0;
      const String path = WriteRangeFile(folder, kind, samples, dataStart);
      const auto size = std::filesystem::file_size(path);
      for (unsigned threads : {1u, 2u, 3u, 8u, 64u}) {
        // Chunks of one sample, of an odd number of bytes, smaller and
        // larger than a range.
        for (size_t chunkSize : {size_t{2}, size_t{7}, size_t{100}, size_t{4096}, size_t{1} << 20}) {
          SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(count) + " samples, " +
                       std::to_string(threads) + " threads, chunks of " + std::to_string(chunkSize));
          const TReading reading = Read(path, Options(threads, chunkSize));
          ASSERT_EQ(reading.Samples, samples);
          EXPECT_EQ(reading.End, TSignalReadEnd::Whole);
          EXPECT_EQ(reading.BytesKept, dataStart + 2 * count);
          EXPECT_EQ(reading.BytesRead, size);
        }
      }
    }
  }
}

// Parts of several megabytes start where a large page of the array does,
// so their lengths differ: still every sample in its place.
TEST(ReadSampleRange, LargePartsGiveEverySampleInItsPlace) {
  const TestFolder folder;
  const std::vector<int16_t> samples = RandomSamples((size_t{9} << 20) + 12345, 3);
  for (const TRangeKind& kind : {kRangeKinds[0], kRangeKinds[3]}) {
    size_t dataStart = 0;
    const String path = WriteRangeFile(folder, kind, samples, dataStart);
    for (unsigned threads : {2u, 3u}) {
      SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(threads) + " threads");
      const TReading reading = Read(path, Options(threads, TSignalFileOptions::DefaultChunkSize));
      EXPECT_TRUE(reading.Samples == samples);
      EXPECT_EQ(reading.End, TSignalReadEnd::Whole);
      EXPECT_EQ(reading.BytesKept, dataStart + 2 * samples.size());
    }
  }
}

TEST(ReadSampleRange, CancelKeepsTheFileFirstSamples) {
  const TestFolder folder;
  const std::vector<int16_t> samples = RandomSamples(40000);
  for (const TRangeKind& kind : {kRangeKinds[0], kRangeKinds[3]}) {
    size_t dataStart = 0;
    const String path = WriteRangeFile(folder, kind, samples, dataStart);
    for (unsigned threads : {1u, 4u}) {
      for (size_t cancelAfter : {size_t{1}, size_t{5}}) {
        SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(threads) + " threads, cancelled after " +
                     std::to_string(cancelAfter) + " chunks");
        std::atomic<size_t> chunks{0};
        const TReading reading =
            Read(path, Options(threads, 256), [&](TSignalFileProgress& progress, std::uint64_t) {
              if (++chunks == cancelAfter) progress.Cancel = true;
            });
        EXPECT_EQ(reading.End, TSignalReadEnd::Cancelled);
        EXPECT_TRUE(IsPrefix(reading.Samples, samples));
        EXPECT_LT(reading.Samples.size(), samples.size());
        if (threads == 1) {
          EXPECT_EQ(reading.Samples.size(), 128 * cancelAfter);
        }
        EXPECT_EQ(reading.BytesKept, dataStart + 2 * reading.Samples.size());
      }
    }
  }
}

TEST(ReadSampleRange, CancelBeforeTheFirstChunkKeepsNothing) {
  const TestFolder folder;
  const std::vector<int16_t> samples = RandomSamples(5000);
  for (const TRangeKind& kind : {kRangeKinds[0], kRangeKinds[3]}) {
    size_t dataStart = 0;
    const String path = WriteRangeFile(folder, kind, samples, dataStart);
    for (unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(threads) + " threads");
      TSignalFileProgress progress;
      progress.Cancel = true;
      TSignalFileOptions options = Options(threads, 256);
      options.Progress = &progress;
      TSignalSamples read;
      ReadSignalFile(path, read, options);
      EXPECT_EQ(read.Count(), 0u);
      EXPECT_EQ(progress.End, TSignalReadEnd::Cancelled);
      EXPECT_EQ(progress.BytesKept, dataStart);
    }
  }
}

// Formats read through libsndfile's own reading beside those read as a
// byte range.
struct TLimitKind {
  const char* name;
  int format;         // 0 for raw samples
  size_t frameBytes;  // 0 where the bytes kept are not exact (a compressed format)
};

TEST(ReadSoundFile, TheSampleLimitEndsAWholeReading) {
  const TestFolder folder;
  const std::vector<int16_t> samples = RandomSamples(30000);
  std::vector<int> wide;
  for (int16_t s : samples) wide.push_back(s * 65536);
  for (const TLimitKind& kind : {TLimitKind{"WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
                                 {"raw", 0, 2},
                                 {"24-bit WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 3},
                                 {"FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0}}) {
    String path;
    if (kind.format == 0) {
      path = folder.Write("limit.raw", Pcm16Bytes(samples));
    } else {
      path = folder.PathOf(std::string("limit.") + kind.name);
      ASSERT_TRUE(WriteSoundFile(path, kind.format, 1, wide));
    }
    const auto size = std::filesystem::file_size(path);
    const std::uint64_t dataStart = size - kind.frameBytes * samples.size();  // the data come last
    for (size_t limit :
         {size_t{0}, size_t{1}, size_t{1000}, samples.size() - 1, samples.size(), samples.size() + 5}) {
      for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(std::string(kind.name) + ", limit " + std::to_string(limit) + ", " +
                     std::to_string(threads) + " threads");
        const TReading reading = Read(path, Options(threads, 1000, limit));
        EXPECT_EQ(reading.Samples, Prefix(samples, limit));
        EXPECT_EQ(reading.End, TSignalReadEnd::Whole);
        if (kind.frameBytes > 0) {
          EXPECT_EQ(reading.BytesKept, dataStart + kind.frameBytes * reading.Samples.size());
        } else {
          EXPECT_LE(reading.BytesKept, size);
        }
      }
    }
  }
}

// A file cut while it is read: the samples before the cut, FileShrank.
TEST(ReadSoundFile, AFileCutWhileItIsReadSaysSo) {
  const TestFolder folder;
  const std::vector<int16_t> samples = RandomSamples(40000);
  std::vector<int> wide;
  for (int16_t s : samples) wide.push_back(s * 65536);
  for (const TLimitKind& kind : {TLimitKind{"WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
                                 {"raw", 0, 2},
                                 {"24-bit WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 3}}) {
    for (unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(threads) + " threads");
      String path;
      if (kind.format == 0) {
        path = folder.Write("cut.raw", Pcm16Bytes(samples));
      } else {
        path = folder.PathOf("cut.wav");
        ASSERT_TRUE(WriteSoundFile(path, kind.format, 1, wide));
      }
      const std::uint64_t dataStart = std::filesystem::file_size(path) - kind.frameBytes * samples.size();
      const size_t half = samples.size() / 2;
      // The first thread to finish a chunk cuts the file in the middle of a
      // sample; the others wait for the cut, so that each has read at most
      // its first chunk before it and the parts past the middle meet it.
      std::atomic<bool> cutting{false}, cutDone{false};
      const TReading reading = Read(path, Options(threads, 1024), [&](TSignalFileProgress&, std::uint64_t) {
        if (!cutting.exchange(true)) {
          std::filesystem::resize_file(path, dataStart + kind.frameBytes * half + 1);
          cutDone = true;
        }
        while (!cutDone) std::this_thread::yield();
      });
      EXPECT_EQ(reading.End, TSignalReadEnd::FileShrank);
      EXPECT_TRUE(IsPrefix(reading.Samples, samples));
      // Several threads may have read beyond the cut before it came.
      if (threads == 1) {
        EXPECT_EQ(reading.Samples.size(), half);
      } else {
        EXPECT_GE(reading.Samples.size(), half);
        EXPECT_LT(reading.Samples.size(), samples.size());
      }
      EXPECT_EQ(reading.BytesKept, dataStart + kind.frameBytes * reading.Samples.size());
    }
  }
}

// A read that fails after the first chunk (the reader's descriptor made a
// folder's): the samples before it, ReadFailed with the error.
TEST(ReadSoundFile, AReadThatFailsKeepsTheSamplesBeforeIt) {
  const TestFolder folder;
  const std::vector<int16_t> samples = RandomSamples(40000);
  std::vector<int> wide;
  for (int16_t s : samples) wide.push_back(s * 65536);
  for (const TLimitKind& kind : {TLimitKind{"WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
                                 {"raw", 0, 2},
                                 {"24-bit WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 3}}) {
    for (unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(threads) + " threads");
      String path;
      if (kind.format == 0) {
        path = folder.Write("failing.raw", Pcm16Bytes(samples));
      } else {
        path = folder.PathOf("failing.wav");
        ASSERT_TRUE(WriteSoundFile(path, kind.format, 1, wide));
      }
      const std::uint64_t dataStart = std::filesystem::file_size(path) - kind.frameBytes * samples.size();
      const int directory = open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ASSERT_GE(directory, 0);
      std::atomic<bool> broken{false};
      const TReading reading = Read(path, Options(threads, 1024), [&](TSignalFileProgress&, std::uint64_t) {
        if (!broken.exchange(true)) {
          const int reader = DescriptorOn(path);
          ASSERT_GE(reader, 0);
          ASSERT_EQ(dup2(directory, reader), reader);
        }
      });
      close(directory);
      EXPECT_EQ(reading.End, TSignalReadEnd::ReadFailed);
      EXPECT_EQ(reading.ReadError, EISDIR);
      EXPECT_TRUE(IsPrefix(reading.Samples, samples));
      EXPECT_LT(reading.Samples.size(), samples.size());
      if (threads == 1) {
        EXPECT_EQ(reading.Samples.size(), 1024 / 2u);  // a chunk's worth of 16-bit samples
      }
      EXPECT_EQ(reading.BytesKept, dataStart + kind.frameBytes * reading.Samples.size());
    }
  }
}

// The bytes kept of a whole reading end with the last sample, header
// included, in every uncompressed format (whose data libsndfile writes
// last).
TEST(ReadSoundFile, TheBytesKeptEndWithTheLastFrame) {
  const TestFolder folder;
  std::vector<int> frames;
  for (int i = 0; i < 6000; ++i) frames.push_back((i * 7919 % 65536 - 32768) * 65536);
  struct Row {
    const char* name;
    int format;
    int channels;
  };
  for (const Row& row :
       {Row{"16-bit WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1},
        Row{"16-bit stereo WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
        Row{"24-bit WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1},
        Row{"float WAV", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1},
        Row{"AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1}, Row{"AU", SF_FORMAT_AU | SF_FORMAT_PCM_16, 3},
        Row{"CAF", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 1}}) {
    SCOPED_TRACE(row.name);
    const String path = folder.PathOf("frames.sound");
    ASSERT_TRUE(WriteSoundFile(path, row.format, row.channels, frames));
    const TReading reading = Read(path);
    EXPECT_EQ(reading.Samples.size(), frames.size() / static_cast<size_t>(row.channels));
    EXPECT_EQ(reading.End, TSignalReadEnd::Whole);
    EXPECT_EQ(reading.BytesKept, std::filesystem::file_size(path));
    EXPECT_EQ(reading.BytesRead, std::filesystem::file_size(path));
  }
}

// A 16-bit recording stored as floats (each sample divided by 32768, the
// usual conversion) reads back exactly, also at both ends of the range;
// beyond full scale is clipped and not a number reads as 0.
TEST(ReadSoundFile, FloatsOfASixteenBitRecordingReadBackExactly) {
  const TestFolder folder;
  std::vector<int16_t> every;
  std::vector<float> stored;
  for (int v = -32768; v <= 32767; ++v) {
    every.push_back(static_cast<int16_t>(v));
    stored.push_back(static_cast<float>(v) / 32768);
  }
  for (const auto& [name, format] :
       {std::pair<const char*, int>{"float WAV", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"double W64", SF_FORMAT_W64 | SF_FORMAT_DOUBLE},
        {"float AU (big-endian)", SF_FORMAT_AU | SF_FORMAT_FLOAT},
        {"float CAF", SF_FORMAT_CAF | SF_FORMAT_FLOAT}}) {
    SCOPED_TRACE(name);
    const String path = folder.PathOf("every.sound");
    ASSERT_TRUE(WriteSoundFile(path, format, 1, stored));
    EXPECT_EQ(Read(path).Samples, every);
  }
  const std::vector<float> edges = {1.0f,
                                    -1.0f,
                                    2.0f,
                                    -2.0f,
                                    std::nanf(""),
                                    0.5f / 32768,
                                    1.5f / 32768,
                                    -32767.4f / 32768,
                                    32766.6f / 32768,
                                    std::numeric_limits<float>::infinity()};
  const String path = folder.PathOf("edges.wav");
  ASSERT_TRUE(WriteSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, edges));
  EXPECT_EQ(Read(path).Samples,
            (std::vector<int16_t>{32767, -32768, 32767, -32768, 0, 0, 2, -32767, 32767, 32767}));
}

// A sound file without samples is read whole; one whose header promises
// samples that none of its data gives is unreadable.
TEST(ReadSoundFile, AnEmptySoundFileIsWhole) {
  const TestFolder folder;
  for (const auto& [name, format] : {std::pair<const char*, int>{"WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                     {"24-bit WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
                                     {"FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                     {"AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16}}) {
    SCOPED_TRACE(name);
    const String path = folder.PathOf("empty.sound");
    ASSERT_TRUE(WriteSoundFile(path, format, 1, std::vector<int>{}));
    const TReading reading = Read(path);
    EXPECT_TRUE(reading.Samples.empty());
    EXPECT_EQ(reading.End, TSignalReadEnd::Whole);
    EXPECT_TRUE(reading.Reason.empty());
  }
}

// What a damaged file gives: what libsndfile reads of it, the samples before
// the damage; where that is nothing, the reading is unreadable with
// libsndfile's reason.
TEST(ReadSoundFile, ADamagedFileGivesWhatLibsndfileReadsOfItOrIsUnreadable) {
  const TestFolder folder;
  std::vector<int> noise;  // compresses badly: many Ogg pages and FLAC frames
  for (int16_t s : RandomSamples(60000, 7)) noise.push_back(s * 32768);
  enum TExpect { Samples, Unreadable, Either };
  struct Row {
    const char* name;
    int format;
    std::function<void(const String&)> damage;
    TExpect expect;
    const char* reason = nullptr;  // libsndfile's, when it names one
  };
  auto cutAt = [](double share) {
    return [share](const String& path) {
      const auto size = std::filesystem::file_size(path);
      std::filesystem::resize_file(path, static_cast<std::uintmax_t>(static_cast<double>(size) * share));
    };
  };
  auto cutTo = [](std::uintmax_t bytes) {
    return [bytes](const String& path) { std::filesystem::resize_file(path, bytes); };
  };
  const char* malformed = sf_error_number(SF_ERR_MALFORMED_FILE);
  const Row rows[] = {
      {"Ogg cut at 1/4", SF_FORMAT_OGG | SF_FORMAT_VORBIS, cutAt(0.25), Either},
      {"Ogg cut at 1/2", SF_FORMAT_OGG | SF_FORMAT_VORBIS, cutAt(0.5), Either},
      {"Ogg cut at 3/4", SF_FORMAT_OGG | SF_FORMAT_VORBIS, cutAt(0.75), Samples},
      {"Ogg cut in its first page", SF_FORMAT_OGG | SF_FORMAT_VORBIS, cutTo(40), Unreadable},
      {"Ogg cut after its headers", SF_FORMAT_OGG | SF_FORMAT_VORBIS, cutTo(4000), Either},
      {"CAF cut at 1/2", SF_FORMAT_CAF | SF_FORMAT_PCM_16, cutAt(0.5), Unreadable, malformed},
      {"AU claiming 0x7FFFFFF0 bytes", SF_FORMAT_AU | SF_FORMAT_PCM_16,
       [](const String& path) {
         std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
         file.seekp(8);
         file.write("\x7F\xFF\xFF\xF0", 4);  // the data size, big-endian
       },
       Unreadable},
      {"FLAC cut at 1/2", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, cutAt(0.5), Samples},
      {"WAV cut at 2/3", SF_FORMAT_WAV | SF_FORMAT_PCM_16, cutAt(2.0 / 3), Samples},
      {"WAV cut in its header", SF_FORMAT_WAV | SF_FORMAT_PCM_16, cutTo(20), Unreadable},
      {"AIFF cut in its header", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, cutTo(30), Unreadable},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const String path = folder.PathOf("damaged.sound");
    ASSERT_TRUE(WriteSoundFile(path, row.format, 1, noise));
    const std::vector<int16_t> whole = LibraryShortReading(path);
    row.damage(path);
    const TReading reading = Read(path);
    if (!reading.Samples.empty()) {
      EXPECT_NE(row.expect, Unreadable);
      EXPECT_EQ(reading.End, TSignalReadEnd::Whole);
      EXPECT_EQ(reading.Samples, LibraryShortReading(path));
      EXPECT_TRUE(IsPrefix(reading.Samples, whole)) << "not the samples before the damage";
      EXPECT_LT(reading.Samples.size(), whole.size());
    } else {
      EXPECT_NE(row.expect, Samples);
      EXPECT_EQ(reading.End, TSignalReadEnd::Unreadable);
      EXPECT_FALSE(reading.Reason.empty());
      if (row.reason) {
        EXPECT_EQ(reading.Reason, row.reason);
      }
      EXPECT_EQ(reading.BytesKept, 0u);
    }
  }
}

// Reads path with the process's standard error sent to a file: what was
// written there.
String StandardErrorOfReading(const TestFolder& folder, const String& path, TReading& reading) {
  const String errors = folder.PathOf("stderr.txt");
  std::fflush(stderr);
  const int saved = dup(2);
  const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  EXPECT_GE(file, 0);
  dup2(file, 2);
  close(file);
  reading = Read(path);
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  return FileBytes(errors);
}

// libsndfile's MPEG decoder would print notes and errors of its own on
// standard error for a cut MP3 or junk that looks like MPEG frames.
TEST(ReadSoundFile, TheMpegDecoderPrintsNothing) {
  const TestFolder folder;
  String junk;  // frame headers, each followed by bytes that are no frame
  std::uint32_t state = 5;
  for (int i = 0; i < 5000; ++i) {
    junk += "\xFF\xFB\x90\x64";
    for (int j = 0; j < 60; ++j) junk += static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
  }
  TReading reading;
  EXPECT_EQ(StandardErrorOfReading(folder, folder.Write("like mpeg.raw", junk), reading), "");
  EXPECT_TRUE(!reading.Samples.empty() || reading.End == TSignalReadEnd::Unreadable);

  std::vector<int> tone;
  for (int i = 0; i < 100000; ++i) tone.push_back(static_cast<int>(1e9 * std::sin(i * 0.01)));
  const String mp3 = folder.PathOf("cut.mp3");
  if (!WriteSoundFile(mp3, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, tone))
    GTEST_SKIP() << "the installed libsndfile cannot write MP3";
  std::filesystem::resize_file(mp3, std::filesystem::file_size(mp3) / 2);
  EXPECT_EQ(StandardErrorOfReading(folder, mp3, reading), "");
  EXPECT_FALSE(reading.Samples.empty());
  EXPECT_EQ(reading.Samples, LibraryShortReading(mp3));
}

}  // namespace
