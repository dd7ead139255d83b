#pragma once
// Sharing work among the cores this process may run on: the reader, the
// window's summaries, the statistics and the benchmarks start their threads
// here and nowhere else.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace sigmetra::parallel {

// The most shares that RunShares gives threads of their own at once, the
// calling thread's included.
constexpr std::size_t MaxShares = 64;

// The cores this process may run on (its CPU affinity), at least 1.
std::size_t Cores() noexcept;

// The shares to cut size units of work into so that each has at least
// minShare of them: min(most, MaxShares, size / minShare), at least 1.
// most = 0 stands for Cores().
std::size_t SharesFor(std::uint64_t size, std::uint64_t minShare, std::size_t most = 0) noexcept;

namespace detail {
using TRunShare = void (*)(void* work, std::size_t share) noexcept;
void RunShares(std::size_t count, TRunShare runShare, void* work) noexcept;
}  // namespace detail

// Runs work(share) exactly once for every share below count and returns when
// all have ended: share 0 on the calling thread, shares 1 to MaxShares - 1
// on threads of their own, and, after share 0, on the calling thread again
// every share whose thread could not be started and any beyond MaxShares.
// Nothing is allocated but the threads' own state; work must not throw.
template <class TWork>
void RunShares(std::size_t count, TWork&& work) noexcept {
  using TPlainWork = std::remove_reference_t<TWork>;
  detail::RunShares(
      count, [](void* context, std::size_t share) noexcept { (*static_cast<TPlainWork*>(context))(share); },
      const_cast<void*>(static_cast<const volatile void*>(std::addressof(work))));
}

}  // namespace sigmetra::parallel
