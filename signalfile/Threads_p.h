#pragma once
// Private to the signal file reader: how many threads read a file. The
// threads themselves are started by parallel/Cores.h.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "parallel/Cores.h"
#include "signalfile/SignalFile.h"

namespace SignalFile {

static_assert(TSignalFileOptions::MaxThreads <= sigmetra::parallel::MaxShares,
              "every reading thread is one of parallel::RunShares's own");

constexpr std::uint64_t SmallFileSize = 16 << 20;  // below it, one thread is as quick as many
constexpr std::uint64_t MinRangeSize = 4 << 20;

// The threads that read size bytes: options.Threads when set (up to
// MaxThreads), else one for a small file and one per core for a large one,
// each range at least MinRangeSize bytes.
inline size_t ThreadsFor(std::uint64_t size, const TSignalFileOptions& options) noexcept {
  if (options.Threads > 0) return std::min<size_t>(options.Threads, TSignalFileOptions::MaxThreads);
  if (size < SmallFileSize) return 1;
  return std::min<size_t>(sigmetra::parallel::SharesFor(size, MinRangeSize), TSignalFileOptions::MaxThreads);
}

// Lowers shared to value unless it is already lower: the first of several
// threads' places where something ended.
inline void LowerTo(std::atomic<size_t>& shared, size_t value) noexcept {
  size_t known = shared.load();
  while (known > value && !shared.compare_exchange_weak(known, value)) {
  }
}

}  // namespace SignalFile
