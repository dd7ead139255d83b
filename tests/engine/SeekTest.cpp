// Seek against the plain per-sample reference, which resets the source and
// the applied filter and takes the samples one by one (the cases in
// SeekCases.h).

#include <gtest/gtest.h>

#include "SeekCases.h"
#include "engine/MeasureSignal.h"

namespace {

TEST(MeasureSeek, MatchesTakingTheSamplesOneByOne) {
  seek_cases::ExpectMatchesTakingTheSamplesOneByOne(seek_cases::Sources(), seek_cases::ColumnCounts(), false);
}

TEST(MeasureSeek, DoesNothingBeforeABehaviorIsSelected) {
  CMeasureSignal engine;
  engine.SetFilter(FILTER_TYPE_A);
  const MeasureState before = MeasureStateOf(engine);
  engine.Seek(12345);
  EXPECT_EQ(MeasureStateOf(engine), before);
}

}  // namespace
