#include "gui/SamplePosition.h"

#include <cmath>

#include "gui/SampleRate.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void Refuse(const String& text, const String& why) {
  throw EConvertError("'" + QuotedForMessage(text) + "' is no position: " + why);
}

const char* const FORMS = "give a sample number (120000) or a time (12.5 s, 340 ms, 2 us, 5 ns, 1:02:03.5)";

// The unit's power of ten below a second (3 for ms), -1 for no unit known.
int UnitExponent(const String& unit) {
  if (unit == "s") return 0;
  if (unit == "ms") return 3;
  if (unit == "us" || unit == "\xC2\xB5s" || unit == "\xCE\xBCs") return 6;  // micro sign, Greek mu
  if (unit == "ns") return 9;
  return -1;
}

// The sample nearest to the time of `count` units of 10^-exponent s. The
// count times the rate, both exact, is divided by an exact power of ten, so
// that a time half-way between two samples rounds to the later one.
std::uint64_t NearestSample(const String& text, long double count, int exponent, double rate) {
  const long double samples = count * static_cast<long double>(rate) / std::pow(10.0L, exponent);
  if (!(samples < static_cast<long double>(MAX_TYPED_SAMPLE) + 0.5L))
    Refuse(text, "it lies beyond sample " + std::to_string(MAX_TYPED_SAMPLE));
  return static_cast<std::uint64_t>(std::floor(samples + 0.5L));
}

}  // namespace

std::uint64_t ReadSamplePosition(const String& text, double rate) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first != last && IsBlank(*first)) ++first;
  while (last != first && IsBlank(last[-1])) --last;
  if (first == last) Refuse(text, FORMS);
  if (*first == '-' || *first == '+') Refuse(text, "give it without a sign, from the signal's start");
  const bool hasRate = rate > 0;
  const char* const NEEDS_RATE = "a time needs the signal's sample rate (View > Sample Rate)";

  TTypedDecimal number;
  const char* p = ReadTypedDecimal(first, last, number);
  if (p == first) Refuse(text, FORMS);

  if (p != last && *p == ':') {
    // [hours:]minutes:seconds; the first field is whole, the others below 60.
    if (number.Separator) Refuse(text, "only the seconds may have a fraction (1:02:03.5)");
    long double seconds = static_cast<long double>(number.Digits);  // in units of 10^-scale s
    int scale = 0;
    int fields = 1;
    while (p != last && *p == ':') {
      ++p;
      const char* const start = p;
      p = ReadTypedDecimal(p, last, number);
      if (p == start || !IsDigit(*start)) Refuse(text, "give the time as 2:03.5 or 1:02:03.5");
      ++fields;
      if (fields > 3) Refuse(text, "give the time as hours, minutes and seconds at most (1:02:03.5)");
      const bool lastField = p == last || *p != ':';
      if (number.Separator && !lastField) Refuse(text, "only the seconds may have a fraction (1:02:03.5)");
      if (number.Value() >= 60) Refuse(text, "minutes and seconds run from 0 to 59");
      seconds = seconds * 60 * std::pow(10.0L, number.Scale) + static_cast<long double>(number.Digits);
      scale = number.Scale;
    }
    if (p != last) Refuse(text, FORMS);
    if (!hasRate) Refuse(text, NEEDS_RATE);
    return NearestSample(text, seconds, scale, rate);
  }

  const char* unitStart = p;
  while (unitStart != last && IsBlank(*unitStart)) ++unitStart;
  if (unitStart == last) {
    if (p != last) Refuse(text, FORMS);
    if (number.Separator) {
      if (hasRate) Refuse(text, "a sample number is whole; give a time with its unit (12.5 s, 340 ms)");
      Refuse(text, "a sample number is whole");
    }
    if (number.Digits > MAX_TYPED_SAMPLE)
      Refuse(text, "it lies beyond sample " + std::to_string(MAX_TYPED_SAMPLE));
    return number.Digits;
  }
  const int unit = UnitExponent(String(unitStart, last));
  if (unit < 0) Refuse(text, "the unit is s, ms, us (or \xC2\xB5s) or ns");
  if (!hasRate) Refuse(text, NEEDS_RATE);
  return NearestSample(text, static_cast<long double>(number.Digits), number.Scale + unit, rate);
}
