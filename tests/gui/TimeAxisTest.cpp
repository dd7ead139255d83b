// The X labels as times, and which labels the graph leaves out so that the
// rest read whole: tables over views, rates and widths, measured with the
// window's own canvas font.
#include <string>

#include "WindowFixture.h"
#include "gui/GraphGeometry.h"
#include "gui/TimeAxis.h"
#include "gui/XLabels.h"

namespace {

using Labels = std::array<String, 7>;

// The label values of a view that starts at sample `first` at resolution r
// on a paint box `width` pixels wide, as the graph computes them.
std::array<double, 7> ViewValues(double first, std::int32_t resolution, int width) {
  std::array<double, 7> values;
  for (int i = 0; i < 7; ++i)
    values[static_cast<std::size_t>(i)] = first + GraphGeometry::XLabelValue(resolution, width, i);
  return values;
}

TEST(TimeAxis, UnitSuitsTheLargestTime) {
  const struct {
    double seconds;
    TTimeUnit unit;
  } rows[] = {
      {0, TTimeUnit::Nanoseconds},       {999e-9, TTimeUnit::Nanoseconds}, {1e-6, TTimeUnit::Microseconds},
      {0.5e-3, TTimeUnit::Microseconds}, {1e-3, TTimeUnit::Milliseconds},  {0.999, TTimeUnit::Milliseconds},
      {1, TTimeUnit::Seconds},           {100, TTimeUnit::Seconds},        {100.5, TTimeUnit::Minutes},
      {3599.9, TTimeUnit::Minutes},      {3600, TTimeUnit::Hours},         {1e9, TTimeUnit::Hours}};
  for (const auto& row : rows) {
    SCOPED_TRACE("seconds " + std::to_string(row.seconds));
    EXPECT_EQ(TimeUnitFor(row.seconds), row.unit);
  }
}

TEST(TimeAxis, TextOfATimeInItsUnit) {
  const struct {
    double seconds;
    TTimeUnit unit;
    int decimals;
    const char* text;
  } rows[] = {
      {0.34, TTimeUnit::Milliseconds, 0, "340 ms"},
      {12.5, TTimeUnit::Seconds, 2, "12.50 s"},
      {2e-6, TTimeUnit::Microseconds, 0, "2 \xC2\xB5s"},
      {5e-9, TTimeUnit::Nanoseconds, 1, "5.0 ns"},
      {0, TTimeUnit::Milliseconds, 3, "0.000 ms"},
      {123.5, TTimeUnit::Minutes, 1, "2:03.5"},
      {3723.5, TTimeUnit::Hours, 1, "1:02:03.5"},
      {3723.5, TTimeUnit::Hours, 0, "1:02:04"},   // half-way rounds up
      {119.96, TTimeUnit::Minutes, 1, "2:00.0"},  // the rounding carries into the minutes
      {3599.97, TTimeUnit::Hours, 1, "1:00:00.0"},
      {0.0012345, TTimeUnit::Milliseconds, 4, "1.2345 ms"},
      {36000000, TTimeUnit::Hours, 0, "10000:00:00"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("text ") + row.text);
    EXPECT_EQ(TimeText(row.seconds, row.unit, row.decimals), row.text);
  }
}

TEST(TimeAxis, LabelsCarryTheDigitsTheyNeedToDiffer) {
  const struct {
    const char* view;
    std::array<double, 7> samples;
    double rate;
    int step;
    Labels texts;
  } rows[] = {
      // Samples 0 to 321.6 at 48 kHz: 0 to 6.7 ms; whole milliseconds would
      // differ, but the largest label takes two significant digits.
      {"start, r = 1, 48 kHz",
       ViewValues(0, 1, 402),
       48000,
       1,
       {"0.0 ms", "1.1 ms", "2.2 ms", "3.3 ms", "4.5 ms", "5.6 ms", "6.7 ms"}},
      {"start, r = 100, 48 kHz",
       ViewValues(0, 100, 402),
       48000,
       1,
       {"0 ms", "112 ms", "223 ms", "335 ms", "447 ms", "558 ms", "670 ms"}},
      // 0 to 40.2 s.
      {"start, r = 1000, 8 kHz",
       ViewValues(0, 1000, 402),
       8000,
       1,
       {"0 s", "7 s", "13 s", "20 s", "27 s", "33 s", "40 s"}},
      {"start, r = 1, 1 GHz",
       ViewValues(0, 1, 402),
       1e9,
       1,
       {"0 ns", "54 ns", "107 ns", "161 ns", "214 ns", "268 ns", "322 ns"}},
      // From 1041.660 s on, 1.1167 ms apart: minutes and seconds to the
      // millisecond.
      {"deep, r = 1, 48 kHz",
       ViewValues(49999678, 1, 402),
       48000,
       1,
       {"17:21.660", "17:21.661", "17:21.662", "17:21.663", "17:21.664", "17:21.666", "17:21.667"}},
      // Every other label: 2.23 ms apart, still to the millisecond.
      {"deep, r = 1, 48 kHz, step 2",
       ViewValues(49999678, 1, 402),
       48000,
       2,
       {"17:21.660", "17:21.661", "17:21.662", "17:21.663", "17:21.664", "17:21.666", "17:21.667"}},
      {"deep, r = 100, 48 kHz, step 4",
       ViewValues(49967800, 100, 402),
       48000,
       4,
       {"17:21.0", "17:21.1", "17:21.2", "17:21.3", "17:21.4", "17:21.6", "17:21.7"}},
      // No width, no spacing: no digits tell them apart, so the fewest.
      {"no width",
       ViewValues(5000, 1, 0),
       1000,
       1,
       {"5.0 s", "5.0 s", "5.0 s", "5.0 s", "5.0 s", "5.0 s", "5.0 s"}},
      // 975.7 hours apart.
      {"hours, r = 65535, 1 Hz",
       ViewValues(2147000000, 65535, 402),
       1,
       1,
       {"596388:53:20", "597364:37:56", "598340:22:32", "599316:07:08", "600291:51:44", "601267:36:20",
        "602243:20:56"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.view);
    EXPECT_EQ(TimeLabelTexts(row.samples, row.rate, row.step), row.texts);
  }
}

// The window's canvas, for the widths of texts in its font.
class XLabelsTest : public WindowFixture {
 protected:
  TTextWidth Width() {
    TCanvas* canvas = Form->ImageGraph->Canvas();
    return [canvas](const String& text) { return canvas->TextExtent(text).cx; };
  }

  // Every two neighbouring labels drawn leave a pixel between them, and
  // at half the step (where the labels would read halfStep) some two would
  // not.
  void ExpectApartAndNoFewerLeftOut(const TXLabels& labels, const Labels& halfStep, int width) {
    const TTextWidth textWidth = Width();
    const int gap = 1;
    auto left = [&](const Labels& texts, int i) {
      return XLabelLeft(width, i, textWidth(texts[static_cast<std::size_t>(i)]));
    };
    auto right = [&](const Labels& texts, int i) {
      return left(texts, i) + textWidth(texts[static_cast<std::size_t>(i)]);
    };
    for (int i = labels.Step; i < 7; i += labels.Step)
      EXPECT_LE(right(labels.Texts, i - labels.Step) + gap, left(labels.Texts, i))
          << "labels " << i - labels.Step << " and " << i;
    for (int i = 0; i < 7; i += labels.Step) {
      EXPECT_GE(left(labels.Texts, i), 0) << "label " << i << " reads whole";
      // A box narrower than the text cuts it anyway.
      if (textWidth(labels.Texts[static_cast<std::size_t>(i)]) <= width) {
        EXPECT_LE(right(labels.Texts, i), width) << "label " << i << " reads whole";
      }
    }
    if (labels.Step > 1) {
      const int half = labels.Step / 2;
      bool someTouch = false;
      for (int i = half; i < 7; i += half)
        someTouch = someTouch || right(halfStep, i - half) + gap > left(halfStep, i);
      EXPECT_TRUE(someTouch) << "step " << half << " would have done";
    }
  }
};

TEST(XLabelLeft, CentredOnItsDivisionUnlessThatReachesPastAnEdge) {
  const struct {
    int width, i, cx, left;
  } rows[] = {
      {402, 0, 36, 22},                   // the described place
      {402, 6, 36, 343},                  // trunc(361.8 - 18)
      {150, 0, 66, 0},                    // trunc(15 - 33) would be -18
      {150, 6, 66, 84},                   // would end at 168
      {150, 3, 66, 42},  {50, 0, 66, 0},  // wider than the box: from its left edge
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("width " + std::to_string(row.width) + ", label " + std::to_string(row.i) + ", cx " +
                 std::to_string(row.cx));
    EXPECT_EQ(XLabelLeft(row.width, row.i, row.cx), row.left);
  }
}

TEST_F(XLabelsTest, SampleLabelsLeaveOutEveryOtherWhereTheyWouldOverlap) {
  const struct {
    const char* view;
    int width;
    double first;
    std::int32_t resolution;
    bool atStart;
    int step;
  } rows[] = {
      {"design size, start", 402, 0, 1, true, 1},   {"design size, start, r = 65535", 402, 0, 65535, true, 1},
      {"wide, start", 1600, 0, 1, true, 1},         {"200 px, start", 200, 0, 1, true, 2},
      {"100 px, start", 100, 0, 1, true, 4},        {"30 px, start", 30, 0, 1, true, 8},
      {"150 px, deep", 150, 49999678, 1, false, 8}, {"design size, deep", 402, 49999678, 1, false, 2},
      {"wide, deep", 1600, 49999678, 1, false, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.view);
    const TXLabels labels =
        SampleXLabels(ViewValues(row.first, row.resolution, row.width), row.atStart, row.width, Width());
    EXPECT_EQ(labels.Step, row.step);
    ExpectApartAndNoFewerLeftOut(labels, labels.Texts, row.width);
  }
  // At the design size all seven are the described ones.
  const TXLabels described = SampleXLabels(ViewValues(0, 1, 402), true, 402, Width());
  EXPECT_EQ(described.Texts, (Labels{"0.0E+0", "5.4E+1", "1.1E+2", "1.6E+2", "2.1E+2", "2.7E+2", "3.2E+2"}));
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(described.Shown(i));
}

TEST_F(XLabelsTest, TimeLabelsNeverWiderThanTheirSpacing) {
  const struct {
    const char* view;
    int width;
    double first;
    std::int32_t resolution;
    double rate;
    int step;
    Labels texts;  // the labels shown, the others empty
  } rows[] = {
      {"design size, start, 48 kHz",
       402,
       0,
       1,
       48000,
       1,
       {"0.0 ms", "1.1 ms", "2.2 ms", "3.3 ms", "4.5 ms", "5.6 ms", "6.7 ms"}},
      {"design size, deep, 48 kHz",
       402,
       49999678,
       1,
       48000,
       2,
       {"17:21.660", "", "17:21.662", "", "17:21.664", "", "17:21.667"}},
      {"wide, deep, 48 kHz", 1600, 49999678, 1, 48000, 1, {}},
      // 0.28 ms apart: "0.6 ms" is too wide for every other label's 27
      // pixels; every fourth label has 53.
      {"100 px, start, 48 kHz", 100, 0, 1, 48000, 4, {"0.0 ms", "", "", "", "1.1 ms", "", ""}},
      {"design size, start, 2.5 MHz", 402, 0, 1, 2.5e6, 1, {}},
      {"design size, hours", 402, 2147000000, 65535, 1, 2, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.view);
    const std::array<double, 7> values = ViewValues(row.first, row.resolution, row.width);
    const TXLabels labels = TimeXLabels(values, row.rate, row.width, Width());
    EXPECT_EQ(labels.Step, row.step);
    ExpectApartAndNoFewerLeftOut(labels, TimeLabelTexts(values, row.rate, std::max(1, labels.Step / 2)),
                                 row.width);
    if (row.texts[0].empty()) continue;
    for (int i = 0; i < 7; ++i) {
      const std::size_t at = static_cast<std::size_t>(i);
      EXPECT_EQ(labels.Shown(i) ? labels.Texts[at] : String(), row.texts[at]) << "label " << i;
    }
  }
}

}  // namespace
