// Memory running out while a signal file is read. The reading reaches memory
// through operator new (the read buffer) and the C library's realloc and
// free (the growths of the samples' buffer and its final shrink). All of
// them are replaced here (tests/support/ReplacedAllocation.h) and share one
// count, so that the Nth allocation, of either kind, can be made to fail,
// for every N until a read completes.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "SignalFileFixtures.h"
#include "SoundFixtures.h"
#include "tests/support/ReplacedAllocation.h"

namespace {

// From the Nth allocation on, every allocation fails: memory has run out
// and stays out. 0: none fails.
std::atomic<long> failFromAllocation{0};
std::atomic<bool> onlyOneFails{false};  // only the Nth fails, not those after it
std::atomic<long> allocations{0};
std::atomic<bool> failed{false};
std::atomic<long> liveAllocations{0};
// The reallocations: a size above which they fail (0: none), the bytes of
// the last one granted, and the bytes of every one made, granted or not.
std::atomic<std::size_t> reallocationLimitBytes{0};
std::atomic<std::size_t> lastGrantedBytes{0};
std::vector<std::size_t>* reallocations = nullptr;

bool NextAllocationFails() {
  const long n = ++allocations;
  if (failFromAllocation > 0 && (onlyOneFails ? n == failFromAllocation : n >= failFromAllocation)) {
    failed = true;
    return true;
  }
  return false;
}

}  // namespace

void* Allocate(std::size_t size) {
  if (NextAllocationFails()) return nullptr;
  void* p = __real_malloc(size ? size : 1);
  if (p) ++liveAllocations;
  return p;
}

// A growth of the samples' buffer from nothing comes here as realloc of
// null: it is recorded as a reallocation too.
void* Reallocate(void* block, std::size_t size) {
  if (reallocations) reallocations->push_back(size);
  if (reallocationLimitBytes > 0 && size > reallocationLimitBytes) return nullptr;
  if (NextAllocationFails()) return nullptr;
  void* p = block ? __real_realloc(block, size) : __real_malloc(size ? size : 1);
  if (p && !block) ++liveAllocations;
  if (p) lastGrantedBytes = size;
  return p;
}

void Release(void* p) {
  if (!p) return;
  --liveAllocations;
  __real_free(p);
}

namespace {

class StoreMemoryTest : public testing::Test {
 protected:
  void SetUp() override { Disarm(); }
  void TearDown() override {
    Disarm();
    reallocations = nullptr;
    reallocationLimitBytes = 0;
  }
  static void Disarm() {
    failFromAllocation = 0;
    onlyOneFails = false;
    allocations = 0;
    failed = false;
  }
  static void FailFrom(long n) {
    allocations = 0;
    failed = false;
    failFromAllocation = n;
  }
  // Reads path in chunks of 256 bytes on threads threads into a store of
  // 64-sample steps while allocation n fails (and, unless onlyThat, every
  // one after it): the samples read, and in readFailed whether an
  // allocation failed. Every allocation of the read must be released, and
  // a reading that lost samples must say that memory ran out.
  static std::vector<int16_t> ReadWhileFailing(const String& path, long n, bool onlyThat, unsigned threads,
                                               bool& readFailed, size_t whole,
                                               std::uint64_t* bytesKept = nullptr) {
    const long liveBefore = liveAllocations;
    std::vector<int16_t> read;
    {
      TSignalSamples samples(64);
      TSignalFileProgress progress;
      TSignalFileOptions options;
      options.ChunkSize = 256;
      options.Threads = threads;
      options.Progress = &progress;
      FailFrom(n);
      onlyOneFails = onlyThat;
      ReadSignalFile(path, samples, options);
      readFailed = failed;
      Disarm();
      read = Take(samples);
      if (read.size() < whole) {
        EXPECT_EQ(progress.End, TSignalReadEnd::MemoryRanOut) << "samples lost unsaid";
      }
      if (progress.End == TSignalReadEnd::Whole) {
        EXPECT_EQ(read.size(), whole);
      }
      if (bytesKept) *bytesKept = progress.BytesKept;
    }
    EXPECT_EQ(liveAllocations - (read.empty() ? 0 : 1), liveBefore)
        << "allocations of the read were not released";
    return read;
  }
  static std::vector<int16_t> Take(TSignalSamples& samples) {
    const size_t count = samples.Count();
    const TSampleArray exact = samples.TakeExact();
    EXPECT_EQ(exact == nullptr, count == 0);
    EXPECT_EQ(samples.Count(), 0u) << "the store still holds samples";
    return exact ? std::vector<int16_t>(exact.get(), exact.get() + count) : std::vector<int16_t>{};
  }
};

TEST_F(StoreMemoryTest, MemoryFailureKeepsTheSamplesCollected) {
  const TestFolder folder;
  String text;
  for (int i = 0; i < 200; ++i) text += std::to_string(i * 97 - 9000) + (i % 2 ? "\n" : "\r\n");
  const String path = folder.Write("allocation.csv", text);
  const std::vector<int16_t> all = PlainReadSignalFile(path);
  ASSERT_EQ(all.size(), 200u);

  constexpr size_t kMinimumStep = 8;
  size_t lastCount = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " and all after it fail");
    ASSERT_LT(n, 1000) << "the read never completes";
    std::vector<int16_t> read;
    const long liveBefore = liveAllocations;
    bool readFailed = false;
    {
      TSignalSamples samples(kMinimumStep);
      TSignalFileProgress progress;
      TSignalFileOptions options;
      options.ChunkSize = 64;
      options.Progress = &progress;
      lastGrantedBytes = 0;
      FailFrom(n);
      ReadSignalFile(path, samples, options);
      readFailed = failed;
      Disarm();
      // Every failure here is for good: the reading says memory ran out.
      EXPECT_EQ(progress.End, readFailed ? TSignalReadEnd::MemoryRanOut : TSignalReadEnd::Whole);
      // Memory ran out in a growth: the samples fill the buffer as it was.
      if (readFailed && samples.Count() > 0) {
        EXPECT_EQ(samples.Count() * sizeof(int16_t), lastGrantedBytes);
      }
      read = Take(samples);
    }
    const long readVector = read.empty() ? 0 : 1;
    EXPECT_EQ(liveAllocations - readVector, liveBefore) << "allocations of the read were not released";
    if (!readFailed) {
      EXPECT_EQ(read, all);
      EXPECT_GT(n, 3) << "a read needs the chunk and several growths";
      break;
    }
    // The samples before the failure, more the later memory runs out.
    ASSERT_LE(read.size(), all.size());
    EXPECT_TRUE(std::equal(read.begin(), read.end(), all.begin()));
    EXPECT_GE(read.size(), lastCount);
    lastCount = read.size();
  }
  EXPECT_GT(lastCount, 0u) << "no failure kept any samples";
}

TEST_F(StoreMemoryTest, FailedGrowthIsRetriedWithLessDownToTheMinimumStep) {
  // Requests above a limit fail, as under an address-space limit: the store
  // grows in smaller steps until one minimum step no longer fits.
  constexpr size_t kMinimumStep = 16;
  struct LimitCase {
    size_t limitBytes;
  };
  for (const LimitCase& c :
       {LimitCase{32}, LimitCase{100}, LimitCase{1000}, LimitCase{4096}, LimitCase{10007}}) {
    SCOPED_TRACE("limit " + std::to_string(c.limitBytes) + " bytes");
    std::vector<size_t> requests;
    requests.reserve(1000);  // no allocation of the test's own while the store grows
    reallocations = &requests;
    reallocationLimitBytes = c.limitBytes;
    const long liveBefore = liveAllocations;
    {
      TSignalSamples samples(kMinimumStep);
      size_t added = 0;
      try {
        for (;; ++added) samples.Add(static_cast<int16_t>(added * 31));
      } catch (const std::bad_alloc&) {
      }
      reallocations = nullptr;
      // Filled to within one minimum step of the limit, nothing lost.
      EXPECT_EQ(samples.Count(), added);
      EXPECT_LE(added * sizeof(int16_t), c.limitBytes);
      EXPECT_GT((added + kMinimumStep) * sizeof(int16_t), c.limitBytes);
      // The last growth was tried with half as much each time, down to the
      // minimum step and no further.
      ASSERT_GE(requests.size(), 2u);
      EXPECT_EQ(requests.back(), (added + kMinimumStep) * sizeof(int16_t));
      std::vector<size_t> steps;  // in samples, the last growth's tries
      for (auto r = requests.rbegin(); r != requests.rend() && *r > c.limitBytes; ++r)
        steps.insert(steps.begin(), *r / sizeof(int16_t) - added);
      for (size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i], std::max(steps[i - 1] / 2, kMinimumStep));
      std::vector<int16_t> expected(added);
      for (size_t i = 0; i < added; ++i) expected[i] = static_cast<int16_t>(i * 31);
      EXPECT_EQ(Take(samples), expected);
    }
    EXPECT_EQ(liveAllocations, liveBefore);
    reallocationLimitBytes = 0;
  }
}

TEST_F(StoreMemoryTest, TakeExactShrinksToTheCountOrFailsKeepingTheSamples) {
  struct TakeCase {
    const char* name;
    size_t count;
    bool shrinkFails;
  };
  for (const TakeCase& c : {TakeCase{"no samples", 0, false}, TakeCase{"one sample", 1, false},
                            TakeCase{"a full buffer", 24, false}, TakeCase{"a partly used buffer", 30, false},
                            TakeCase{"shrink fails", 30, true}}) {
    SCOPED_TRACE(c.name);
    const long liveBefore = liveAllocations;
    {
      std::vector<int16_t> expected;
      TSignalSamples samples(8);
      for (size_t i = 0; i < c.count; ++i) {
        expected.push_back(static_cast<int16_t>(-1000 + 77 * static_cast<int>(i)));
        samples.Add(expected.back());
      }
      std::vector<size_t> requests;
      // Room for every request recorded, so that the recording itself never
      // allocates while allocations fail.
      requests.reserve(16);
      reallocations = &requests;
      if (c.shrinkFails) {
        FailFrom(1);
        EXPECT_THROW(samples.TakeExact(), std::bad_alloc);
        Disarm();
        EXPECT_EQ(SamplesOf(samples), expected) << "the failed shrink lost samples";
      } else {
        EXPECT_EQ(Take(samples), expected);
        // One shrink to exactly the samples, or none when the buffer is full.
        const bool full = c.count == 0 || c.count == 24;  // 8 + 8 + 8: exactly three growths
        EXPECT_EQ(requests, full ? std::vector<size_t>{} : std::vector<size_t>{c.count * sizeof(int16_t)});
      }
      reallocations = nullptr;
    }
    EXPECT_EQ(liveAllocations, liveBefore) << "leak";
  }
}

// On several threads: the chunk buffers, the threads and the array of all
// the lines are had before any line is converted; when one of them cannot be
// had the file is read on one thread, which keeps the samples it could.
TEST_F(StoreMemoryTest, MemoryFailureOnSeveralThreadsKeepsAStartOfTheFile) {
  String text;
  std::vector<std::uint64_t> lineStarts{0};
  for (int i = 0; i < 3000; ++i) {
    text += std::to_string(i * 37 - 20000) + "\n";
    lineStarts.push_back(text.size());
  }
  const TestFolder folder;
  const String path = folder.Write("allocation_threads.csv", text);
  const std::vector<int16_t> all = PlainReadSignalFile(path);
  for (bool failuresGoOn : {true, false}) {
    for (long n = 1;; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n) + (failuresGoOn ? " and all after it fail" : " fails"));
      ASSERT_LT(n, 1000) << "the read never completes";
      bool readFailed = false;
      std::uint64_t bytesKept = 0;
      const std::vector<int16_t> read =
          ReadWhileFailing(path, n, !failuresGoOn, 4, readFailed, all.size(), &bytesKept);
      ASSERT_LE(read.size(), all.size());
      EXPECT_EQ(bytesKept, lineStarts[read.size()]) << "the bytes kept end where the samples kept do";
      EXPECT_TRUE(std::equal(read.begin(), read.end(), all.begin()));
      if (!failuresGoOn || !readFailed) {
        EXPECT_EQ(read, all) << "a single failure lost samples";
      }
      if (!readFailed) break;
    }
  }
}

// A sound file and a raw file: the array of the samples the file holds is
// had first, and when it cannot be had, the samples go into a buffer grown
// as they come, which keeps those that fit.
TEST_F(StoreMemoryTest, MemoryFailureInASoundOrRawFileKeepsTheSamplesThatFit) {
  const TestFolder folder;
  std::vector<int> frames;
  std::vector<int16_t> all;
  String rawBytes;
  for (int i = 0; i < 3000; ++i) {
    all.push_back(static_cast<int16_t>(i * 37 - 20000));
    frames.push_back(all.back() * 65536);
    rawBytes += String{static_cast<char>(all.back() & 0xFF), static_cast<char>((all.back() >> 8) & 0xFF)};
  }
  const String wav = folder.PathOf("allocation.wav");
  ASSERT_TRUE(WriteSoundFile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, frames));
  const String raw = folder.Write("allocation.raw", rawBytes);
  for (const String& path : {wav, raw}) {
    size_t lastCount = 0;
    for (long n = 1;; ++n) {
      SCOPED_TRACE(path + ": allocation " + std::to_string(n) + " and all after it fail");
      ASSERT_LT(n, 1000) << "the read never completes";
      bool readFailed = false;
      const std::vector<int16_t> read = ReadWhileFailing(path, n, false, 0, readFailed, all.size());
      ASSERT_LE(read.size(), all.size());
      EXPECT_TRUE(std::equal(read.begin(), read.end(), all.begin()));
      EXPECT_GE(read.size(), lastCount);
      lastCount = read.size();
      if (!readFailed) {
        EXPECT_EQ(read, all);
        break;
      }
    }
  }
}

}  // namespace
