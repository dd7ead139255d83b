/*
 * Pins down two conversions: text to a 32-bit integer, and a double to exponent notation. Each has
 * a table of rows that one test walks, with SCOPED_TRACE naming the row that failed. The decimal
 * separator lives in the global FormatSettings, so the float test changes it through a scope
 * object that puts the old settings back.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <vector>

#include "vcl/SysUtils.h"

namespace {

struct IntCase {
  String text;
  // Hexadecimal rows name a 32-bit pattern, so "$FFFFFFFF" is -1, while decimal "2147483648" is
  // out of range. Leading zeros do not count towards the width: "$000000000FFFFFFFF" is still -1,
  // but "$1FFFFFFFF" has no value.
  std::optional<int32_t> value;  // nullopt: the text is not an integer
};

// The sample syntax of a signal file line, row by row.
const std::vector<IntCase> kIntCases = {
    {"0", 0},
    {"100", 100},
    {"-100", -100},
    {"+12", 12},
    {"-0", 0},
    {"012", 12},
    {"0000000000002147483647", 2147483647},
    {"2147483647", 2147483647},
    {"2147483648", std::nullopt},
    {"-2147483648", -2147483647 - 1},
    {"-2147483649", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"40000", 40000},
    {"65536", 65536},
    {"-32769", -32769},
    {"  5", 5},
    {"      -5", -5},
    {"5 ", std::nullopt},
    {"\t5", std::nullopt},
    {"1,2", std::nullopt},
    {"1.5", std::nullopt},
    {"1e3", std::nullopt},
    {"12a", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"- 5", std::nullopt},
    {"+ 5", std::nullopt},
    {"--5", std::nullopt},
    {"$7FFF", 32767},
    {"$7fff", 32767},
    {"x10", 16},
    {"X10", 16},
    {"0x10", 16},
    {"0X10", 16},
    {"  $A", 10},
    {"$FFFFFFFF", -1},
    {"$80000000", -2147483647 - 1},
    {"$000000000FFFFFFFF", -1},
    {"$0000000000", 0},
    {"$1FFFFFFFF", std::nullopt},
    {"$123456789", std::nullopt},
    {"$", std::nullopt},
    {"x", std::nullopt},
    {"0x", std::nullopt},
    {"0X", std::nullopt},
    {"$ 1", std::nullopt},
    {"0x 1", std::nullopt},
    {"$G", std::nullopt},
    {"$1 ", std::nullopt},
    {"-$10", std::nullopt},
    {"+0x10", std::nullopt},
    {"-x10", std::nullopt},
    {"00x10", std::nullopt},
    {"0x0x1", std::nullopt},
    {"$-1", std::nullopt},
    {"#10", std::nullopt},
    {"0b1", std::nullopt},
    {"\xEF\xBB\xBF"
     "5",
     std::nullopt},
    {String("1\0", 2), std::nullopt},
    {"5\r", std::nullopt},
};

TEST(StrToInt, SampleSyntaxTable) {
  for (const IntCase& c : kIntCases) {
    SCOPED_TRACE("text '" + c.text + "'");
    // No row expects 12345, so a conversion that reports success without writing its result fails
    // as well.
    int32_t value = 12345;
    // The text goes in as a pointer range, so the NUL in the two-byte row "1\0" reaches the parser
    // as a character and must be refused.
    const bool ok = TryStrToInt(c.text.data(), c.text.data() + c.text.size(), value);
    // The checks below choose their branch by the expected value, so they make sense only once the
    // outcome agrees; a mismatch ends the test here.
    ASSERT_EQ(ok, c.value.has_value());
    if (c.value) {
      EXPECT_EQ(value, *c.value);
      EXPECT_EQ(StrToInt(c.text), *c.value);
    } else {
      EXPECT_EQ(value, 12345) << "a failed conversion must leave the value alone";
      EXPECT_THROW(StrToInt(c.text), EConvertError);
    }
  }
}

TEST(StrToInt, FailureIsAnEConvertErrorNamingTheText) {
  try {
    StrToInt("abc");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    // Catching the base class lets the message be checked too; the cast then confirms the concrete
    // type.
    EXPECT_NE(dynamic_cast<const EConvertError*>(&e), nullptr);
    EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
}

// Sets the decimal separator for one scope.
class SeparatorScope {
 public:
  // saved_ is initialised before the body runs, so it holds the settings from before the change.
  explicit SeparatorScope(char decimal) : saved_(FormatSettings) {
    FormatSettings.DecimalSeparator = decimal;
  }
  ~SeparatorScope() { FormatSettings = saved_; }

 private:
  TFormatSettings saved_;
};

struct FloatCase {
  String name;
  double value;
  // Significant digits of the mantissa, counting the one before the separator: 321.6 with 5 gives
  // "3.2160E+2", and 53.6 with 1 gives "5E+1" with no separator.
  int precision;
  // The least number of exponent digits: 3 pads to "E+001", 0 still shows one digit, and a longer
  // exponent such as 300 is written in full.
  int digits;
  String expected;
  char decimalSeparator = '.';
};

// The X-axis labels of the graph: (r * W) * (1 - 2m) / 6 * i with the
// single-precision margin m widened to double.
double AxisLabelValue(int resolution, int width, int i) {
  const float margin = 0.1f;
  // For r 1, W 402 and i 3 this is 402 * 0.8 / 6 * 3, about 160.8, which is labelled "1.6E+2".
  return static_cast<double>(resolution * width) * (1 - 2 * static_cast<double>(margin)) / 6 * i;
}

std::vector<FloatCase> FloatCases() {
  // Exact ties round away from zero: 0.125 gives "1.3E-1", where rounding half to even would give
  // 1.2. The double nearest 9.95 lies just below the tie and so rounds down to 9.9.
  std::vector<FloatCase> cases = {
      {"0", 0.0, 2, 1, "0.0E+0"},
      {"-0", -0.0, 2, 1, "0.0E+0"},
      {"53.6", 53.6, 2, 1, "5.4E+1"},
      {"321.6", 321.6, 2, 1, "3.2E+2"},
      {"0.13", 0.13, 2, 1, "1.3E-1"},
      {"9.95 is held below the tie", 9.95, 2, 1, "9.9E+0"},
      {"9.96 carries into the exponent", 9.96, 2, 1, "1.0E+1"},
      {"99.5 is an exact tie", 99.5, 2, 1, "1.0E+2"},
      {"0.125 is an exact tie", 0.125, 2, 1, "1.3E-1"},
      {"125 is an exact tie", 125.0, 2, 1, "1.3E+2"},
      {"-53.6", -53.6, 2, 1, "-5.4E+1"},
      {"-99.5", -99.5, 2, 1, "-1.0E+2"},
      {"-0.0001", -0.0001, 2, 1, "-1.0E-4"},
      {"123456", 123456.0, 2, 1, "1.2E+5"},
      {"1e300", 1e300, 2, 1, "1.0E+300"},
      {"largest double", DBL_MAX, 2, 1, "1.8E+308"},
      {"smallest double", 4.9406564584124654e-324, 2, 1, "4.9E-324"},
      {"three exponent digits", 53.6, 2, 3, "5.4E+001"},
      {"no exponent digits asked", 53.6, 2, 0, "5.4E+1"},
      {"precision 1", 53.6, 1, 1, "5E+1"},
      {"precision 5", 321.6, 5, 1, "3.2160E+2"},
      {"comma separator", 53.6, 2, 1, "5,4E+1", ','},
      {"infinity", HUGE_VAL, 2, 1, "INF"},
      {"minus infinity", -HUGE_VAL, 2, 1, "-INF"},
      {"not a number", std::nan(""), 2, 1, "NAN"},
  };
  const std::vector<String> labelsAtResolution1 = {"0.0E+0", "5.4E+1", "1.1E+2", "1.6E+2",
                                                   "2.1E+2", "2.7E+2", "3.2E+2"};
  const std::vector<String> labelsAtResolution2 = {"0.0E+0", "1.1E+2", "2.1E+2", "3.2E+2",
                                                   "4.3E+2", "5.4E+2", "6.4E+2"};
  // Seven labels, i from 0 to 6, match the seven entries of both lists above.
  for (int i = 0; i < 7; ++i) {
    cases.push_back({"label " + std::to_string(i) + " at W 402, r 1", AxisLabelValue(1, 402, i), 2, 1,
                     labelsAtResolution1[static_cast<size_t>(i)]});
    cases.push_back({"label " + std::to_string(i) + " at W 402, r 2", AxisLabelValue(2, 402, i), 2, 1,
                     labelsAtResolution2[static_cast<size_t>(i)]});
  }
  return cases;
}

TEST(FloatToStrF, FormatsTable) {
  for (const FloatCase& c : FloatCases()) {
    SCOPED_TRACE(c.name);
    // Made anew for each row, so the comma row cannot leak its separator into later rows or tests.
    const SeparatorScope separators(c.decimalSeparator);
    EXPECT_EQ(FloatToStrF(c.value, ffExponent, c.precision, c.digits), c.expected);
  }
}

}  // namespace
