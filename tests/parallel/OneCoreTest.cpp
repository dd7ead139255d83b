// A process held to one core starts no threads: neither the reader of a
// large text file or raw samples nor the statistics of a long trace, and
// each gives what it gives on every core.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/TraceStatistics.h"
#include "engine/MeasureDifference.h"
#include "parallel/Cores.h"
#include "parallel/ParallelSeams_p.h"
#include "signalfile/SignalFile.h"

namespace {

// Runs work on a thread of its own, held to one of the process's cores when
// oneCore, and gives the threads that RunShares started meanwhile.
int ThreadsStartedBy(bool oneCore, const std::function<void()>& work) {
  std::atomic<int> started{0};
  Seams::ShareThreadStarted() = [&started] { ++started; };
  bool held = true;
  std::thread([&] {
    if (oneCore) {
      cpu_set_t set;
      held = sched_getaffinity(0, sizeof set, &set) == 0;
      int last = CPU_SETSIZE - 1;
      while (last > 0 && !CPU_ISSET(last, &set)) --last;
      CPU_ZERO(&set);
      CPU_SET(last, &set);
      held = held && sched_setaffinity(0, sizeof set, &set) == 0;
    }
    work();
  }).join();
  Seams::ShareThreadStarted() = nullptr;
  EXPECT_TRUE(held);
  return started;
}

// A file in the temporary folder, removed with it.
class TTempFile {
 public:
  explicit TTempFile(const std::string& name)
      : FPath((std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + name)).string()) {}
  ~TTempFile() { std::filesystem::remove(FPath); }
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

std::vector<int16_t> SamplesOf(const std::string& path) {
  TSignalSamples samples;
  ReadSignalFile(path, samples);
  std::vector<int16_t> values(samples.Count());
  samples.CopyTo(values.data());
  return values;
}

std::vector<int16_t> SomeSamples(std::size_t count) {
  std::vector<int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(i * 7919 % 65536);
  return samples;
}

// Files large enough to be read on every core: text of 24 MB and raw
// samples of 18 MB.
TEST(OneCore, TheReaderStartsNoThreads) {
  const std::vector<int16_t> expected = SomeSamples(9000000);
  TTempFile text("one-core.txt"), raw("one-core.raw");
  {
    std::ofstream out(text.Path(), std::ios::binary);
    std::string lines;
    for (int16_t sample : expected) lines += std::to_string(sample) + "\n";
    out << lines;
    std::ofstream(raw.Path(), std::ios::binary)
        .write(reinterpret_cast<const char*>(expected.data()),
               static_cast<std::streamsize>(expected.size() * sizeof(int16_t)));
  }
  for (const TTempFile* file : {&text, &raw}) {
    SCOPED_TRACE(file->Path());
    std::vector<int16_t> oneCore, everyCore;
    EXPECT_EQ(ThreadsStartedBy(true, [&] { oneCore = SamplesOf(file->Path()); }), 0);
    const int threads = ThreadsStartedBy(false, [&] { everyCore = SamplesOf(file->Path()); });
    if (sigmetra::parallel::Cores() >= 2) {
      EXPECT_GE(threads, 1);
    }
    EXPECT_EQ(oneCore, expected);
    EXPECT_EQ(everyCore, expected);
  }
}

TEST(OneCore, TheStatisticsStartNoThreads) {
  const std::vector<int16_t> samples = SomeSamples(9000000);
  TTraceStream stream;
  stream.Signal = TTraceSignal::Buffer(samples.data(), samples.size());
  stream.Filter = FILTER_TYPE_A;
  const TTraceValues differences(stream.Signal, TTrace::OfDifference(DIFFERENCE_RAW_TYPE_A));
  TTraceStatistics oneCore, everyCore, oneCoreDifference, everyCoreDifference;
  EXPECT_EQ(ThreadsStartedBy(true,
                             [&] {
                               oneCore = ComputeTraceStatistics(stream, 0, stream.Length());
                               oneCoreDifference =
                                   ComputeTraceStatistics(differences, 0, differences.Length());
                             }),
            0);
  const int threads = ThreadsStartedBy(false, [&] {
    everyCore = ComputeTraceStatistics(stream, 0, stream.Length());
    everyCoreDifference = ComputeTraceStatistics(differences, 0, differences.Length());
  });
  if (sigmetra::parallel::Cores() >= 2) {
    EXPECT_GE(threads, 2);
  }
  EXPECT_EQ(oneCore, ComputeTraceStatistics(stream, 0, stream.Length(), 1));
  EXPECT_EQ(everyCore, oneCore);
  EXPECT_EQ(oneCoreDifference, ComputeTraceStatistics(differences, 0, differences.Length(), 1));
  EXPECT_EQ(everyCoreDifference, oneCoreDifference);
}

}  // namespace
