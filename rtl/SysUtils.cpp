#include "rtl/SysUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>

TFormatSettings FormatSettings;

namespace {

// The hexadecimal digits after a prefix: at least one, at most eight once
// leading zeros are skipped, read as a 32-bit two's-complement pattern.
bool ReadHex(const char* p, const char* last, int32_t& value) noexcept {
  if (p == last) return false;
  while (p != last && *p == '0') ++p;
  if (last - p > 8) return false;
  uint32_t pattern = 0;
  for (; p != last; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
      digit = (c | 0x20) - 'a' + 10;
    } else {
      return false;
    }
    pattern = pattern << 4 | digit;
  }
  value = static_cast<int32_t>(pattern);
  return true;
}

}  // namespace

bool TryStrToInt(const char* p, const char* last, int32_t& value) noexcept {
  while (p != last && *p == ' ') ++p;
  if (p == last) return false;
  const char first = *p;
  if (first == '$' || first == 'x' || first == 'X') return ReadHex(p + 1, last, value);
  if (first == '0' && last - p >= 2 && (p[1] == 'x' || p[1] == 'X')) {
    return ReadHex(p + 2, last, value);
  }
  const bool negative = first == '-';
  if (first == '+' || first == '-') ++p;
  if (p == last) return false;
  // 2^31 is the largest magnitude of the range; any longer text has failed
  // by then, so the product below never overflows.
  uint64_t magnitude = 0;
  for (; p != last; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) return false;
    magnitude = magnitude * 10 + digit;
    if (magnitude > 2147483648u) return false;
  }
  if (!negative && magnitude > 2147483647u) return false;
  value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
  return true;
}

int StrToInt(const String& text) {
  int32_t value;
  if (!TryStrToInt(text.data(), text.data() + text.size(), value)) {
    throw EConvertError("'" + text + "' is not a valid integer value");
  }
  return value;
}

namespace {

// The exact decimal digits of a finite |value|: value = 0.digits * 10^point,
// digits without leading or trailing zeros; zero has no digits.
struct TDecimal {
  String digits;
  int point = 0;

  char Digit(int i) const {
    return i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0';
  }

  bool IsZero() const { return digits.empty(); }

  // Keeps the first count (1 or more) digits, rounding half away from zero
  // on the exact digits.
  void RoundTo(int count) {
    if (count >= static_cast<int>(digits.size())) return;
    const bool up = digits[static_cast<size_t>(count)] >= '5';
    digits.resize(static_cast<size_t>(count));
    if (up) {
      while (!digits.empty() && digits.back() == '9') digits.pop_back();
      if (digits.empty()) {
        digits = "1";
        ++point;
      } else {
        ++digits.back();
      }
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
  }
};

TDecimal ExactDecimal(double magnitude) {
  TDecimal decimal;
  if (magnitude == 0) return decimal;
  // A double has at most 767 significant decimal digits, so 800 digits after
  // the first one are exact (to_chars works as printf in the C locale does).
  char text[840];
  const auto result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 800);
  const char* p = text;
  const char* exponent = std::find(text, result.ptr, 'e');
  for (; p != exponent; ++p) {
    if (*p != '.') decimal.digits += *p;
  }
  int e = 0;
  std::from_chars(exponent + (exponent[1] == '+' ? 2 : 1), result.ptr, e);
  decimal.point = e + 1;
  while (!decimal.digits.empty() && decimal.digits.back() == '0') decimal.digits.pop_back();
  return decimal;
}

}  // namespace

String FloatToStrF(double value, TFloatFormat /* ffExponent, the one format */, int precision, int digits) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  precision = std::clamp(precision, 1, 18);
  digits = std::clamp(digits, 1, 4);
  TDecimal decimal = ExactDecimal(std::fabs(value));
  decimal.RoundTo(precision);
  const int exponent = decimal.IsZero() ? 0 : decimal.point - 1;
  // Rounding to one digit or more keeps a nonzero value nonzero, so only a
  // zero drops its sign.
  String text = value < 0 && !decimal.IsZero() ? "-" : "";
  text += decimal.Digit(0);
  if (precision > 1) {
    text += FormatSettings.DecimalSeparator;
    for (int i = 1; i < precision; ++i) text += decimal.Digit(i);
  }
  text += 'E';
  text += exponent < 0 ? '-' : '+';
  const String exponentDigits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (static_cast<int>(exponentDigits.size()) < digits)
    text.append(static_cast<size_t>(digits) - exponentDigits.size(), '0');
  return text + exponentDigits;
}

namespace {

// The length of the valid UTF-8 sequence of two or more bytes at p (before
// last), or 0 when there is none.
std::size_t Utf8SequenceAt(const unsigned char* p, const unsigned char* last) noexcept {
  const unsigned char lead = *p;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(last - p) < length) return 0;
  if (p[1] < low || p[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  }
  return length;
}

void AppendHexEscape(String& out, const char* prefix, unsigned value, int digits) {
  static const char hex[] = "0123456789abcdef";
  out += prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += hex[(value >> shift) & 0xF];
}

}  // namespace

String QuotedForMessage(const String& text) {
  String out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const last = p + text.size();
  while (p != last) {
    const unsigned char c = *p;
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      AppendHexEscape(out, "\\x", c, 2);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const std::size_t length = Utf8SequenceAt(p, last); length == 0) {
      AppendHexEscape(out, "\\x", c, 2);
    } else {
      if (length == 2 && c == 0xC2 && p[1] <= 0x9F) {
        AppendHexEscape(out, "\\u", p[1], 4);  // a C1 control, U+0080 to U+009F
      } else {
        out.append(reinterpret_cast<const char*>(p), length);
      }
      p += length;
      continue;
    }
    ++p;
  }
  return out;
}

bool FileIsReadable(const String& fileName) noexcept {
  struct stat status {};
  return !fileName.empty() && stat(fileName.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         faccessat(AT_FDCWD, fileName.c_str(), R_OK, AT_EACCESS) == 0;
}
