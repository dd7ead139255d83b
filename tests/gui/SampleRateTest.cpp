// The sample rate a user types in View > Sample Rate, its text for the
// dialog, and the frequencies the Filter Response window writes at a rate.
#include <gtest/gtest.h>

#include <string>

#include "gui/SampleRate.h"

namespace {

// Blank text reads as 0, the value for no rate, while a typed 0 is refused in the next test. 1000G
// and 0.001 are the ends of the accepted range, and both belong to it. The prefix k may be written
// in either case.
TEST(SampleRate, ReadsHertzWithAndWithoutPrefix) {
  const struct {
    const char* text;
    double hertz;
  } rows[] = {
      {"48000", 48000}, {"48k", 48000},  {"48 kHz", 48000}, {"44.1k", 44100}, {"2.5M", 2.5e6},
      {" 8000 ", 8000}, {"1000G", 1e12}, {"0.001", 1e-3},   {"96K", 96000},   {"22050Hz", 22050},
      {".5k", 500},     {"100.", 100},   {"", 0},           {"   ", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("text '") + row.text + "'");
    EXPECT_EQ(ReadSampleRate(row.text), row.hertz);
  }
}

TEST(SampleRate, RefusesWhatIsNoRateWithItsReason) {
  const struct {
    const char* text;
    // Only a part of the message, so its other wording may change without breaking the row.
    const char* says;
  } rows[] = {
      {"abc", "'abc' is no sample rate: give the samples a second in hertz, as 48000, 48k or 2.5M"},
      {"48 kilo", "in hertz"},
      {"48m", "in hertz"},  // milli is no rate anyone means
      {"4.8.1k", "in hertz"},
      {"1e6", "in hertz"},
      {"-48k", "it must be above 0 Hz"},
      {"0", "it must be at least 0.001 Hz"},
      {"0.0001", "it must be at least 0.001 Hz"},
      {"1001G", "it must be at most 1000G"},
      {"1234567890123456789", "at most 18 digits"},
      {"48k\x1b[2J", "48k\\x1b[2J"},  // the echo is escaped
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("text '") + row.text + "'");
    try {
      // The result is dropped because the call has to throw; the line after it runs only when the
      // text was accepted.
      ReadSampleRate(row.text);
      ADD_FAILURE() << "read as a rate";
    } catch (const EConvertError& error) {
      EXPECT_NE(error.Message().find(row.says), std::string::npos) << error.Message();
    }
  }
}

// The text must keep every digit the rate needs: 12345.678 becomes 12.345678k, not a rounded
// 12.35k. Rates below 1 Hz stay without a prefix, as the reader refuses m, and 0 becomes empty
// text, since "0" would not read back.
TEST(SampleRate, TextReadsBackAsTheSameRate) {
  const struct {
    double hertz;
    const char* text;
  } rows[] = {{48000, "48k"}, {44100, "44.1k"}, {2.5e6, "2.5M"},           {8000, "8k"}, {100, "100"},
              {0.5, "0.5"},   {1e12, "1000G"},  {12345.678, "12.345678k"}, {0, ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE("rate " + std::to_string(row.hertz));
    EXPECT_EQ(SampleRateText(row.hertz), row.text);
    EXPECT_EQ(ReadSampleRate(SampleRateText(row.hertz)), row.hertz);
  }
}

// Unlike the rate's text, this one is for reading only and is rounded to four significant digits:
// 7431.234 gives 7.431 kHz. The unit has to suit the rounded value, so 999.96 becomes 1 kHz and
// not 1000 Hz.
TEST(SampleRate, FrequencyTakesTheUnitThatSuitsIt) {
  const struct {
    double hertz;
    const char* text;
  } rows[] = {{0, "0 Hz"},   {4800, "4.8 kHz"}, {24000, "24 kHz"}, {1.25e6, "1.25 MHz"},   {999.96, "1 kHz"},
              {50, "50 Hz"}, {0.25, "250 mHz"}, {3e9, "3 GHz"},    {7431.234, "7.431 kHz"}};
  for (const auto& row : rows) {
    SCOPED_TRACE("frequency " + std::to_string(row.hertz));
    EXPECT_EQ(FrequencyText(row.hertz), row.text);
  }
}

}  // namespace
