#pragma once
// The system unit of the run-time library: the text string, the exception
// classes, integer and floating-point conversions and the format settings.
//
// Covers: String, Exception, EConvertError, TryStrToInt, StrToInt,
// TFormatSettings/FormatSettings (DecimalSeparator), FloatToStrF in the one
// format the graph's labels use (ffExponent), QuotedForMessage,
// FileIsReadable.
// Leaves out: wide strings, StrToIntDef, FloatToStr, Format, dates, and the
// beep, which sounds through the platform and so lives in the component
// layer (vcl/Dialogs.h).
// Standard library only.

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

// The run-time text string: a sequence of 8-bit characters, taken as bytes.
using String = std::string;

// Root of the run-time library's errors.
class Exception : public std::exception {
 public:
  explicit Exception(String message) : message_(std::move(message)) {}
  const String& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  String message_;
};

// A text that is not a number of the requested kind.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// Reads the integer text [first, last). The whole text must match:
//   - any number of blanks (code 32, not tabs) first;
//   - a decimal number: an optional + or -, then one or more decimal digits;
//     leading zeros do not mean octal; the value must lie in the 32-bit range;
//   - or a hexadecimal number: one of the prefixes $, x, X, 0x, 0X (no sign
//     before it), then one or more hexadecimal digits of either case; leading
//     zeros aside at most eight, read as a 32-bit two's-complement pattern
//     ($FFFFFFFF is -1).
// Returns true and sets value on a match; returns false and leaves value as it
// was otherwise. No allocation, no locale, no exception: the hot path of
// reading a signal file.
bool TryStrToInt(const char* first, const char* last, int32_t& value) noexcept;

// The integer of text by the syntax of TryStrToInt; throws EConvertError
// ("'<text>' is not a valid integer value") for any other text.
int StrToInt(const String& text);

// Settings that the text conversions of numbers follow. The Qt layer sets
// them from the user's locale at start-up; the defaults are those of the C
// locale.
struct TFormatSettings {
  char DecimalSeparator = '.';
};
extern TFormatSettings FormatSettings;

// The classic formats of FloatToStrF; the system writes numbers in one.
enum TFloatFormat { ffExponent };

// The text of value with precision significant digits (1 to 18) as "d.ddd"
// with FormatSettings' decimal separator, the letter E, a sign that is always
// written and the exponent with at least digits (0 to 4; 0 counts as 1)
// digits and no further leading zeros: FloatToStrF(53.6, ffExponent, 2, 1)
// is "5.4E+1", 0 is "0.0E+0"; with precision 1 there is no separator, "5E+1".
// Rounding works on the exact binary value of the double, so 9.95 (held as
// 9.9499999...) gives 9.9 at two digits; a value exactly half-way between two
// results (99.5, 0.125) rounds away from zero. A negative value starts with
// "-"; -0.0 is written as 0. Infinities and NaN are "INF", "-INF" and "NAN".
String FloatToStrF(double value, TFloatFormat format, int precision, int digits);

// text as a message may show it on one line: a backslash becomes "\\",
// the control characters (below 32, 127, and U+0080 to U+009F written in
// UTF-8) become escapes ("\n", "\t", "\r", "\x1b", "\u009b"), and so
// does every byte that is not part of valid UTF-8 ("\xff"); everything
// else stays as it is. No quotation marks are added. For names (of files,
// of options, values given) that a message echoes, so that none splits the
// message or reaches a terminal as a control sequence.
String QuotedForMessage(const String& text);

// True when fileName names a regular file (links followed) that this
// process may read. Decided from the file's status and permissions alone:
// the file is never opened, so a FIFO or a device cannot make it wait.
bool FileIsReadable(const String& fileName) noexcept;
