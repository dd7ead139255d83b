/*
 * Turns times in seconds into text, and chooses one unit and one number of decimals for the seven
 * labels of the graph. TimeLabelTexts takes the largest shown time, gets the unit from TimeUnitFor
 * and the limit from MostTimeDecimals, then tries TimeText with more and more decimals until the
 * labels differ. TimeText counts in 64-bit integers, so its callers must keep within that limit.
 */
#include "gui/TimeAxis.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int MOST_DECIMALS = 9;

// Seconds per unit; minutes and hours are written from whole seconds.
long double UnitSeconds(TTimeUnit unit) {
  switch (unit) {
    case TTimeUnit::Nanoseconds:
      return 1e-9L;
    case TTimeUnit::Microseconds:
      return 1e-6L;
    case TTimeUnit::Milliseconds:
      return 1e-3L;
    default:
      return 1;
  }
}

const char* UnitName(TTimeUnit unit) {
  switch (unit) {
    case TTimeUnit::Nanoseconds:
      return " ns";
    case TTimeUnit::Microseconds:
      return " \xC2\xB5s";  // µs, in UTF-8
    case TTimeUnit::Milliseconds:
      return " ms";
    case TTimeUnit::Seconds:
      return " s";
    default:
      return "";
  }
}

String TwoDigits(std::uint64_t value) {
  // Valid for 0 to 99 only; the callers pass remainders of 60.
  return String(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

}  // namespace

TTimeUnit TimeUnitFor(double largest) {
  if (largest < 1e-6) return TTimeUnit::Nanoseconds;
  if (largest < 1e-3) return TTimeUnit::Microseconds;
  if (largest < 1) return TTimeUnit::Milliseconds;
  // Exactly 100 s still counts as seconds, while 100.5 s is written as "1:40.5".
  if (largest <= 100) return TTimeUnit::Seconds;
  if (largest < 3600) return TTimeUnit::Minutes;
  return TTimeUnit::Hours;
}

int MostTimeDecimals(double largest, TTimeUnit unit) {
  // A long double holds about 19 decimal digits; 17 of them stay exact
  // through the division by the rate and the scaling.
  const long double scaled = static_cast<long double>(largest) / UnitSeconds(unit);
  // Only very long times lose digits: 2e8 s would need 2e17 steps at 9 decimals, so it gets 8.
  int decimals = MOST_DECIMALS;
  while (decimals > 0 && scaled * std::pow(10.0L, decimals) >= 1e17L) --decimals;
  return decimals;
}

String TimeText(double seconds, TTimeUnit unit, int decimals) {
  const long double power = std::pow(10.0L, decimals);
  // Rounding the whole time to a count of its last digit lets a carry run through by itself:
  // 119.96 s with 1 decimal becomes 1200 tenths, so "2:00.0" and not "1:60.0".
  const auto units =
      static_cast<std::uint64_t>(std::llround(static_cast<long double>(seconds) / UnitSeconds(unit) * power));
  const auto scale = static_cast<std::uint64_t>(power);
  const std::uint64_t whole = units / scale;
  String fraction;
  if (decimals > 0) {
    fraction = std::to_string(units % scale);
    // Restores the leading zeros that the number lost: 12.05 with 2 decimals leaves 5, written as
    // "05".
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    fraction.insert(0, 1, FormatSettings.DecimalSeparator);
  }
  switch (unit) {
    case TTimeUnit::Minutes:
      return std::to_string(whole / 60) + ":" + TwoDigits(whole % 60) + fraction;
    case TTimeUnit::Hours:
      return std::to_string(whole / 3600) + ":" + TwoDigits(whole / 60 % 60) + ":" + TwoDigits(whole % 60) +
             fraction;
    default:
      return std::to_string(whole) + fraction + UnitName(unit);
  }
}

std::array<String, 7> TimeLabelTexts(const std::array<double, 7>& samples, double rate, int step) {
  // A step of 0 would divide by 0 in the remainder below.
  if (step < 1) step = 1;
  std::array<double, 7> seconds;
  double largest = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    seconds[i] = static_cast<double>(static_cast<long double>(samples[i]) / rate);
    if (i % static_cast<std::size_t>(step) == 0) largest = std::max(largest, seconds[i]);
  }
  const TTimeUnit unit = TimeUnitFor(largest);
  const int most = MostTimeDecimals(largest, unit);
  // The largest label has two significant digits at least, as the sample
  // labels do: "6.7 ms", not "7 ms".
  int least = 0;
  if (unit != TTimeUnit::Minutes && unit != TTimeUnit::Hours) {
    const long double scaled = static_cast<long double>(largest) / UnitSeconds(unit);
    least = scaled < 10 ? 1 : 0;
  }
  // Keeps the loop below from being empty when the limit is lower than the wish for two digits.
  least = std::min(least, most);
  std::array<String, 7> texts;
  // Labels from 10 to 13 s, half a second apart, collide without decimals, as 10.5 and 11 both
  // give "11 s"; one decimal separates them. Only neighbours are compared, which is enough for
  // samples in rising order.
  for (int decimals = least; decimals <= most; ++decimals) {
    for (std::size_t i = 0; i < samples.size(); ++i) texts[i] = TimeText(seconds[i], unit, decimals);
    bool differ = true;
    for (std::size_t i = static_cast<std::size_t>(step); i < texts.size();
         i += static_cast<std::size_t>(step))
      differ = differ && texts[i] != texts[i - static_cast<std::size_t>(step)];
    if (differ) return texts;
  }
  // Times too close for any digits (a paint box with no width): the fewest.
  for (std::size_t i = 0; i < samples.size(); ++i) texts[i] = TimeText(seconds[i], unit, least);
  return texts;
}
