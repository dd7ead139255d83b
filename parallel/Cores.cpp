/*
 * Decides how many shares a piece of work is cut into and runs them on threads. A share that gets
 * no thread falls to the caller, so a refused thread costs time but no work. The hooks are looked
 * up anew for each thread.
 */
#include "parallel/Cores.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <thread>

#include "parallel/ParallelSeams_p.h"

namespace sigmetra::parallel {

std::size_t Cores() noexcept {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
  // hardware_concurrency may return 0 when the count is unknown.
  return std::max(std::thread::hardware_concurrency(), 1u);
}

std::size_t SharesFor(std::uint64_t size, std::uint64_t minShare, std::size_t most) noexcept {
  if (most == 0) most = Cores();
  // With minShare 1024 and most 8, 5000 units give 4 shares; 500 give 0, raised to 1 below.
  const std::uint64_t bySize = size / std::max<std::uint64_t>(minShare, 1);
  return static_cast<std::size_t>(
      std::max<std::uint64_t>(1, std::min<std::uint64_t>({most, MaxShares, bySize})));
}

namespace detail {

void RunShares(std::size_t count, TRunShare runShare, void* work) noexcept {
  std::array<std::thread, MaxShares> threads;
  const std::size_t onThreads = std::min(count, MaxShares);
  for (std::size_t share = 1; share < onThreads; ++share) {
    if (const auto& mayStart = Seams::ShareThreadMayStart(); mayStart && !mayStart()) continue;
    try {
      // std::thread throws std::system_error when the system has no thread
      // for it and std::bad_alloc when its own state cannot be allocated.
      threads[share] = std::thread([runShare, work, share] {
        if (const auto& started = Seams::ShareThreadStarted()) started();
        runShare(work, share);
      });
    } catch (...) {
      // No thread to be had: this one runs the share below.
    }
  }
  if (count > 0) runShare(work, 0);
  for (std::size_t share = 1; share < count; ++share) {
    // The bound is tested first because threads has no entry from MaxShares on; a share whose
    // thread did not start left its entry unjoinable.
    if (share < onThreads && threads[share].joinable()) {
      threads[share].join();
    } else {
      runShare(work, share);
    }
  }
}

}  // namespace detail

}  // namespace sigmetra::parallel

std::function<bool()>& Seams::ShareThreadMayStart() {
  static std::function<bool()> hook;
  return hook;
}

// Read without a lock on the started threads, so set it only while no shares run.
std::function<void()>& Seams::ShareThreadStarted() {
  static std::function<void()> hook;
  return hook;
}
