// Memory running out while a signal file is read: the Nth allocation is made
// to fail, for every N until a read completes.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "SignalFileFixtures.h"

namespace {

std::atomic<long> allocationsUntilFailure{0};  // 0: no failure armed
std::atomic<long> liveAllocations{0};
std::atomic<bool> failed{false};

void* Allocate(std::size_t size) {
  if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) {
    failed = true;
    return nullptr;
  }
  void* p = std::malloc(size ? size : 1);
  if (p) ++liveAllocations;
  return p;
}

void Release(void* p) {
  if (!p) return;
  --liveAllocations;
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace {

TEST(ReadSignalFile, MemoryFailureKeepsTheSamplesCollected) {
  String text;
  for (int i = 0; i < 200; ++i) text += std::to_string(i * 97 - 9000) + (i % 2 ? "\n" : "\r\n");
  const String path = WriteSignalFixture("allocation.csv", text);
  const std::vector<int16_t> all = PlainReadSignalFile(path);
  ASSERT_EQ(all.size(), 200u);

  constexpr size_t kBlockSize = 8;
  size_t lastCount = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    std::vector<int16_t> read;
    const long liveBefore = liveAllocations;
    {
      TSignalSamples samples(kBlockSize);
      TSignalFileOptions options;
      options.ChunkSize = 64;
      failed = false;
      allocationsUntilFailure = n;
      ReadSignalFile(path, samples, options);
      allocationsUntilFailure = 0;
      read.resize(samples.Count());
      samples.CopyTo(read.data());
    }
    read.shrink_to_fit();
    const long leaked = liveAllocations - liveBefore - (read.empty() ? 0 : 1);
    ASSERT_EQ(leaked, 0);
    if (!failed) {
      EXPECT_EQ(read, all);
      EXPECT_GT(n, 3) << "a read needs the chunk, a block and the block list";
      break;
    }
    // The samples before the failure, up to the last whole block.
    ASSERT_LE(read.size(), all.size());
    EXPECT_TRUE(std::equal(read.begin(), read.end(), all.begin()));
    EXPECT_EQ(read.size() % kBlockSize, 0u);
    EXPECT_GE(read.size(), lastCount);
    lastCount = read.size();
    ASSERT_LT(n, 1000) << "the read never completes";
  }
}

}  // namespace
