#pragma once
// The samples a signal file holds, read the plain way straight from the file's
// rules, for the tests and the fuzzer to hold the reader and the window
// against. It shares no code with them (no TStringList, no StrToInt):
//
//   - the text ends at the first byte 0;
//   - a line ends at CR, at LF or at CR LF: after a line one CR and then one
//     LF are skipped, so LF CR and CR CR leave an empty line between them; a
//     last line without a line end is a line, and a line end at the very end
//     adds no empty line;
//   - a line holds blanks (code 32, not tab), then either an optional sign and
//     decimal digits whose value lies in the signed 32-bit range, or one of
//     the prefixes $, x, X, 0x, 0X and hexadecimal digits of which at most
//     eight follow the leading zeros (the 32-bit pattern), and nothing else;
//   - each valid line gives the low 16 bits of its value, and reading ends
//     at the first line that is not valid.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace plain_signal_reading {

inline bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a hexadecimal digit, or -1.
inline int HexDigitValue(char c) {
  if (IsDecimalDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The 32-bit value of one line, or false when the line is not a sample.
inline bool LineValue(const char* p, const char* last, std::uint32_t& value) {
  while (p != last && *p == ' ') ++p;
  bool hex = false;
  if (p != last && (*p == '$' || *p == 'x' || *p == 'X')) {
    hex = true;
    p += 1;
  } else if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    hex = true;
    p += 2;
  }
  if (hex) {
    if (p == last) return false;
    int significant = 0;
    value = 0;
    for (; p != last; ++p) {
      const int digit = HexDigitValue(*p);
      if (digit < 0) return false;
      if (value != 0 || digit != 0) ++significant;
      if (significant > 8) return false;
      value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return true;
  }
  const bool negative = p != last && *p == '-';
  if (p != last && (*p == '-' || *p == '+')) ++p;
  if (p == last) return false;
  std::uint64_t magnitude = 0;
  for (; p != last; ++p) {
    if (!IsDecimalDigit(*p)) return false;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(*p - '0');
    if (magnitude > 2147483648u) return false;
  }
  if (!negative && magnitude > 2147483647u) return false;
  value = negative ? static_cast<std::uint32_t>(0 - magnitude) : static_cast<std::uint32_t>(magnitude);
  return true;
}

}  // namespace plain_signal_reading

// The samples of the text [first, last).
inline std::vector<std::int16_t> PlainReadSignalText(const char* first, const char* last) {
  using namespace plain_signal_reading;
  for (const char* p = first; p != last; ++p)
    if (*p == '\0') {
      last = p;
      break;
    }
  std::vector<std::int16_t> samples;
  const char* line = first;
  while (line != last) {
    const char* end = line;
    while (end != last && *end != '\r' && *end != '\n') ++end;
    std::uint32_t value = 0;
    if (!LineValue(line, end, value)) break;
    samples.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu)));
    line = end;
    if (line != last && *line == '\r') ++line;
    if (line != last && *line == '\n') ++line;
  }
  return samples;
}

inline std::vector<std::int16_t> PlainReadSignalText(const std::string& text) {
  return PlainReadSignalText(text.data(), text.data() + text.size());
}

// The samples of the file at path: none when it cannot be opened or read.
// Reading stops at the first byte 0, after which nothing counts.
inline std::vector<std::int16_t> PlainReadSignalFile(const std::string& path) {
  std::string text;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char block[65536];
    size_t count;
    while ((count = std::fread(block, 1, sizeof block, file)) > 0) {
      text.append(block, count);
      if (std::memchr(block, '\0', count)) break;
    }
    std::fclose(file);
  }
  return PlainReadSignalText(text);
}
