/*
 * Checks two integer filters, weighted averages over the latest 7 (Type A) or 11 (Type B) samples.
 * Table cases pair an input function with expected outputs; RunFilter feeds the input one sample
 * at a time, and the run is repeated after Reset. Another test checks that the delay stays fixed
 * while samples pass. The last one drives FilterSpan and single Filter calls from equal histories
 * and compares results and ring state. Filters carry their history from call to call, so each
 * comparison needs new or reset objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/MeasureSignal.h"

namespace {

// One known output sequence. Outputs [0, prefix.size()) must equal prefix;
// from tailFrom on, each output must equal tail(i, input, outputs so far).
struct FilterCase {
  std::string name;
  int type;  // 1 Type A, 2 Type B
  std::function<std::int16_t(std::size_t)> input;
  std::vector<int> prefix;
  // Outputs between the end of prefix and tailFrom are not compared: in the Type A demo case these
  // are 20 to 25.
  std::size_t tailFrom;
  std::function<int(std::size_t, std::int16_t, const std::vector<int>&)> tail;
};

auto Constant(std::int16_t v) {
  return [v](std::size_t) { return v; };
}
auto Impulse(std::int16_t v) {
  // A single sample among zeros brings out the weights one by one: 24 through Type A gives 1, 4,
  // 4, 6, 4, 4, 1.
  return [v](std::size_t i) { return static_cast<std::int16_t>(i == 0 ? v : 0); };
}
std::int16_t Alternating(std::size_t i) { return static_cast<std::int16_t>(i % 2 == 0 ? 1000 : -1000); }
std::int16_t Demo(std::size_t i) { return DEMO_WAVE_TABLE[i % DEMO_WAVE_LENGTH]; }
auto Steady(int v) {
  return [v](std::size_t, std::int16_t, const std::vector<int>&) { return v; };
}
// Holds only once out[i - 20] itself comes from a full history: Type A weighs 6 earlier samples,
// so from 20 + 6 = 26; Type B weighs 10, so from 30.
int Period20(std::size_t i, std::int16_t, const std::vector<int>& out) { return out[i - 20]; }

std::vector<int> RunFilter(CHighCutFilter& filter, const FilterCase& c, std::size_t n) {
  std::vector<int> out;
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(filter.Filter(c.input(i)));
  }
  return out;
}

TEST(HighCutFilter, KnownSequences) {
  // Sums are divided with truncation toward zero: a constant 1000 gives Type A 1000 / 24 = 41,
  // then 5000 / 24 = 208, and -1000 starts at -41. For alternating input the Type A weights cancel
  // to -4 when the newest sample is 1000, hence -4000 / 24 = -166; those of Type B cancel to 0.
  const std::vector<FilterCase> cases = {
      {"A ramp 1000", 1, Constant(1000), {41, 208, 375, 625, 791, 958, 1000}, 7, Steady(1000)},
      {"A ramp -1000", 1, Constant(-1000), {-41, -208, -375, -625, -791, -958, -1000}, 7, Steady(-1000)},
      {"B ramp 1000",
       2,
       Constant(1000),
       {83, 166, 250, 333, 416, 583, 666, 750, 833, 916, 1000},
       11,
       Steady(1000)},
      {"A impulse 24", 1, Impulse(24), {1, 4, 4, 6, 4, 4, 1}, 7, Steady(0)},
      {"B impulse 12", 2, Impulse(12), {1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1}, 11, Steady(0)},
      {"A impulse -24", 1, Impulse(-24), {-1, -4, -4, -6, -4, -4, -1}, 7, Steady(0)},
      {"A impulse -1 truncates to 0", 1, Impulse(-1), {}, 0, Steady(0)},
      {"A alternating",
       1,
       Alternating,
       {},
       6,
       [](std::size_t, std::int16_t x, const std::vector<int>&) { return x == 1000 ? -166 : 166; }},
      {"B alternating", 2, Alternating, {}, 10, Steady(0)},
      {"A constant -32768", 1, Constant(-32768), {}, 6, Steady(-32768)},
      {"A constant 32767", 1, Constant(32767), {}, 6, Steady(32767)},
      {"B constant -32768", 2, Constant(-32768), {}, 10, Steady(-32768)},
      {"B constant 32767", 2, Constant(32767), {}, 10, Steady(32767)},
      {"A demo waveform",
       1,
       Demo,
       {0, 12, 75, 183, 349, 533, 716, 842, 885, 842, 716, 520, 273, 0, -274, -521, -717, -843, -886, -843},
       26,
       Period20},
      {"B demo waveform",
       2,
       Demo,
       {0,   25,  74,  142, 221, 304,  409,  500,  567,  605, 609,
        579, 492, 357, 188, 0,   -188, -358, -493, -580, -610},
       30,
       Period20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CHighCutFilterTypeA a;
    CHighCutFilterTypeB b;
    // The cast gives both arms the base type, so that filter refers to a or b itself.
    CHighCutFilter& filter = c.type == 1 ? static_cast<CHighCutFilter&>(a) : b;
    const auto out = RunFilter(filter, c, 80);
    for (std::size_t i = 0; i < c.prefix.size(); ++i) {
      EXPECT_EQ(out[i], c.prefix[i]) << "output " << i;
    }
    for (std::size_t i = c.tailFrom; i < out.size(); ++i) {
      EXPECT_EQ(out[i], c.tail(i, c.input(i), out)) << "output " << i;
    }
    // Reset clears the history: the sequence starts again.
    filter.Reset();
    // With the old history left in place, a constant 1000 would start at 1000 instead of 41.
    EXPECT_EQ(RunFilter(filter, c, 80), out);
  }
}

TEST(HighCutFilter, DelayIsAClassConstant) {
  CHighCutFilterTypeA a;
  CHighCutFilterTypeB b;
  // The delay is the distance from the newest sample to the middle weight: 3 with 7 weights, 5
  // with 11.
  EXPECT_EQ(a.GetDelay(), 3);
  EXPECT_EQ(b.GetDelay(), 5);
  for (int i = 0; i < 30; ++i) {
    a.Filter(100);
    b.Filter(100);
  }
  EXPECT_EQ(a.GetDelay(), 3);
  EXPECT_EQ(b.GetDelay(), 5);
}

// The block form must give the extremes and last output and leave the ring
// exactly as the same number of single calls: from every ring position, for
// every length around the ring and tap counts, with the samples before the
// run unreadable, readable but different from the history, or readable and
// continuing it.
TEST(HighCutFilter, SpanMatchesSingleCalls) {
  constexpr std::uint32_t before = 16;
  std::vector<std::int16_t> input(before + 48);
  std::uint32_t seed = 12345;
  for (auto& x : input) {
    seed = seed * 1103515245u + 12345u;
    x = static_cast<std::int16_t>(seed >> 16);
  }
  input[before + 4] = -32768;
  input[before + 14] = 32767;
  const std::int16_t* run = input.data() + before;
  for (const bool continuing : {false, true}) {
    // Tells how many samples before the run may be read, not that they were filtered: after a
    // warm-up of 3 the older history is zeros, whatever lies in memory.
    for (const std::uint32_t readable : {0u, before}) {
      for (std::uint32_t warmUp = 0; warmUp <= before; ++warmUp) {
        for (std::uint32_t length = 1; length <= 40; ++length) {
          SCOPED_TRACE(std::string(continuing ? "continuing" : "other history") + ", readable " +
                       std::to_string(readable) + ", warm-up " + std::to_string(warmUp) + ", length " +
                       std::to_string(length));
          CHighCutFilterTypeA singleA, spanA;
          CHighCutFilterTypeB singleB, spanB;
          for (std::uint32_t i = 0; i < warmUp; ++i) {
            // A continuing warm-up ends right before the run: 3 samples come from indexes 13, 14
            // and 15. The other history is a rising ramp from -32768, unrelated to the input.
            const std::int16_t x =
                continuing ? input[before + i - warmUp] : static_cast<std::int16_t>(-32768 + 997 * i);
            singleA.Filter(x);
            spanA.Filter(x);
            singleB.Filter(x);
            spanB.Filter(x);
          }
          // The extremes start inside the range so that both must move.
          std::int16_t minA = 0, maxA = 0, minB = 0, maxB = 0;
          const std::int16_t lastA = spanA.FilterSpan(run, length, minA, maxA, readable);
          const std::int16_t lastB = spanB.FilterSpan(run, length, minB, maxB, readable);
          // The leading 0 matches the starting extremes given to FilterSpan, which widens them
          // instead of setting them anew.
          std::vector<int> outA{0}, outB{0};
          for (std::uint32_t i = 0; i < length; ++i) {
            outA.push_back(singleA.Filter(run[i]));
            outB.push_back(singleB.Filter(run[i]));
          }
          ASSERT_EQ(minA, *std::min_element(outA.begin(), outA.end()));
          ASSERT_EQ(maxA, *std::max_element(outA.begin(), outA.end()));
          ASSERT_EQ(lastA, outA.back());
          ASSERT_EQ(minB, *std::min_element(outB.begin(), outB.end()));
          ASSERT_EQ(maxB, *std::max_element(outB.begin(), outB.end()));
          ASSERT_EQ(lastB, outB.back());
          // Equal outputs are not enough: a ring left in a different state would only show in
          // later calls.
          ASSERT_EQ(spanA.History(), singleA.History());
          ASSERT_EQ(spanA.Position(), singleA.Position());
          ASSERT_EQ(spanB.History(), singleB.History());
          ASSERT_EQ(spanB.Position(), singleB.Position());
        }
      }
    }
  }
}

}  // namespace
