/*
 * Checks the two signal sources on their own, without CMeasureSignal: the demo source that cycles
 * through DEMO_WAVE_TABLE and the buffer source that cycles through lent samples. GetSignal takes
 * one sample and moves the index, Reset returns to the first, and SetSignalData replaces the
 * material of the buffer source only. The last test runs TakeSpan beside GetSignal on twin
 * objects, which must stay in step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/MeasureSignal.h"

namespace {

std::vector<int> Take(CBehaviorOnSystem& source, int count) {
  std::vector<int> samples;
  for (int i = 0; i < count; ++i) {
    samples.push_back(source.GetSignal());
  }
  return samples;
}

TEST(DemoWaveTable, IsThousandTimesSineRoundedDown) {
  for (int k = 0; k < DEMO_WAVE_LENGTH; ++k) {
    SCOPED_TRACE("entry " + std::to_string(k));
    const double exact = 1000.0 * std::sin(2.0 * M_PI * k / 20.0);
    // Entries 0 and 10 are exact zeros; sin() gives a tiny residue there.
    const int expected = (k % 10 == 0) ? 0 : static_cast<int>(std::floor(exact));
    EXPECT_EQ(DEMO_WAVE_TABLE[k], expected);
  }
  // Rounding down is not symmetric around zero: entry 9 turns 309.02 into 309, while entry 11
  // turns -309.02 into -310, not -309.
  EXPECT_EQ(DEMO_WAVE_TABLE[11], -310);
  EXPECT_EQ(DEMO_WAVE_TABLE[9], 309);
}

struct SourceCase {
  std::string name;
  std::function<std::vector<int>()> run;
  std::vector<int> expected;
};

// These buffers have namespace scope so that the pointers handed to the sources stay valid for a
// whole test.
const std::int16_t kThree[] = {5, -7, 9};
const std::int16_t kOne[] = {42};

TEST(SignalSource, YieldsItsMaterialCyclically) {
  // Holds 21 values, the 20 table entries and then entry 0 again, so the last call shows the wrap.
  std::vector<int> demoTwice(DEMO_WAVE_TABLE, DEMO_WAVE_TABLE + DEMO_WAVE_LENGTH);
  demoTwice.push_back(0);

  const std::vector<SourceCase> cases = {
      {"demo after construction: 21 calls give the table and 0 again",
       [] {
         CBehaviorOnVirtualDemo demo;
         return Take(demo, 21);
       },
       demoTwice},
      {"demo ignores SetSignalData and continues",
       [] {
         CBehaviorOnVirtualDemo demo;
         auto first = Take(demo, 3);
         demo.SetSignalData(3, kThree);
         demo.SetSignalData(-1, nullptr);
         auto next = Take(demo, 2);
         first.insert(first.end(), next.begin(), next.end());
         return first;
       },
       {0, 309, 587, 809, 951}},
      {"demo Reset restarts at entry 0",
       [] {
         CBehaviorOnVirtualDemo demo;
         // Moves the index to entry 7; without the Reset the next two samples would be 809 and
         // 587.
         Take(demo, 7);
         demo.Reset();
         return Take(demo, 2);
       },
       {0, 309}},
      {"buffer 5 -7 9 repeats",
       [] {
         CBehaviorOnVirtualSystem source;
         source.SetSignalData(3, kThree);
         return Take(source, 7);
       },
       {5, -7, 9, 5, -7, 9, 5}},
      {"buffer Reset after the second call restarts at 5",
       [] {
         CBehaviorOnVirtualSystem source;
         source.SetSignalData(3, kThree);
         auto s = Take(source, 2);
         source.Reset();
         auto t = Take(source, 2);
         s.insert(s.end(), t.begin(), t.end());
         return s;
       },
       {5, -7, 5, -7}},
      {"buffer of one sample yields it on every call",
       [] {
         CBehaviorOnVirtualSystem source;
         source.SetSignalData(1, kOne);
         return Take(source, 4);
       },
       {42, 42, 42, 42}},
      {"SetSignalData restarts at the new buffer's first sample",
       [] {
         CBehaviorOnVirtualSystem source;
         source.SetSignalData(3, kThree);
         auto s = Take(source, 2);
         // The index stands at 2 here, beyond a buffer of one sample, so the new buffer can only
         // be read correctly if the index restarts at 0.
         source.SetSignalData(1, kOne);
         auto t = Take(source, 2);
         s.insert(s.end(), t.begin(), t.end());
         return s;
       },
       {5, -7, 42, 42}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run(), c.expected);
  }
}

TEST(SignalSource, DemoSixteenthCallYieldsMinusThousand) {
  CBehaviorOnVirtualDemo demo;
  // The sixteenth call reads entry 15, the trough of the wave.
  EXPECT_EQ(Take(demo, 16).back(), -1000);
}

// A buffer source without samples returns 0, reads nothing and stays at 0.
TEST(SignalSource, EmptyBufferReturnsZeroAndStaysAtIndexZero) {
  struct EmptyCase {
    std::string name;
    std::function<void(CBehaviorOnVirtualSystem&)> setUp;
  };
  const std::vector<EmptyCase> cases = {
      {"no SetSignalData", [](CBehaviorOnVirtualSystem&) {}},
      {"size 0", [](CBehaviorOnVirtualSystem& s) { s.SetSignalData(0, kThree); }},
      {"negative size", [](CBehaviorOnVirtualSystem& s) { s.SetSignalData(-3, kThree); }},
      {"lowest size",
       [](CBehaviorOnVirtualSystem& s) {
         // Converted to unsigned, this size would become 2147483648 samples, so the sign has to be
         // tested before any conversion.
         s.SetSignalData(std::numeric_limits<std::int32_t>::min(), kThree);
       }},
      {"no data pointer", [](CBehaviorOnVirtualSystem& s) { s.SetSignalData(3, nullptr); }},
      {"a buffer, then an empty one",
       [](CBehaviorOnVirtualSystem& s) {
         s.SetSignalData(3, kThree);
         // Moves the index to 1, so that the later check for index 0 shows the empty buffer has
         // reset it.
         s.GetSignal();
         s.SetSignalData(0, nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CBehaviorOnVirtualSystem source;
    c.setUp(source);
    EXPECT_EQ(Take(source, 5), std::vector<int>(5, 0));
    EXPECT_EQ(source.Index(), 0u);
    EXPECT_EQ(source.Size(), 0u);
    const std::int16_t* span = kThree;
    // An empty source hands out a span of 0 samples whatever the limit, so a loop that waits for a
    // full count must treat 0 as a special case.
    EXPECT_EQ(source.TakeSpan(100, span), 0u);
  }
}

// TakeSpan is the block form of GetSignal: concatenated spans equal the
// samples of single calls, and the index ends in the same place.
TEST(SignalSource, SpansMatchSingleCalls) {
  std::vector<std::int16_t> buffer(37);
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    buffer[i] = static_cast<std::int16_t>(i * 3 - 50);
  }
  // The limits sit on both sides of the 20 demo entries and of the 37 buffer samples, with larger
  // ones to press against MAX_SPAN.
  for (std::uint32_t limit : {1u, 5u, 19u, 20u, 21u, 36u, 37u, 38u, 999u, 1000u, 5000u}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    CBehaviorOnVirtualDemo demoSpans, demoSingle;
    CBehaviorOnVirtualSystem bufferSpans, bufferSingle;
    bufferSpans.SetSignalData(static_cast<std::int32_t>(buffer.size()), buffer.data());
    bufferSingle.SetSignalData(static_cast<std::int32_t>(buffer.size()), buffer.data());
    // Later rounds start where the previous span ended, so spans are also taken from the middle of
    // the material.
    for (int round = 0; round < 5; ++round) {
      const std::int16_t* span = nullptr;
      const std::uint32_t n = demoSpans.TakeSpan(limit, span);
      // The demo span has an exact length, even where it runs over the end of the table.
      ASSERT_EQ(n, std::min(limit, CBehaviorOnVirtualDemo::MAX_SPAN));
      for (std::uint32_t i = 0; i < n; ++i) {
        ASSERT_EQ(span[i], demoSingle.GetSignal());
      }
      EXPECT_EQ(demoSpans.Index(), demoSingle.Index());

      const std::uint32_t m = bufferSpans.TakeSpan(limit, span);
      // A buffer span may be shorter than the limit but never empty, so repeated calls make
      // progress. The single-call twin then takes exactly m samples, which keeps both indexes
      // comparable.
      ASSERT_GE(m, 1u);
      ASSERT_LE(m, limit);
      for (std::uint32_t i = 0; i < m; ++i) {
        ASSERT_EQ(span[i], bufferSingle.GetSignal());
      }
      EXPECT_EQ(bufferSpans.Index(), bufferSingle.Index());
    }
  }
}

}  // namespace
