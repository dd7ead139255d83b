// Measuring with a lent summary against the plain per-sample reference: the
// Seek test's cases, and longer buffers with columns long enough for the
// summary to answer them, at every view offset the Seek cases take and
// across the buffer's end. A summary that does not fit the buffer is not
// used, and building in steps gives what building at once gives.

#include <gtest/gtest.h>

#include <functional>
#include <string>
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
