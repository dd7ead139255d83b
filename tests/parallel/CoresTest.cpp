// RunShares runs every share exactly once, on threads of their own as far
// as they can be had and on the calling thread otherwise; Cores and
// SharesFor follow the affinity of the thread that asks.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "parallel/Cores.h"
#include "parallel/ParallelSeams_p.h"
#include "tests/support/Sanitizers.h"

namespace {

using sigmetra::parallel::Cores;
using sigmetra::parallel::MaxShares;
using sigmetra::parallel::RunShares;
using sigmetra::parallel::SharesFor;

// Sets the seams for the life of a test and clears them after it.
class TSeamsSet {
 public:
  TSeamsSet(std::function<bool()> mayStart, std::function<void()> started) {
    Seams::ShareThreadMayStart() = std::move(mayStart);
    Seams::ShareThreadStarted() = std::move(started);
  }
  ~TSeamsSet() {
    Seams::ShareThreadMayStart() = nullptr;
    Seams::ShareThreadStarted() = nullptr;
  }
};

// The CPUs of this thread's affinity.
std::vector<int> AllowedCpus() {
  cpu_set_t set;
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  return cpus;
}

// Holds the calling thread to the given CPUs.
bool HoldTo(const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu : cpus) CPU_SET(cpu, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

// Where each share ran, and how often.
struct TRun {
  std::vector<int> Runs;
  std::vector<bool> OnCaller;
  int ThreadsStarted = 0;
};

// Runs count shares, every refused-th thread start refused (0: none).
TRun RunCounted(std::size_t count, int refused) {
  std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[count + 1]());
  std::unique_ptr<std::atomic<bool>[]> onCaller(new std::atomic<bool>[count + 1]());
  std::atomic<int> started{0};
  int asked = 0;
  TSeamsSet seams([&] { return refused == 0 || ++asked % refused != 0; }, [&] { ++started; });
  const std::thread::id caller = std::this_thread::get_id();
  RunShares(count, [&](std::size_t share) {
    ++runs[share];
    onCaller[share] = std::this_thread::get_id() == caller;
  });
  TRun run;
  for (std::size_t share = 0; share < count; ++share) {
    run.Runs.push_back(runs[share]);
    run.OnCaller.push_back(onCaller[share]);
  }
  run.ThreadsStarted = started;
  return run;
}

TEST(RunShares, EveryShareRunsOnce) {
  struct Row {
    const char* name;
    std::size_t count;
    int refused;  // every refused-th thread start fails; 0: none, 1: all
    int threads;  // threads started
  };
  const Row rows[] = {
      {"no shares", 0, 0, 0},
      {"one share", 1, 0, 0},
      {"two shares", 2, 0, 1},
      {"seven shares", 7, 0, 6},
      {"as many as the threads", MaxShares, 0, MaxShares - 1},
      {"more than the threads", MaxShares + 9, 0, MaxShares - 1},
      {"seven shares, no thread to be had", 7, 1, 0},
      {"more than the threads, no thread to be had", MaxShares + 9, 1, 0},
      {"seven shares, every second thread refused", 7, 2, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TRun run = RunCounted(row.count, row.refused);
    ASSERT_EQ(run.Runs.size(), row.count);
    for (std::size_t share = 0; share < row.count; ++share) {
      SCOPED_TRACE(share);
      EXPECT_EQ(run.Runs[share], 1);
    }
    EXPECT_EQ(run.ThreadsStarted, row.threads);
    if (row.count > 0) {
      EXPECT_TRUE(run.OnCaller[0]);
    }
  }
}

// Shares whose threads cannot be had, and those beyond MaxShares, run on
// the calling thread; the others do not.
TEST(RunShares, SharesWithoutThreadsRunOnTheCaller) {
  const TRun refusedEverySecond = RunCounted(7, 2);
  const std::vector<bool> expected = {true, false, true, false, true, false, true};
  EXPECT_EQ(refusedEverySecond.OnCaller, expected);

  const TRun beyond = RunCounted(MaxShares + 3, 0);
  for (std::size_t share = 1; share < beyond.OnCaller.size(); ++share) {
    SCOPED_TRACE(share);
    EXPECT_EQ(beyond.OnCaller[share], share >= MaxShares);
  }
}

// The address space this process uses now.
std::size_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Under an address-space limit that leaves no room for a thread's stack the
// system refuses every thread: all shares then run on the calling thread,
// once each, and nothing aborts. In a child process started afresh, whose
// C library keeps no stacks of earlier threads to start new ones on.
TEST(RunShares, ThreadsTheSystemRefusesLeaveTheirSharesToTheCaller) {
#ifdef SIGMETRA_ADDRESS_SPACE_LIMIT_SKIP
  GTEST_SKIP() << SIGMETRA_ADDRESS_SPACE_LIMIT_SKIP;
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto limitedRun = [] {
    constexpr std::size_t count = 8;
    std::atomic<int> runs[count] = {};
    std::atomic<bool> elsewhere{false};
    const std::thread::id caller = std::this_thread::get_id();
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = AddressSpaceInUse() + (1u << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(4);
    RunShares(count, [&](std::size_t share) {
      ++runs[share];
      if (std::this_thread::get_id() != caller) elsewhere = true;
    });
    for (const std::atomic<int>& run : runs) {
      if (run != 1) std::_Exit(3);
    }
    std::_Exit(elsewhere ? 2 : 0);
  };
  EXPECT_EXIT(limitedRun(), testing::ExitedWithCode(0), "");
}

TEST(SharesFor, TheLeastOfCoresSizeAndMaxShares) {
  struct Row {
    const char* name;
    std::uint64_t size, minShare;
    std::size_t most, shares;
  };
  const Row rows[] = {
      {"nothing to share", 0, 100, 8, 1},
      {"less than one share", 99, 100, 8, 1},
      {"three shares' worth", 399, 100, 8, 3},
      {"more than the cores", 10000, 100, 8, 8},
      {"more than MaxShares", 1000000, 1, 1000, MaxShares},
      {"no least share", 5, 0, 8, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SharesFor(row.size, row.minShare, row.most), row.shares);
  }
  EXPECT_EQ(SharesFor(std::uint64_t{1} << 40, 1), std::min(Cores(), MaxShares));
}

// The affinity of a thread of its own, so that the test's others keep theirs.
TEST(Cores, FollowTheAffinity) {
  const std::vector<int> cpus = AllowedCpus();
  ASSERT_FALSE(cpus.empty());
  EXPECT_EQ(Cores(), cpus.size());
  std::size_t oneCore = 0, oneCoreShares = 0, twoCores = 0;
  bool held = false;
  std::thread([&] {
    held = HoldTo({cpus.back()});
    oneCore = Cores();
    oneCoreShares = SharesFor(std::uint64_t{1} << 40, 1);
    if (cpus.size() >= 2 && HoldTo({cpus[0], cpus[1]})) twoCores = Cores();
  }).join();
  ASSERT_TRUE(held);
  EXPECT_EQ(oneCore, 1u);
  EXPECT_EQ(oneCoreShares, 1u);
  if (cpus.size() >= 2) {
    EXPECT_EQ(twoCores, 2u);
  }
  EXPECT_EQ(Cores(), cpus.size());
}

}  // namespace
