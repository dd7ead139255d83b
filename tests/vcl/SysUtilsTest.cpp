#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <vector>

#include "vcl/SysUtils.h"

namespace {

struct IntCase {
  String text;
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
    int32_t value = 12345;
    const bool ok = TryStrToInt(c.text.data(), c.text.data() + c.text.size(), value);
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
    EXPECT_NE(dynamic_cast<const EConvertError*>(&e), nullptr);
    EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
}

// Sets the decimal separator for one scope.
class SeparatorScope {
 public:
  explicit SeparatorScope(char decimal, char thousand = ',') : saved_(FormatSettings) {
    FormatSettings.DecimalSeparator = decimal;
    FormatSettings.ThousandSeparator = thousand;
  }
  ~SeparatorScope() { FormatSettings = saved_; }

 private:
  TFormatSettings saved_;
};

struct FloatCase {
  String name;
  double value;
  TFloatFormat format;
  int precision;
  int digits;
  String expected;
  char decimalSeparator = '.';
  char thousandSeparator = ',';
};

// The X-axis labels of the graph: (r * W) * (1 - 2m) / 6 * i with the
// single-precision margin m widened to double.
double AxisLabelValue(int resolution, int width, int i) {
  const float margin = 0.1f;
  return static_cast<double>(resolution * width) * (1 - 2 * static_cast<double>(margin)) / 6 * i;
}

std::vector<FloatCase> FloatCases() {
  std::vector<FloatCase> cases = {
      {"0", 0.0, ffExponent, 2, 1, "0.0E+0"},
      {"-0", -0.0, ffExponent, 2, 1, "0.0E+0"},
      {"53.6", 53.6, ffExponent, 2, 1, "5.4E+1"},
      {"321.6", 321.6, ffExponent, 2, 1, "3.2E+2"},
      {"0.13", 0.13, ffExponent, 2, 1, "1.3E-1"},
      {"9.95 is held below the tie", 9.95, ffExponent, 2, 1, "9.9E+0"},
      {"9.96 carries into the exponent", 9.96, ffExponent, 2, 1, "1.0E+1"},
      {"99.5 is an exact tie", 99.5, ffExponent, 2, 1, "1.0E+2"},
      {"0.125 is an exact tie", 0.125, ffExponent, 2, 1, "1.3E-1"},
      {"125 is an exact tie", 125.0, ffExponent, 2, 1, "1.3E+2"},
      {"-53.6", -53.6, ffExponent, 2, 1, "-5.4E+1"},
      {"-99.5", -99.5, ffExponent, 2, 1, "-1.0E+2"},
      {"-0.0001", -0.0001, ffExponent, 2, 1, "-1.0E-4"},
      {"123456", 123456.0, ffExponent, 2, 1, "1.2E+5"},
      {"1e300", 1e300, ffExponent, 2, 1, "1.0E+300"},
      {"largest double", DBL_MAX, ffExponent, 2, 1, "1.8E+308"},
      {"smallest double", 4.9406564584124654e-324, ffExponent, 2, 1, "4.9E-324"},
      {"three exponent digits", 53.6, ffExponent, 2, 3, "5.4E+001"},
      {"no exponent digits asked", 53.6, ffExponent, 2, 0, "5.4E+1"},
      {"precision 1", 53.6, ffExponent, 1, 1, "5E+1"},
      {"precision 5", 321.6, ffExponent, 5, 1, "3.2160E+2"},
      {"comma separator", 53.6, ffExponent, 2, 1, "5,4E+1", ','},
      {"infinity", HUGE_VAL, ffExponent, 2, 1, "INF"},
      {"minus infinity", -HUGE_VAL, ffExponent, 2, 1, "-INF"},
      {"not a number", std::nan(""), ffExponent, 2, 1, "NAN"},
      {"fixed 1234.5", 1234.5, ffFixed, 15, 2, "1234.50"},
      {"fixed 2.675 is held below the tie", 2.675, ffFixed, 15, 2, "2.67"},
      {"fixed 0.5 to no decimals", 0.5, ffFixed, 15, 0, "1"},
      {"fixed -0.004 rounds to zero", -0.004, ffFixed, 15, 2, "0.00"},
      {"fixed precision cuts first", 1.23456, ffFixed, 3, 4, "1.2300"},
      {"fixed too large for precision", 1e20, ffFixed, 15, 2, "1.00000000000000E+20"},
      {"fixed comma", -1234.5, ffFixed, 15, 1, "-1234,5", ','},
      {"number groups", 1234567.891, ffNumber, 15, 2, "1,234,567.89"},
      {"number small", 123.0, ffNumber, 15, 0, "123"},
      {"number other separators", 1234567.891, ffNumber, 15, 2, "1.234.567,89", ',', '.'},
      {"currency as number", -1234.5, ffCurrency, 15, 2, "-1,234.50"},
      {"general 1234.5", 1234.5, ffGeneral, 15, 0, "1234.5"},
      {"general 100", 100.0, ffGeneral, 15, 0, "100"},
      {"general 0", 0.0, ffGeneral, 15, 0, "0"},
      {"general third", 1.0 / 3, ffGeneral, 15, 0, "0.333333333333333"},
      {"general 0.0001", 0.0001, ffGeneral, 15, 0, "0.0001"},
      {"general 1e-7", 1e-7, ffGeneral, 15, 0, "1E-7"},
      {"general 1e20", 1e20, ffGeneral, 15, 0, "1E20"},
      {"general -2.5e20", -2.5e20, ffGeneral, 15, 2, "-2.5E20"},
      {"general rounds to precision", 123456.0, ffGeneral, 3, 0, "1.23E5"},
  };
  const std::vector<String> labelsAtResolution1 = {"0.0E+0", "5.4E+1", "1.1E+2", "1.6E+2",
                                                   "2.1E+2", "2.7E+2", "3.2E+2"};
  const std::vector<String> labelsAtResolution2 = {"0.0E+0", "1.1E+2", "2.1E+2", "3.2E+2",
                                                   "4.3E+2", "5.4E+2", "6.4E+2"};
  for (int i = 0; i < 7; ++i) {
    cases.push_back({"label " + std::to_string(i) + " at W 402, r 1", AxisLabelValue(1, 402, i), ffExponent,
                     2, 1, labelsAtResolution1[static_cast<size_t>(i)]});
    cases.push_back({"label " + std::to_string(i) + " at W 402, r 2", AxisLabelValue(2, 402, i), ffExponent,
                     2, 1, labelsAtResolution2[static_cast<size_t>(i)]});
  }
  return cases;
}

TEST(FloatToStrF, FormatsTable) {
  for (const FloatCase& c : FloatCases()) {
    SCOPED_TRACE(c.name);
    const SeparatorScope separators(c.decimalSeparator, c.thousandSeparator);
    EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.expected);
  }
}

}  // namespace
