/*
 * Checks the columns CMeasureSignal yields and the state it leaves, against values worked out by
 * hand. The usual sequence selects a source with SetBehavior, lends a buffer or sets a filter,
 * then alternates Measure, which takes samples, with GetDisplayData, which trims the column
 * against the one before. The order matters: SetSignalData reaches only the selected source, and
 * SetBehavior and SetFilter restart the extremes. Expected columns therefore depend on the whole
 * run of calls, not just on the samples last taken.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/MeasureSignal.h"
#include "tests/support/MeasureState.h"

namespace {

using Column = std::pair<int, int>;  // Min, Max

// GetDisplayData also records the trimmed column as the previous one, so each use of this helper
// advances the trimming by one step as well as the source by count samples.
Column TakeColumn(CMeasureSignal& measure, std::uint16_t count) {
  measure.Measure(count);
  T_DATASET_FOR_DISPLAY out{};
  measure.GetDisplayData(&out);
  return {out.Min, out.Max};
}

std::vector<Column> TakeColumns(CMeasureSignal& measure, std::uint16_t count, int columns) {
  std::vector<Column> result;
  for (int i = 0; i < columns; ++i) {
    result.push_back(TakeColumn(measure, count));
  }
  return result;
}

// The demo waveform unfiltered, one sample per column: every step of the
// column trimming appears in the first 22 columns.
TEST(MeasureSignal, DemoOneSamplePerColumnTrimsAgainstThePreviousColumn) {
  // Extremes are not cleared between columns. Column 2 takes 587 onto (0, 309), giving 0 to 587;
  // the old maximum 309 lies inside, so the minimum becomes 310. Falling samples cut the other
  // end: column 8 takes 587 onto (809, 951) and the maximum becomes 808. Column 7 keeps 951
  // because its predecessor, the single value 951, is not strictly inside 809 to 951.
  const std::vector<Column> expected = {{0, 0},        {0, 309},     {310, 587},   {588, 809},   {810, 951},
                                        {952, 1000},   {951, 951},   {809, 951},   {587, 808},   {309, 586},
                                        {0, 308},      {-310, -1},   {-588, -311}, {-810, -589}, {-952, -811},
                                        {-1000, -953}, {-952, -952}, {-952, -810}, {-809, -588}, {-587, -310},
                                        {-309, 0},     {1, 309}};
  CMeasureSignal measure;
  measure.SetBehavior(SOURCE_DEMO);
  measure.SetFilter(FILTER_NONE);
  const auto columns = TakeColumns(measure, 1, 80);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(columns[i], expected[i]) << "column " << i;
  }
  // From column 2 on the columns repeat with period 20; 20 and 21 differ
  // from 0 and 1, which started from the reset.
  for (std::size_t i = 22; i < columns.size(); ++i) {
    EXPECT_EQ(columns[i], columns[i - 20]) << "column " << i;
  }
  EXPECT_NE(columns[20], columns[0]);
  EXPECT_NE(columns[21], columns[1]);
}

TEST(MeasureSignal, DemoThroughTypeAFiveSamplesPerColumn) {
  // Type A divides its weighted sum by 24 and drops the fraction. The fifth output sees 0, 309,
  // 587, 809, 951 over a zeroed history: 951 + 4*809 + 4*587 + 6*309 = 8389, which gives the 349
  // of column 0.
  const std::vector<Column> expected = {{0, 349},   {350, 885},  {-274, 349},  {-886, -275}, {-274, 273},
                                        {274, 885}, {-274, 273}, {-886, -275}, {-274, 273},  {274, 885}};
  CMeasureSignal measure;
  measure.SetBehavior(SOURCE_DEMO);
  measure.SetFilter(FILTER_TYPE_A);
  std::vector<Column> columns;
  for (int i = 0; i < 60; ++i) {
    columns.push_back(TakeColumn(measure, 5));
    EXPECT_EQ(measure.GetDelay(), 3);
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(columns[i], expected[i]) << "column " << i;
  }
  // Four columns of five samples make one 20-sample wave. Column 2 still carries the start-up in
  // its maximum of 349, so the comparison begins with column 7 against column 3.
  for (std::size_t i = 7; i < columns.size(); ++i) {
    EXPECT_EQ(columns[i], columns[i - 4]) << "column " << i;
  }
}

// Scenarios on small buffers, unfiltered. Each runs set-up steps, then
// takes the listed columns (count per column, expected column).
struct BufferScenario {
  std::string name;
  std::vector<std::int16_t> buffer;
  std::function<void(CMeasureSignal&)> resetBy;
  std::vector<std::pair<std::uint16_t, Column>> columns;
};

TEST(MeasureSignal, BufferScenarios) {
  const auto none = [](CMeasureSignal&) {};
  // In the first scenario the third column samples only 100 and 110, yet reads (11, 110) because
  // the second column's extremes carry over; the wrap to 0 then widens it to 0..110, cut below 11
  // to (0, 10). With {5, 10, 0} after a reset, 5 acts as the previous column, lies inside 0..10
  // and raises the minimum to 6.
  const std::vector<BufferScenario> scenarios = {
      {"extremes carry over between columns",
       {0, 10, 100, 110, 100, 110},
       none,
       {{2, {0, 10}}, {2, {11, 110}}, {2, {11, 110}}, {2, {0, 10}}}},
      {"first sample after SetBehavior stands in for the previous column",
       {5, 10, 0},
       [](CMeasureSignal& m) { m.SetBehavior(SOURCE_BUFFER); },
       {{3, {6, 10}}}},
      {"first sample after SetFilter stands in for the previous column",
       {5, 10, 0},
       [](CMeasureSignal& m) {
         // Without the reset this column would be (0, 5).
         TakeColumn(m, 3);
         m.SetFilter(FILTER_NONE);
       },
       {{3, {6, 10}}}},
      {"one sample per column on a one-sample buffer",
       {-32768},
       none,
       {{1, {-32768, -32768}}, {1, {-32768, -32768}}}},
      {"extremes of the sample range",
       {-32768, 0, 32767},
       none,
       {{1, {-32768, -32768}}, {1, {-32768, 0}}, {1, {1, 32767}}, {1, {-32768, 0}}}},
  };
  for (const auto& s : scenarios) {
    SCOPED_TRACE(s.name);
    CMeasureSignal measure;
    // SetBehavior comes first since SetSignalData has no effect before a source is selected. The
    // object keeps the pointer, not a copy, so the scenario's buffer has to outlive the measure.
    measure.SetBehavior(SOURCE_BUFFER);
    measure.SetFilter(FILTER_NONE);
    measure.SetSignalData(static_cast<std::int32_t>(s.buffer.size()), s.buffer.data());
    s.resetBy(measure);
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
      EXPECT_EQ(TakeColumn(measure, s.columns[i].first), s.columns[i].second) << "column " << i;
    }
  }
}

TEST(MeasureSignal, SecondGetDisplayDataWithoutMeasureRepeatsTheColumn) {
  const std::int16_t buffer[] = {5, 10, 0};
  CMeasureSignal measure;
  measure.SetBehavior(SOURCE_BUFFER);
  measure.SetSignalData(3, buffer);
  measure.SetFilter(FILTER_NONE);
  EXPECT_EQ(TakeColumn(measure, 3), Column(6, 10));
  T_DATASET_FOR_DISPLAY again{};
  // The stored previous column now equals the current extremes, so neither end is cut and the pair
  // comes back unchanged.
  measure.GetDisplayData(&again);
  EXPECT_EQ(Column(again.Min, again.Max), Column(6, 10));
}

TEST(MeasureSignal, GetDisplayDataBeforeAnyMeasureIsZero) {
  CMeasureSignal measure;
  measure.SetBehavior(SOURCE_DEMO);
  measure.SetFilter(FILTER_TYPE_B);
  // Starting from -1 proves that the zeros are written by the call.
  T_DATASET_FOR_DISPLAY out{-1, -1};
  measure.GetDisplayData(&out);
  EXPECT_EQ(Column(out.Min, out.Max), Column(0, 0));
}

TEST(MeasureSignal, DelayFollowsTheAppliedFilter) {
  // Each row lists SetFilter calls in order and the delay left by the last one. An unknown type
  // such as 3 or 65535 switches filtering off, even after Type A or B, so the delay returns to 0.
  const std::vector<std::pair<std::vector<std::uint16_t>, int>> cases = {
      {{}, 0}, {{1}, 3}, {{2}, 5}, {{1, 0}, 0}, {{1, 3}, 0}, {{2, 65535}, 0}, {{0, 1}, 3}, {{1, 2}, 5}};
  for (const auto& [filters, delay] : cases) {
    std::string name = "SetFilter";
    for (auto f : filters) {
      name += " " + std::to_string(f);
    }
    SCOPED_TRACE(name);
    CMeasureSignal measure;
    measure.SetBehavior(SOURCE_DEMO);
    for (auto f : filters) {
      measure.SetFilter(f);
    }
    EXPECT_EQ(measure.GetDelay(), delay);
  }
}

TEST(MeasureSignal, AnyNonZeroBehaviorSelectsTheDemo) {
  for (std::uint16_t flag : std::initializer_list<std::uint16_t>{1, 2, 65535}) {
    SCOPED_TRACE("SetBehavior " + std::to_string(flag));
    CMeasureSignal measure;
    measure.SetBehavior(flag);
    measure.SetFilter(FILTER_NONE);
    EXPECT_EQ(TakeColumns(measure, 1, 3), (std::vector<Column>{{0, 0}, {0, 309}, {310, 587}}));
  }
}

TEST(MeasureSignal, SetFilterDoesNotRestartTheSource) {
  CMeasureSignal measure;
  measure.SetBehavior(SOURCE_DEMO);
  measure.SetFilter(FILTER_NONE);
  measure.Measure(3);
  measure.SetFilter(FILTER_TYPE_A);
  // The fourth table sample, 809, through the empty Type A filter.
  EXPECT_EQ(TakeColumn(measure, 1), Column(33, 33));
}

TEST(MeasureSignal, SetSignalDataWhileDemoSelectedChangesNothing) {
  const std::int16_t earlier[] = {7, 8};
  const std::int16_t later[] = {-5};
  CMeasureSignal measure;
  measure.SetBehavior(SOURCE_BUFFER);
  measure.SetSignalData(2, earlier);
  measure.SetBehavior(SOURCE_DEMO);
  measure.SetFilter(FILTER_NONE);
  measure.Measure(2);
  // The demo source receives this call and ignores it; the buffer source must keep both the
  // earlier pointer and its size.
  measure.SetSignalData(1, later);
  EXPECT_EQ(MeasureStateOf(measure).SystemData, earlier);
  EXPECT_EQ(MeasureStateOf(measure).SystemSize, 2u);
  EXPECT_EQ(MeasureStateOf(measure).DemoIndex, 2);
  measure.Measure(1);
  EXPECT_EQ(MeasureStateOf(measure).Value, 587);

  measure.SetBehavior(SOURCE_BUFFER);
  EXPECT_EQ(TakeColumn(measure, 1), Column(7, 7));
}

TEST(MeasureSignal, MeasureTakesExactlyTheCount) {
  // Longer than the largest 16-bit count, so two calls of 65535 pass the end once: 131070 % 70000
  // leaves the index at 61070.
  std::vector<std::int16_t> buffer(70000);
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    buffer[i] = static_cast<std::int16_t>(i);
  }
  for (std::uint16_t count : std::initializer_list<std::uint16_t>{1, 2, 15, 16, 17, 1000, 65535}) {
    SCOPED_TRACE("count " + std::to_string(count));
    CMeasureSignal measure;
    measure.SetBehavior(SOURCE_DEMO);
    measure.Measure(count);
    EXPECT_EQ(MeasureStateOf(measure).DemoIndex, count % DEMO_WAVE_LENGTH);
    EXPECT_EQ(MeasureStateOf(measure).Running, 0);

    measure.SetBehavior(SOURCE_BUFFER);
    measure.SetSignalData(static_cast<std::int32_t>(buffer.size()), buffer.data());
    measure.Measure(count);
    measure.Measure(count);
    EXPECT_EQ(MeasureStateOf(measure).SystemIndex, 2u * count % buffer.size());
    EXPECT_EQ(MeasureStateOf(measure).Value, buffer[(2u * count - 1) % buffer.size()]);
  }
}

TEST(MeasureSignal, StopBetweenCallsDoesNotShortenTheNextMeasure) {
  CMeasureSignal measure;
  measure.SetBehavior(SOURCE_DEMO);
  measure.Stop();
  measure.Measure(7);
  EXPECT_EQ(MeasureStateOf(measure).DemoIndex, 7);
}

// Before any SetBehavior no source is selected: Measure and SetSignalData
// take and change nothing.
TEST(MeasureSignal, CallsBeforeSetBehaviorDoNothing) {
  const std::int16_t buffer[] = {1, 2, 3};
  CMeasureSignal untouched;
  CMeasureSignal measure;
  measure.SetSignalData(3, buffer);
  for (std::uint16_t count : std::initializer_list<std::uint16_t>{1, 16, 65535}) {
    measure.Measure(count);
  }
  EXPECT_EQ(MeasureStateOf(measure), MeasureStateOf(untouched));
  // SetFilter does change the state, so from here the comparison narrows to what must stay: no
  // source selected and no sample in Type A's history.
  measure.SetFilter(FILTER_TYPE_A);
  measure.Measure(100);
  T_DATASET_FOR_DISPLAY out{-1, -1};
  measure.GetDisplayData(&out);
  EXPECT_EQ(Column(out.Min, out.Max), Column(0, 0));
  EXPECT_EQ(MeasureStateOf(measure).Source, std::nullopt);
  EXPECT_EQ(MeasureStateOf(measure).HistoryA, MeasureStateOf(untouched).HistoryA);
}

// An empty buffer source measures zeros, through the filters too, and reads
// nothing (the sanitizer builds would catch a read).
TEST(MeasureSignal, EmptyBufferSourceMeasuresZeros) {
  for (std::uint16_t filter : {FILTER_NONE, FILTER_TYPE_A, FILTER_TYPE_B}) {
    for (std::uint16_t count : std::initializer_list<std::uint16_t>{1, 100, 65535}) {
      SCOPED_TRACE("filter " + std::to_string(filter) + ", count " + std::to_string(count));
      CMeasureSignal measure;
      measure.SetBehavior(SOURCE_BUFFER);
      measure.SetFilter(filter);
      EXPECT_EQ(TakeColumns(measure, count, 3), std::vector<Column>(3, {0, 0}));
      // Until now the source had never been given a buffer; this covers an explicit size of 0,
      // after which count more samples must leave the index at 0.
      measure.SetSignalData(0, nullptr);
      EXPECT_EQ(TakeColumn(measure, count), Column(0, 0));
      EXPECT_EQ(MeasureStateOf(measure).SystemIndex, 0u);
    }
  }
}

}  // namespace
