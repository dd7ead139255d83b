// The vertical scale's arithmetic on its own: the described pixels and
// labels at its start, halving and doubling about a value, its limits,
// moving, fitting and the value under a row.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gui/ValueScale.h"

namespace {

std::vector<String> Labels(const TValueScale& scale) {
  std::vector<String> labels;
  for (int j = 0; j < 7; ++j) labels.push_back(scale.Label(j));
  return labels;
}

// At its start the scale is the described one: every value at every height
// lands where trunc(H * 0.5 - (v * H) * 0.4 / 3000) puts it.
TEST(ValueScale, StartsAtTheDescribedPixelsAndLabels) {
  const TValueScale scale;
  EXPECT_TRUE(scale.AtDefault());
  for (int height : {0, 1, 10, 100, 377, 378, 756, 1080}) {
    SCOPED_TRACE("height " + std::to_string(height));
    for (std::int64_t v = -65535; v <= 65535; ++v) {
      const std::int64_t product = v * height;
      const int described = static_cast<int>(height * 0.5 - static_cast<double>(product) * 0.4 / 3000);
      ASSERT_EQ(scale.SampleY(height, v), described) << v;
    }
  }
  EXPECT_EQ(Labels(scale), (std::vector<String>{"3000", "2000", "1000", "0", "-1000", "-2000", "-3000"}));
}

TEST(ValueScale, HalvesAndDoublesAboutAValue) {
  const struct {
    const char* name;
    std::vector<int> notches;  // one ZoomAbout each, about `about`
    std::int64_t about;
    double range;
    std::int32_t centre;
    std::vector<String> labels;
  } cases[] = {
      {"two notches in at the centre line",
       {1, 1},
       0,
       750,
       0,
       {"750", "500", "250", "0", "-250", "-500", "-750"}},
      {"two notches at once", {2}, 0, 750, 0, {"750", "500", "250", "0", "-250", "-500", "-750"}},
      {"one notch in about 1200: 1200 keeps its row",
       {1},
       1200,
       1500,
       600,
       {"2100", "1600", "1100", "600", "100", "-400", "-900"}},
      {"in and out again about other values", {1, -1}, -700, 3000, 0, {}},
      {"in to one unit per division", {20}, 0, 3, 0, {"3", "2", "1", "0", "-1", "-2", "-3"}},
      {"and one halving out of it", {20, -1}, 0, 3000.0 / 512, 0, {"6", "4", "2", "0", "-2", "-4", "-6"}},
      {"out to the whole 16-bit range",
       {-1, -1, -1, -1},
       0,
       32768,
       0,
       {"32768", "21845", "10923", "0", "-10923", "-21845", "-32768"}},
      {"the widest range shows it whole, wherever the pointer", {-1, -1, -1, -1}, 20000, 32768, 0, {}},
      {"out of the widest and back", {-10, 1}, 0, 24000, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TValueScale scale;
    for (int notches : c.notches) scale.ZoomAbout(notches, c.about);
    EXPECT_EQ(scale.Range(), c.range);
    EXPECT_EQ(scale.Centre(), c.centre);
    if (!c.labels.empty()) {
      EXPECT_EQ(Labels(scale), c.labels);
    }
  }

  // A value keeps its row through a zoom, on a real paint box.
  TValueScale scale;
  const int before = scale.SampleY(378, 1200);
  ASSERT_TRUE(scale.ZoomAbout(3, 1200));
  EXPECT_EQ(scale.SampleY(378, 1200), before);
  // Nothing changes at a limit.
  scale.ZoomAbout(30, 0);
  EXPECT_FALSE(scale.ZoomAbout(1, scale.Centre()));
  scale.ZoomAbout(-30, 0);
  EXPECT_FALSE(scale.ZoomAbout(-1, 123));
  scale.Reset();
  EXPECT_TRUE(scale.AtDefault());
}

TEST(ValueScale, MovesFitsAndReadsTheValueUnderARow) {
  TValueScale scale;
  // At 3000 a row of a 378-pixel paint box spans 3000 / (0.4 * 378) = 19.84
  // units: 100 rows down put the centre 1984 higher.
  EXPECT_TRUE(scale.MoveFrom(0, 100, 378));
  EXPECT_EQ(scale.Centre(), 1984);
  EXPECT_EQ(Labels(scale)[3], "1984");
  EXPECT_FALSE(scale.MoveFrom(0, 100, 378)) << "the same drag again";
  scale.MoveFrom(0, -100000, 378);
  EXPECT_EQ(scale.Centre(), -32768) << "within the 16-bit range";
  scale.MoveFrom(0, 0, 378);
  EXPECT_EQ(scale.Centre(), 0);

  // Rows to values: the centre line, the top and bottom edges.
  EXPECT_EQ(scale.ValueAt(378, 189), 0);
  EXPECT_EQ(scale.ValueAt(378, 37), 3016) << "row 37 is a little above 3000, at 37.8";
  EXPECT_EQ(scale.ValueAt(378, 340), -2996);

  // Fitting: the extremes land on the edges (37 and 340), the one nearer
  // the centre a little inside.
  ASSERT_TRUE(scale.Fit(-610, 609));
  EXPECT_EQ(scale.Centre(), -1);
  EXPECT_EQ(scale.Range(), 610);
  EXPECT_EQ(scale.SampleY(378, 609), 37);
  EXPECT_EQ(scale.SampleY(378, -610), 339);
  EXPECT_FALSE(scale.Fit(-610, 609));
  scale.ZoomAbout(1, scale.Centre());
  EXPECT_EQ(scale.Range(), 305) << "the fitted range is the base of halving";
  scale.Fit(100, 100);
  EXPECT_EQ(scale.Range(), 3) << "a flat trace: the narrowest range about it";
  EXPECT_EQ(scale.Centre(), 100);
  scale.Fit(-60000, 60000);
  EXPECT_EQ(scale.Range(), 32768);
  EXPECT_EQ(scale.Centre(), 0);
  EXPECT_FALSE(scale.Fit(5, 4)) << "nothing to fit";
}

}  // namespace
