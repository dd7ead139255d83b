// A position typed by the user: a sample number, or with a rate a time.
#include <gtest/gtest.h>

#include <string>

#include "gui/SamplePosition.h"

namespace {

// A bare whole number is a sample number even where a rate is given (" 42 " at 48000 is 42), and
// rate 0 stands for no rate. A time becomes seconds times the rate: 1:02:03.5 is 3723.5 s, at
// 48000 Hz sample 178728000.
TEST(SamplePosition, ReadsSampleNumbersAndTimes) {
  const struct {
    const char* text;
    double rate;
    std::uint64_t sample;
  } rows[] = {
      {"0", 0, 0},
      {"120000", 0, 120000},
      {" 42 ", 48000, 42},
      {"12.5 s", 48000, 600000},
      {"12.5s", 48000, 600000},
      {"340 ms", 48000, 16320},
      {"2 \xC2\xB5s", 1e9, 2000},
      {"2 us", 1e9, 2000},
      {"5 ns", 1e9, 5},
      {"1:02:03.5", 48000, 178728000},
      {"2:03.5", 48000, 5928000},
      {"0:00:01", 10, 10},
      {"1 ms", 1500, 2},    // half-way between samples 1 and 2: the later
      {"0.9 ms", 1500, 1},  // 1.35 samples
      {"0.3 s", 44100, 13230},
      {"100:00", 1, 6000},  // the first field may run past 59
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("text '") + row.text + "' at " + std::to_string(row.rate) + " Hz");
    // Compared without tolerance, so a product that lands a hair below a whole number must be
    // rounded to it, not cut.
    EXPECT_EQ(ReadSamplePosition(row.text, row.rate), row.sample);
  }
}

// The rate can change the reason: 12.5 is not whole at rate 0, but lacks its unit at 48000. The
// last two rows pass different limits: the first has 19 digits, while 99999999 s has only 8 but
// makes about 1e20 samples at 1e12 Hz, more than 64 bits hold.
TEST(SamplePosition, RefusesWhatIsNoPositionWithItsReason) {
  const struct {
    const char* text;
    double rate;
    const char* says;
  } rows[] = {
      {"", 48000, "give a sample number (120000) or a time"},
      {"abc", 48000, "'abc' is no position: give a sample number"},
      {"-5", 48000, "without a sign"},
      {"12.5", 0, "a sample number is whole"},
      {"12.5", 48000, "give a time with its unit"},
      {"12.5 s", 0, "a time needs the signal's sample rate"},
      {"1:00", 0, "a time needs the signal's sample rate"},
      {"3 h", 48000, "the unit is s, ms, us"},
      {"3 S", 48000, "the unit is s, ms, us"},
      {"1:60", 48000, "minutes and seconds run from 0 to 59"},
      {"1:02:60", 48000, "minutes and seconds run from 0 to 59"},
      {"1.5:00", 48000, "only the seconds may have a fraction"},
      {"1:02.5:03", 48000, "only the seconds may have a fraction"},
      {"1:2:3:4", 48000, "hours, minutes and seconds at most"},
      {"1:", 48000, "give the time as"},
      {"4611686018427387905", 0, "at most 18 digits"},
      {"99999999 s", 1e12, "beyond sample"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("text '") + row.text + "' at " + std::to_string(row.rate) + " Hz");
    try {
      const std::uint64_t sample = ReadSamplePosition(row.text, row.rate);
      // Does not end the test, so the rows after a wrongly accepted text still run.
      ADD_FAILURE() << "read as sample " << sample;
    } catch (const EConvertError& error) {
      EXPECT_NE(error.Message().find(row.says), std::string::npos) << error.Message();
    }
  }
}

}  // namespace
