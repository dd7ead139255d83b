// Measuring with a lent summary against the plain per-sample reference: the
// Seek test's cases, and longer buffers with columns long enough for the
// summary to answer them, at every view offset the Seek cases take and
// across the buffer's end. A summary that does not fit the buffer is not
// used, and building in steps or in ranges on several threads gives what
// building at once gives.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ReferenceMeasureSignal.h"
#include "SeekCases.h"
#include "engine/MeasureSignal.h"
#include "engine/SignalSummary.h"

namespace {

TEST(SignalSummary, MeasuresAsTakingTheSamplesOneByOneInTheSeekCases) {
  seek_cases::ExpectMatchesTakingTheSamplesOneByOne(seek_cases::Sources(), seek_cases::ColumnCounts(), true);
}

TEST(SignalSummary, MeasuresAsTakingTheSamplesOneByOneOnLongBuffers) {
  const std::vector<seek_cases::SourceCase> sources = {
      {"buffer of 64", SOURCE_BUFFER, 64},       {"buffer of 65", SOURCE_BUFFER, 65},
      {"buffer of 1023", SOURCE_BUFFER, 1023},   {"buffer of 4096", SOURCE_BUFFER, 4096},
      {"buffer of 70001", SOURCE_BUFFER, 70001},
  };
  const std::vector<std::uint16_t> counts = {1, 1024, 1025, 4099, 65535, 1, 20000, 65534, 1023, 65535};
  seek_cases::ExpectMatchesTakingTheSamplesOneByOne(sources, counts, true);
}

TEST(SignalSummary, ASummaryThatDoesNotFitTheBufferIsNotUsed) {
  const auto samples = seek_cases::RandomSamples(10000, 1);
  const auto other = seek_cases::RandomSamples(10000, 2);
  std::vector<std::int16_t> storage(CSignalSummary::StorageLength(10000));
  struct Case {
    std::string name;
    std::function<void(CMeasureSignal&, CSignalSummary&)> lend;
  };
  const std::vector<Case> cases = {
      {"of another buffer",
       [&](CMeasureSignal& m, CSignalSummary& s) {
         s = CSignalSummary(other.data(), 10000, storage.data());
         s.BuildNext(s.BlockCount());
         m.SetSignalSummary(&s);
       }},
      {"of a shorter buffer",
       [&](CMeasureSignal& m, CSignalSummary& s) {
         s = CSignalSummary(samples.data(), 9999, storage.data());
         s.BuildNext(s.BlockCount());
         m.SetSignalSummary(&s);
       }},
      {"not complete",
       [&](CMeasureSignal& m, CSignalSummary& s) {
         s = CSignalSummary(samples.data(), 10000, storage.data());
         s.BuildNext(s.BlockCount() - 1);
         m.SetSignalSummary(&s);
       }},
      {"lent before a new buffer",
       [&](CMeasureSignal& m, CSignalSummary& s) {
         s = CSignalSummary(other.data(), 10000, storage.data());
         s.BuildNext(s.BlockCount());
         m.SetSignalData(10000, other.data());
         m.SetSignalSummary(&s);
         m.SetSignalData(10000, samples.data());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMeasureSignal engine;
    reference::MeasureSignal plain;
    CSignalSummary summary;
    for (auto* m : {&engine}) {
      m->SetBehavior(SOURCE_BUFFER);
      m->SetSignalData(10000, samples.data());
    }
    plain.SetBehavior(SOURCE_BUFFER);
    plain.SetSignalData(10000, samples.data());
    c.lend(engine, summary);
    // The misfit summary holds the extremes of other samples; a use of it
    // would show in the columns.
    for (std::uint16_t filter : {FILTER_NONE, FILTER_TYPE_A, FILTER_TYPE_B}) {
      engine.SetFilter(filter);
      plain.SetFilter(filter);
      for (int column = 0; column < 4; ++column) {
        engine.Measure(5000);
        plain.Measure(5000);
        T_DATASET_FOR_DISPLAY fromEngine{}, fromPlain{};
        engine.GetDisplayData(&fromEngine);
        plain.GetDisplayData(&fromPlain);
        ASSERT_EQ(fromEngine.Min, fromPlain.Min);
        ASSERT_EQ(fromEngine.Max, fromPlain.Max);
      }
      ASSERT_EQ(MeasureStateOf(engine), MeasureStateOf(plain));
    }
  }
}

TEST(SignalSummary, BuildingInStepsGivesWhatBuildingAtOnceGives) {
  const auto samples = seek_cases::RandomSamples(100003, 3);
  std::vector<std::int16_t> atOnce(CSignalSummary::StorageLength(100003));
  std::vector<std::int16_t> inSteps(atOnce.size(), 7);
  CSignalSummary whole(samples.data(), 100003, atOnce.data());
  EXPECT_TRUE(whole.BuildNext(whole.BlockCount()));
  CSignalSummary stepwise(samples.data(), 100003, inSteps.data());
  std::uint32_t steps = 0;
  while (!stepwise.BuildNext(100)) {
    ++steps;
    EXPECT_EQ(stepwise.BuiltBlocks(), 100u * steps);
  }
  EXPECT_EQ(steps, (whole.BlockCount() + 99) / 100 - 1);
  EXPECT_EQ(inSteps, atOnce);
}

// Ranges built on threads of their own, in any split, give what one pass
// gives; the first blocks take their filters' history from the buffer's end.
TEST(SignalSummary, BuildingRangesOnSeveralThreadsGivesWhatOnePassGives) {
  struct Case {
    std::int32_t size;
    std::vector<std::uint32_t> bounds;  // the ranges' ends, after 0
  };
  const std::vector<Case> cases = {
      {10, {0}},
      {63, {0, 0}},
      {69, {0, 1}},
      {129, {1, 1, 2}},
      {200, {1, 2, 3}},
      {1000, {5, 5, 15}},
      {70001, {1, 500, 1093}},
      {100003, {7, 700, 1000, 1500, 1562}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    const auto samples = seek_cases::RandomSamples(static_cast<std::size_t>(c.size), 4);
    std::vector<std::int16_t> onePass(CSignalSummary::StorageLength(c.size));
    std::vector<std::int16_t> inRanges(onePass.size(), 7);
    CSignalSummary whole(samples.data(), c.size, onePass.data());
    EXPECT_TRUE(whole.BuildNext(whole.BlockCount()));
    CSignalSummary split(samples.data(), c.size, inRanges.data());
    ASSERT_EQ(c.bounds.back(), split.BlockCount());
    std::vector<std::thread> threads;
    for (std::size_t range = 0; range < c.bounds.size(); ++range) {
      const std::uint32_t first = range == 0 ? 0 : c.bounds[range - 1];
      threads.emplace_back([&split, first, end = c.bounds[range]] { split.BuildBlocks(first, end); });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(split.BuiltBlocks(), 0u);
    split.MarkBuilt(split.BlockCount());
    EXPECT_TRUE(split.Complete());
    EXPECT_EQ(inRanges, onePass);
  }
}

TEST(SignalSummary, NoSamplesMeansNothingToSummarise) {
  for (const auto& [size, data] : std::vector<std::pair<std::int32_t, const std::int16_t*>>{
           {0, nullptr}, {-5, nullptr}, {10, nullptr}}) {
    EXPECT_EQ(CSignalSummary::StorageLength(size), 0u);
    CSignalSummary summary(data, size, nullptr);
    EXPECT_EQ(summary.Size(), 0u);
    EXPECT_TRUE(summary.Complete());
  }
}

}  // namespace
