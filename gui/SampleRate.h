#pragma once
// A signal's sample rate, in hertz: given by a sound file's header, or typed
// by the user in View > Sample Rate ("48000", "48k", "2.5M"). 0 stands for no
// rate: the signal is then counted in samples only. Also the reading of a
// decimal number as a user types it, which the typed positions share.

#include <cstdint>

#include "vcl/SysUtils.h"

// The rates a user may give: from one sample in 1000 s up to 10^12 samples a
// second.
constexpr double MIN_SAMPLE_RATE = 1e-3;
constexpr double MAX_SAMPLE_RATE = 1e12;

// A decimal number without a sign as a user types it: Digits * 10^-Scale.
// The separator is a point, or the decimal separator of the user's locale.
struct TTypedDecimal {
  std::uint64_t Digits = 0;
  int Scale = 0;           // digits after the separator
  bool Separator = false;  // the text had one
  long double Value() const;
};

// Reads a decimal number at the start of [first, last): one or more digits
// with at most one separator among or before them, no more than 18 digits
// in all (leading zeros aside). Returns the end of the number, or first when
// there is none there. Throws EConvertError when it has too many digits.
const char* ReadTypedDecimal(const char* first, const char* last, TTypedDecimal& number);

// The rate that text gives: blanks around it; a number, then optionally
// blanks, k (kilo) or M (mega), and Hz: "48000", "48k", "44.1 kHz",
// "2.5M". A text of blanks only, or empty, is no rate (0). Anything else,
// and a rate outside MIN_SAMPLE_RATE to MAX_SAMPLE_RATE, throws EConvertError
// with a message that says what is wrong.
double ReadSampleRate(const String& text);

// The rate as ReadSampleRate reads it back, shortest with k or M: "48k",
// "44.1k", "2.5M", "8000"; empty for no rate.
String SampleRateText(double hertz);

// A frequency with the unit that suits it (Hz, kHz, MHz, GHz) and at most
// `significant` significant digits, trailing zeros dropped: "4.8 kHz",
// "24 kHz", "1.25 MHz", "0 Hz".
String FrequencyText(double hertz, int significant = 4);
