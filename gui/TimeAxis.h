#pragma once
// The graph's X labels as times: the time of each label's sample from the
// signal's start, at the signal's sample rate, in the unit that suits the
// view. Times up to 100 s are written in s, ms, µs or ns with the unit
// ("12.5 ms"); longer ones as minutes and seconds ("2:03.5") or hours,
// minutes and seconds ("1:02:03.5"), which need no unit.

#include <array>
#include <cstdint>

#include "vcl/SysUtils.h"

enum class TTimeUnit { Nanoseconds, Microseconds, Milliseconds, Seconds, Minutes, Hours };

// The unit for times up to `largest` seconds: ns below 1 µs, µs below 1 ms,
// ms below 1 s, s up to 100 s, minutes and seconds below an hour, hours,
// minutes and seconds from an hour on.
TTimeUnit TimeUnitFor(double largest);

// The most digits after the separator that a time of up to `largest` seconds
// carries in `unit`: 9, fewer where its digits would run past what a double
// tells apart.
int MostTimeDecimals(double largest, TTimeUnit unit);

// A time of `seconds` (not negative) in `unit`, rounded to `decimals` digits
// after the locale's decimal separator (half-way away from zero, carried into
// the minutes and hours): "340 ms", "12.50 s", "2 µs", "2:03.5", "1:02:03.5".
String TimeText(double seconds, TTimeUnit unit, int decimals);

// The texts of the seven X labels for the samples of the seven divisions
// (real sample numbers from the signal's start) at `rate` hertz. The labels
// shown are every step-th from the first; they set the unit (by the largest
// of them) and the digits: the fewest, up to MostTimeDecimals, that make
// the shown ones differ (the fewest when none do), and at least those that
// give the largest two significant digits ("6.7 ms"). The texts of the
// labels left out are written alike.
std::array<String, 7> TimeLabelTexts(const std::array<double, 7>& samples, double rate, int step = 1);
