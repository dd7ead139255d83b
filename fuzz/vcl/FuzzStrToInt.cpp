// StrToInt and TryStrToInt on arbitrary bytes, checked against a plain
// reference of the sample syntax written here from its rules.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "vcl/SysUtils.h"

namespace {

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Blanks, then "$", "x", "X", "0x" or "0X" and hex digits (at most eight
// once leading zeros are dropped, as a 32-bit pattern), or an optional sign
// and decimal digits in the 32-bit range; nothing else.
std::optional<int32_t> Reference(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const std::string s = text.substr(first);
  size_t prefix = 0;
  if (s[0] == '$' || s[0] == 'x' || s[0] == 'X') prefix = 1;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) prefix = 2;
  if (prefix) {
    std::string body = s.substr(prefix);
    if (body.empty()) return std::nullopt;
    for (char c : body) {
      if (!IsHex(c)) return std::nullopt;
    }
    body.erase(0, std::min(body.find_first_not_of('0'), body.size()));
    if (body.size() > 8) return std::nullopt;
    const unsigned long pattern = body.empty() ? 0 : std::strtoul(body.c_str(), nullptr, 16);
    return static_cast<int32_t>(static_cast<uint32_t>(pattern));
  }
  const bool negative = s[0] == '-';
  std::string body = s[0] == '-' || s[0] == '+' ? s.substr(1) : s;
  if (body.empty()) return std::nullopt;
  for (char c : body) {
    if (!IsDecimal(c)) return std::nullopt;
  }
  body.erase(0, std::min(body.find_first_not_of('0'), body.size()));
  if (body.size() > 10) return std::nullopt;
  long long value = body.empty() ? 0 : std::strtoll(body.c_str(), nullptr, 10);
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<int32_t> expected = Reference(text);
  int32_t value = 0x5A5A5A5A;
  const bool ok = TryStrToInt(text.data(), text.data() + text.size(), value);
  if (ok != expected.has_value()) std::abort();
  if (ok ? value != *expected : value != 0x5A5A5A5A) std::abort();
  try {
    if (StrToInt(text) != expected.value()) std::abort();
  } catch (const EConvertError& e) {
    if (expected || e.Message() != "'" + text + "' is not a valid integer value") std::abort();
  }
  return 0;
}
