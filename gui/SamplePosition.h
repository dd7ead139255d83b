#pragma once
// A position in the signal as the user types it (for Go to Sample): a sample
// number from the signal's start, or, where the signal has a sample rate, a
// time from its start.

#include <cstdint>

#include "vcl/SysUtils.h"

// The largest sample number a position may give.
constexpr std::uint64_t MAX_TYPED_SAMPLE = std::uint64_t{1} << 62;

// The sample that text names, with blanks around it:
//   - a sample number: decimal digits only ("120000");
//   - with a sample rate (rate > 0, hertz), a time: a number and a unit s,
//     ms, µs (or us) or ns, with or without a blank between ("12.5 s",
//     "340ms", "2 us"), or minutes and seconds, or hours, minutes and
//     seconds ("2:03.5", "1:02:03.5"; minutes and seconds below 60), which
//     gives the sample nearest to that time (half-way: the later one).
// Anything else throws EConvertError with a message that says what is
// wrong: no number, a sign, a fraction of a sample, a time while the signal
// has no rate, an unknown unit, a sample beyond MAX_TYPED_SAMPLE.
std::uint64_t ReadSamplePosition(const String& text, double rate);
