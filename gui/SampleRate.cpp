/*
 * Reads numbers and sample rates as a user types them, and writes rates and frequencies as text.
 * ReadTypedDecimal collects the digits as an integer with a decimal scale, and ReadSampleRate
 * applies the prefix to that pair before it narrows the result to double. SampleRateText tries its
 * shorter forms by passing them back through ReadSampleRate. Numbers are written by std::to_chars
 * with a point, and the separator from FormatSettings is put in last.
 */
#include "gui/SampleRate.h"

#include <charconv>
#include <cmath>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

long double PowerOfTen(int exponent) {
  long double power = 1;
  for (int i = 0; i < exponent; ++i) power *= 10;
  return power;
}

// The number's text with the locale's decimal separator in place of the
// point that std::to_chars writes.
String WithLocaleSeparator(String text) {
  for (char& c : text)
    if (c == '.') c = FormatSettings.DecimalSeparator;
  return text;
}

// value with at most `significant` significant digits, as std::to_chars
// writes it in its general form (trailing zeros dropped).
String Significant(double value, int significant) {
  char text[64];
  const auto written =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, significant);
  // std::to_chars writes no terminating null, so the end it returns sets the length.
  return String(text, written.ptr);
}

// The number std::to_chars wrote, read back without the locale.
double ReadBack(const String& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

const char* const HOW = "give the samples a second in hertz, as 48000, 48k or 2.5M";

String RateError(const String& text, const String& why) {
  return "'" + QuotedForMessage(text) + "' is no sample rate: " + why;
}

}  // namespace

long double TTypedDecimal::Value() const { return static_cast<long double>(Digits) / PowerOfTen(Scale); }

const char* ReadTypedDecimal(const char* first, const char* last, TTypedDecimal& number) {
  constexpr int MOST_DIGITS = 18;
  number = TTypedDecimal();
  const char* p = first;
  int digits = 0, significant = 0;
  for (; p != last; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      ++digits;
      // Zeros before the first other digit do not count, so "000123" has three significant digits.
      // The limit of 18 also keeps Digits from overflowing its 64 bits.
      if (number.Digits != 0 || c != '0') ++significant;
      if (significant > MOST_DIGITS) throw EConvertError("a number has at most 18 digits");
      number.Digits = number.Digits * 10 + static_cast<std::uint64_t>(c - '0');
      // "1.50" gives Digits 150 and Scale 2.
      if (number.Separator) ++number.Scale;
    } else if ((c == '.' || c == FormatSettings.DecimalSeparator) && !number.Separator) {
      number.Separator = true;
    } else {
      break;
    }
  }
  // A lone separator is no number: returning first is how callers learn that nothing was read.
  if (digits == 0) {
    number = TTypedDecimal();
    return first;
  }
  return p;
}

double ReadSampleRate(const String& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first != last && IsBlank(*first)) ++first;
  while (last != first && IsBlank(last[-1])) --last;
  if (first == last) return 0;

  TTypedDecimal number;
  const char* p = ReadTypedDecimal(first, last, number);
  if (p == first && *first == '-') throw EConvertError(RateError(text, "it must be above 0 Hz"));
  if (p == first) throw EConvertError(RateError(text, HOW));
  while (p != last && IsBlank(*p)) ++p;
  long double factor = 1;
  // k is taken in either case, but M and G only as capitals, so "5m" is refused below and not read
  // as mega.
  if (p != last && (*p == 'k' || *p == 'K')) {
    factor = 1e3L;
    ++p;
  } else if (p != last && *p == 'M') {
    factor = 1e6L;
    ++p;
  } else if (p != last && *p == 'G') {
    factor = 1e9L;
    ++p;
  }
  // Exactly two characters must be left, so a blank between prefix and unit, as in "48k Hz", is
  // refused.
  if (last - p == 2 && (p[0] == 'H' || p[0] == 'h') && (p[1] == 'z' || p[1] == 'Z')) p += 2;
  if (p != last) throw EConvertError(RateError(text, HOW));
  // The factor before the division, so that 44.1k is exactly 44100.
  const auto hertz =
      static_cast<double>(static_cast<long double>(number.Digits) * factor / PowerOfTen(number.Scale));
  // A typed "0" fails here too; only an empty or blank text gives the 0 that stands for no rate.
  if (hertz < MIN_SAMPLE_RATE) throw EConvertError(RateError(text, "it must be at least 0.001 Hz"));
  if (hertz > MAX_SAMPLE_RATE) throw EConvertError(RateError(text, "it must be at most 1000G (10^12 Hz)"));
  return hertz;
}

String SampleRateText(double hertz) {
  if (!(hertz > 0)) return String();
  struct TPrefix {
    double Factor;
    const char* Letter;
  };
  for (const TPrefix prefix : {TPrefix{1e9, "G"}, TPrefix{1e6, "M"}, TPrefix{1e3, "k"}}) {
    if (hertz < prefix.Factor) continue;
    char digits[64];
    const auto written = std::to_chars(digits, digits + sizeof digits, hertz / prefix.Factor);
    const String text = WithLocaleSeparator(String(digits, written.ptr)) + prefix.Letter;
    // The division may round, so a short form counts only if it reads back as the very same
    // double; otherwise the next smaller prefix is tried, and at last the plain number. hertz must
    // not exceed MAX_SAMPLE_RATE, or this read throws.
    if (ReadSampleRate(text) == hertz) return text;
  }
  char digits[64];
  const auto written = std::to_chars(digits, digits + sizeof digits, hertz);
  return WithLocaleSeparator(String(digits, written.ptr));
}

String FrequencyText(double hertz, int significant) {
  // Zero would otherwise stay in the smallest unit and read "0 mHz".
  if (hertz == 0) return "0 Hz";
  struct TUnit {
    double Factor;
    const char* Name;
  };
  static const TUnit units[] = {{1e-3, "mHz"}, {1, "Hz"}, {1e3, "kHz"}, {1e6, "MHz"}, {1e9, "GHz"}};
  std::size_t unit = 0;
  while (unit + 1 < std::size(units) && std::fabs(hertz) >= units[unit + 1].Factor) ++unit;
  // Rounding may carry into the next unit: 999.96 Hz is 1 kHz.
  double rounded = ReadBack(Significant(hertz / units[unit].Factor, significant));
  if (std::fabs(rounded) >= 1000 && unit + 1 < std::size(units)) {
    ++unit;
    // Scaled again from hertz and not from the rounded figure, so that the value is not rounded
    // twice.
    rounded = ReadBack(Significant(hertz / units[unit].Factor, significant));
  }
  return WithLocaleSeparator(Significant(rounded, significant)) + " " + units[unit].Name;
}
