#pragma once
// Private to the signal file reader: how many threads read a file, and
// running the work of each on its own thread.

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "signalfile/SignalFile.h"

namespace SignalFile {

// The cores this process may run on.
inline size_t Cores() noexcept {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<size_t>(std::max(CPU_COUNT(&set), 1));
  return std::max(std::thread::hardware_concurrency(), 1u);
}

constexpr std::uint64_t SmallFileSize = 16 << 20;  // below it, one thread is as quick as many
constexpr std::uint64_t MinRangeSize = 4 << 20;

// The threads that read size bytes: options.Threads when set (up to
// MaxThreads), else one for a small file and one per core for a large one,
// each range at least MinRangeSize bytes.
inline size_t ThreadsFor(std::uint64_t size, const TSignalFileOptions& options) noexcept {
  if (options.Threads > 0) return std::min<size_t>(options.Threads, TSignalFileOptions::MaxThreads);
  if (size < SmallFileSize) return 1;
  return static_cast<size_t>(
      std::min<std::uint64_t>({Cores(), size / MinRangeSize, TSignalFileOptions::MaxThreads}));
}

// Runs work(i) for every i below count (at most MaxThreads): 0 here, the
// others on threads of their own, and any whose thread cannot be started
// here afterwards.
template <class TWork>
void RunEverywhere(size_t count, TWork& work) noexcept {
  std::array<std::thread, TSignalFileOptions::MaxThreads> threads;
  for (size_t i = 1; i < count; ++i) {
    try {
      threads[i] = std::thread([&work, i] { work(i); });
    } catch (...) {
      // No thread to be had: this one does its work below.
    }
  }
  work(0);
  for (size_t i = 1; i < count; ++i) {
    if (threads[i].joinable()) {
      threads[i].join();
    } else {
      work(i);
    }
  }
}

// Lowers shared to value unless it is already lower: the first of several
// threads' places where something ended.
inline void LowerTo(std::atomic<size_t>& shared, size_t value) noexcept {
  size_t known = shared.load();
  while (known > value && !shared.compare_exchange_weak(known, value)) {
  }
}

}  // namespace SignalFile
