// The loaded signal: each Adopt and Release gives a new generation; the
// summaries built on the cores are those one thread builds, block for
// block; a build that stopped keeps no summary; and what goes with the
// signal goes with a release.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

#include "signal/LoadedSignal.h"

namespace {

// The seed fixes the samples, so a test sees the same signal on every run. The store is made with
// count as its step and filled in place through one Reserve. The samples count as held only after
// Commit, which must come before TakeExact hands the array over.
TSampleArray RandomSamples(int count, unsigned seed) {
  TSignalSamples samples(static_cast<std::size_t>(count));
  std::int16_t* places;
  samples.Reserve(places);
  std::mt19937 random(seed);
  // The subtraction is unsigned and wraps below 32768; the cast brings it back into the 16-bit
  // range: a remainder of 0 gives -32768, and 40000 gives 7232.
  for (int i = 0; i < count; ++i) places[i] = static_cast<std::int16_t>(random() % 65536 - 32768);
  samples.Commit(static_cast<std::size_t>(count));
  return samples.TakeExact();
}

TEST(LoadedSignal, AdoptAndReleaseGiveNewGenerationsAndLetEverythingGo) {
  TLoadedSignal signal;
  EXPECT_TRUE(signal.Empty());
  const std::uint64_t start = signal.Generation();
  signal.Adopt(RandomSamples(1000, 1), 1000, "stopped early", {"Reading stopped at line 1,001: \"x\""});
  EXPECT_EQ(signal.Count(), 1000);
  EXPECT_EQ(signal.StopNote(), "stopped early");
  EXPECT_EQ(signal.Notes(), std::vector<std::string>{"Reading stopped at line 1,001: \"x\""});
  const std::uint64_t first = signal.Generation();
  EXPECT_NE(first, start);
  signal.SetSampleRate(48000);
  signal.Adopt(RandomSamples(1000, 2), 1000, "");
  EXPECT_EQ(signal.SampleRate(), 0) << "the rate went with the old signal";
  signal.SetSampleRate(8000);
  EXPECT_TRUE(signal.Notes().empty()) << "the notes go with the signal they were read with";
  EXPECT_NE(signal.Generation(), first) << "a new signal of the same length is another signal";
  // Summary storage is had here so that the release below has something to let go.
  ASSERT_TRUE(signal.PrepareSummary());
  signal.Release();
  EXPECT_TRUE(signal.Empty());
  EXPECT_EQ(signal.Count(), 0);
  EXPECT_TRUE(signal.StopNote().empty());
  EXPECT_EQ(signal.SampleRate(), 0);
  EXPECT_FALSE(signal.HasSummaryStorage());
  EXPECT_EQ(signal.Summary(), nullptr);
}

TEST(LoadedSignal, SummariesOnTheCoresAreThoseOfOneThread) {
  constexpr int COUNT = 3000000;
  TLoadedSignal signal;
  signal.Adopt(RandomSamples(COUNT, 3), COUNT, "");
  ASSERT_TRUE(signal.PrepareSummary());
  const std::atomic<bool> cancel{false};
  std::atomic<std::uint32_t> built{0};
  signal.BuildSummary(cancel, built);
  // FinishSummary gets only the number of blocks built, not the cancel flag, so it comes after the
  // build with the final count.
  signal.FinishSummary(built);
  ASSERT_NE(signal.Summary(), nullptr);
  EXPECT_EQ(built, signal.SummaryBlocks());

  // The reference is built over the same samples in a single call on this thread. It works in
  // storage, which must outlive it.
  std::vector<std::int16_t> storage(CSignalSummary::StorageLength(COUNT));
  CSignalSummary plain(signal.Samples().get(), COUNT, storage.data());
  plain.BuildNext(plain.BlockCount());
  // These starts lie on and beside multiples of 64. From COUNT - 5 only five samples remain, so
  // every count but 1 reaches past the end, and both summaries must treat that alike.
  const std::uint32_t firsts[] = {0, 1, 63, 64, 1000001, COUNT - 5};
  for (std::uint32_t first : firsts) {
    for (std::uint32_t count : {1u, 64u, 4099u, 65535u, static_cast<std::uint32_t>(COUNT)}) {
      // Each minimum starts at the highest 16-bit value and each maximum at the lowest, so no
      // sample lies outside what can replace them.
      std::int16_t minA = 32767, maxA = -32768, minB = 32767, maxB = -32768;
      signal.Summary()->Extremes<CHighCutFilterTypeB>(first, count, minA, maxA);
      plain.Extremes<CHighCutFilterTypeB>(first, count, minB, maxB);
      EXPECT_EQ(minA, minB) << first << " " << count;
      EXPECT_EQ(maxA, maxB) << first << " " << count;
    }
  }

  signal.SummariseDifferences();
  EXPECT_NE(signal.DifferenceSummary(), nullptr);
  signal.DropSummaries();
  EXPECT_EQ(signal.Summary(), nullptr);
  EXPECT_EQ(signal.DifferenceSummary(), nullptr);
  EXPECT_EQ(signal.Count(), COUNT) << "the samples stay";
}

TEST(LoadedSignal, AStoppedBuildKeepsNoSummary) {
  TLoadedSignal signal;
  signal.Adopt(RandomSamples(200000, 4), 200000, "");
  ASSERT_TRUE(signal.PrepareSummary());
  // Cancel is set before the build begins, so the outcome does not hang on timing.
  const std::atomic<bool> cancel{true};
  std::atomic<std::uint32_t> built{0};
  signal.BuildSummary(cancel, built);
  signal.FinishSummary(built);
  EXPECT_EQ(signal.Summary(), nullptr);
  EXPECT_FALSE(signal.HasSummaryStorage());

  TLoadedSignal tooShort;
  tooShort.Adopt(RandomSamples(10, 5), 10, "");
  EXPECT_FALSE(tooShort.PrepareSummary()) << "shorter than a block";
}

}  // namespace
