// Memory running out while a sound file or raw samples are read: the
// allocations of the reading (the array of the samples, its growths, the
// frames buffer, the threads) are replaced (tests/support/ReplacedAllocation.h)
// so that the Nth fails, alone or with all after it, for every N until a
// reading completes. The samples kept are always the file's first ones; a
// reading that keeps them all is Whole, one that keeps fewer ran out of
// memory, and the bytes kept end with the last sample kept.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <vector>

#include "SignalFileFixtures.h"
#include "SoundFixtures.h"
#include "tests/support/ReplacedAllocation.h"

namespace {

std::atomic<long> failFrom{0};  // 0: none fails
std::atomic<bool> onlyThatOne{false};
std::atomic<long> allocations{0};
std::atomic<bool> failed{false};
std::atomic<std::size_t> limitBytes{0};  // larger allocations fail; 0: none

bool NextAllocationFails(std::size_t size) {
  if (limitBytes > 0 && size > limitBytes) {
    failed = true;
    return true;
  }
  const long n = ++allocations;
  if (failFrom > 0 && (onlyThatOne ? n == failFrom : n >= failFrom)) {
    failed = true;
    return true;
  }
  return false;
}

}  // namespace

void* Allocate(std::size_t size) {
  return NextAllocationFails(size) ? nullptr : __real_malloc(size ? size : 1);
}

void* Reallocate(void* block, std::size_t size) {
  if (NextAllocationFails(size)) return nullptr;
  return block ? __real_realloc(block, size) : __real_malloc(size ? size : 1);
}

void Release(void* p) { __real_free(p); }

namespace {

struct TKind {
  const char* name;
  int format;  // 0 for raw samples
  int channels;
  size_t frameBytes;  // of the file's data
};

TEST(SoundFileMemory, RunningOutKeepsTheFirstSamplesAndSaysSo) {
  const TestFolder folder;
  std::vector<int16_t> all;
  std::vector<int> frames;
  for (int i = 0; i < 3000; ++i) all.push_back(static_cast<int16_t>(i * 37 - 20000));
  for (const TKind& kind : {TKind{"16-bit WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 2},
                            {"raw", 0, 1, 2},
                            TKind{"24-bit WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 3},
                            TKind{"16-bit stereo WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 4},
                            TKind{"float WAV", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 4}}) {
    String path;
    if (kind.format == 0) {
      path = folder.Write("memory.raw", Pcm16Bytes(all));
    } else {
      frames.clear();
      for (int16_t s : all)
        for (int c = 0; c < kind.channels; ++c) frames.push_back(s * 65536);
      path = folder.PathOf("memory.wav");
      if ((kind.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT) {
        std::vector<float> floats;
        for (int16_t s : all) floats.push_back(static_cast<float>(s) / 32768);
        ASSERT_TRUE(WriteSoundFile(path, kind.format, 1, floats));
      } else {
        ASSERT_TRUE(WriteSoundFile(path, kind.format, kind.channels, frames));
      }
    }
    const std::uint64_t dataStart = std::filesystem::file_size(path) - kind.frameBytes * all.size();
    for (unsigned threads : {1u, 4u}) {
      for (bool alone : {false, true}) {
        for (long n = 1;; ++n) {
          SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(threads) + " threads, allocation " +
                       std::to_string(n) + (alone ? " fails" : " and all after it fail"));
          ASSERT_LT(n, 1000) << "the reading never completes";
          TSignalFileProgress progress;
          TSignalFileOptions options;
          options.ChunkSize = 256;
          options.Threads = threads;
          options.Progress = &progress;
          std::vector<int16_t> read;
          bool readFailed = false;
          {
            TSignalSamples samples(64);
            allocations = 0;
            failed = false;
            onlyThatOne = alone;
            failFrom = n;
            ReadSignalFile(path, samples, options);
            failFrom = 0;
            readFailed = failed;
            read = SamplesOf(samples);
          }
          EXPECT_TRUE(read.size() <= all.size() && std::equal(read.begin(), read.end(), all.begin()))
              << "not the file's first samples";
          EXPECT_EQ(progress.End,
                    read.size() == all.size() ? TSignalReadEnd::Whole : TSignalReadEnd::MemoryRanOut);
          EXPECT_EQ(progress.BytesKept, dataStart + kind.frameBytes * read.size());
          // Without a frames buffer a format read through libsndfile gives
          // nothing; samples stored as bytes survive any one failure.
          if (alone && (kind.format == 0 || kind.frameBytes == 2)) {
            EXPECT_EQ(read, all) << "a single failure lost samples";
          }
          if (!readFailed) {
            EXPECT_EQ(read, all);
            break;
          }
        }
      }
    }
  }
}

// Under a limit on the size of an allocation, as under an address-space
// limit: no array for all the samples, and the buffer they go into grows
// until it no longer can. The samples that fit are kept.
TEST(SoundFileMemory, UnderASizeLimitTheSamplesThatFitAreKept) {
  const TestFolder folder;
  std::vector<int16_t> all;
  std::vector<int> frames;
  for (int i = 0; i < 3000; ++i) {
    all.push_back(static_cast<int16_t>(i * 41 - 30000));
    frames.push_back(all.back() * 65536);
  }
  const String raw = folder.Write("limit.raw", Pcm16Bytes(all));
  const String wav = folder.PathOf("limit.wav");
  ASSERT_TRUE(WriteSoundFile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, frames));
  const String wav24 = folder.PathOf("limit24.wav");
  ASSERT_TRUE(WriteSoundFile(wav24, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, frames));
  for (const String& path : {raw, wav, wav24}) {
    for (std::size_t limit : {std::size_t{600}, std::size_t{2000}, std::size_t{5000}}) {
      SCOPED_TRACE(path + ", allocations of more than " + std::to_string(limit) + " bytes fail");
      TSignalFileProgress progress;
      TSignalFileOptions options;
      options.ChunkSize = 256;
      options.Progress = &progress;
      std::vector<int16_t> read;
      {
        TSignalSamples samples(64);
        limitBytes = limit;
        ReadSignalFile(path, samples, options);
        limitBytes = 0;
        read = SamplesOf(samples);
      }
      EXPECT_GT(read.size(), 0u);
      EXPECT_LE(read.size() * sizeof(int16_t), limit);
      EXPECT_TRUE(std::equal(read.begin(), read.end(), all.begin())) << "not the file's first samples";
      EXPECT_EQ(progress.End, TSignalReadEnd::MemoryRanOut);
    }
  }
}

}  // namespace
