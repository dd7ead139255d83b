#pragma once
// The samples of delimited text and of raw samples read the plain way,
// straight from the layout's rules (signalfile/SignalLayout.h), for the
// tests and the fuzzer to hold the reader against. It shares no code with
// the reader: lines are split one by one, cells with std::string, numbers
// checked by hand and converted by strtod.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace plain_layout_reading {

// The lines of a text: it ends at a NUL; a line ends at CR, LF or CR LF.
inline std::vector<std::string> Lines(std::string text) {
  if (text.find('\0') != std::string::npos) text.resize(text.find('\0'));
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(line);
      line.clear();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The cells of a line split at separator (' ': runs of blanks).
inline std::vector<std::string> Cells(const std::string& line, char separator) {
  std::vector<std::string> cells;
  std::string cell;
  if (separator == ' ') {
    for (char c : line) {
      if (c == ' ' || c == '\t') {
        if (!cell.empty()) cells.push_back(cell);
        cell.clear();
      } else {
        cell += c;
      }
    }
    if (!cell.empty()) cells.push_back(cell);
    return cells;
  }
  for (char c : line) {
    if (c == separator) {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += c;
    }
  }
  cells.push_back(cell);
  return cells;
}

inline std::string Trimmed(std::string cell) {
  auto trim = [](std::string& s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(0, 1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  };
  trim(cell);
  if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') {
    cell = cell.substr(1, cell.size() - 2);
    trim(cell);
  }
  return cell;
}

// The value of a cell that is a number with decimal mark mark.
inline bool Number(const std::string& given, char mark, double& value) {
  std::string cell = Trimmed(given);
  std::size_t i = 0;
  if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) ++i;
  int digits = 0;
  while (i < cell.size() && cell[i] >= '0' && cell[i] <= '9') ++i, ++digits;
  if (i < cell.size() && cell[i] == mark) {
    cell[i] = '.';
    ++i;
    while (i < cell.size() && cell[i] >= '0' && cell[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < cell.size() && (cell[i] == 'e' || cell[i] == 'E')) {
    ++i;
    if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) ++i;
    int exponent = 0;
    while (i < cell.size() && cell[i] >= '0' && cell[i] <= '9') ++i, ++exponent;
    if (exponent == 0) return false;
  }
  if (i != cell.size()) return false;
  value = std::strtod(cell.c_str(), nullptr);
  return true;
}

inline std::int16_t Sample(double value, double scale) {
  const double scaled = value * scale;
  if (std::isnan(scaled)) return 0;
  if (scaled >= 32767) return 32767;
  if (scaled <= -32768) return -32768;
  return static_cast<std::int16_t>(std::round(scaled));
}

struct Layout {
  char separator = 0;  // 0: detected
  std::size_t skipLines = 0;
  std::size_t column = 0;  // from 1; 0: by name or the first
  std::string name;
  bool decimalComma = false;
  double scale = 1;
};

// The samples, and the line (from 1) that ended them (0: none did).
inline std::vector<std::int16_t> Delimited(const std::string& text, const Layout& layout,
                                           std::size_t* stopLine = nullptr) {
  const std::vector<std::string> lines = Lines(text);
  std::vector<std::int16_t> samples;
  if (stopLine) *stopLine = 0;
  std::size_t at = layout.skipLines;
  if (at >= lines.size()) return samples;
  char separator = layout.separator;
  if (separator == 0) {
    separator = ' ';
    for (char candidate : {'\t', ';', ','}) {
      if (candidate == ',' && layout.decimalComma) continue;
      if (lines[at].find(candidate) != std::string::npos) {
        separator = candidate;
        break;
      }
    }
  }
  const char mark = layout.decimalComma ? ',' : '.';
  std::size_t column = layout.column;
  const std::vector<std::string> first = Cells(lines[at], separator);
  double value;
  if (column == 0 && !layout.name.empty()) {
    for (std::size_t i = 0; i < first.size(); ++i)
      if (Trimmed(first[i]) == layout.name && column == 0) column = i + 1;
    if (column == 0) return samples;
    ++at;
  } else {
    if (column == 0) column = 1;
    if (column > first.size()) return samples;
    if (!Number(first[column - 1], mark, value)) ++at;
  }
  for (; at < lines.size(); ++at) {
    const std::vector<std::string> cells = Cells(lines[at], separator);
    if (column > cells.size() || !Number(cells[column - 1], mark, value)) {
      if (stopLine) *stopLine = at + 1;
      break;
    }
    samples.push_back(Sample(value, layout.scale));
  }
  return samples;
}

// Raw samples: format by name ("s24be" ...), channels, channel from 1 (0:
// the mean of all), after skip bytes.
inline std::vector<std::int16_t> Raw(const std::string& bytes, const std::string& format,
                                     std::size_t channels, std::size_t channel, std::size_t skip) {
  const bool floating = format[0] == 'f';
  const std::size_t width = format == "u8" || format == "s8" ? 1 : std::stoul(format.substr(1, 2)) / 8;
  const bool big = format.size() > 2 && format.substr(format.size() - 2) == "be";
  auto value = [&](std::size_t at) -> double {  // in 16-bit units, or -1 to 1 for floats
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const auto byte = static_cast<unsigned char>(bytes[at + (big ? i : width - 1 - i)]);
      bits = bits << 8 | byte;
    }
    if (format == "u8") return (static_cast<double>(bits) - 128) * 256;
    if (floating && width == 4) {
      const auto word = static_cast<std::uint32_t>(bits);
      float f;
      std::memcpy(&f, &word, 4);
      return f;
    }
    if (floating) {
      double d;
      std::memcpy(&d, &bits, 8);
      return d;
    }
    // Signed: sign-extended, then scaled to 16 bits by whole steps down.
    std::int64_t v = static_cast<std::int64_t>(bits);
    if (bits >> (8 * width - 1)) v -= std::int64_t{1} << (8 * width);
    const double scaled = static_cast<double>(v) * 65536.0 / std::pow(2.0, 8.0 * static_cast<double>(width));
    return std::floor(scaled);
  };
  auto fromFloat = [](double v) -> std::int16_t {
    const double scaled = v * 32768;
    if (std::isnan(scaled)) return 0;
    if (scaled >= 32767) return 32767;
    if (scaled <= -32768) return -32768;
    return static_cast<std::int16_t>(std::nearbyint(scaled));
  };
  std::vector<std::int16_t> samples;
  const std::size_t frame = width * channels;
  for (std::size_t at = skip; at + frame <= bytes.size(); at += frame) {
    if (channel > 0) {
      const double v = value(at + (channel - 1) * width);
      samples.push_back(floating ? fromFloat(v) : static_cast<std::int16_t>(v));
      continue;
    }
    double sum = 0;
    for (std::size_t c = 0; c < channels; ++c) sum += value(at + c * width);
    const double mean = sum / static_cast<double>(channels);
    samples.push_back(floating ? fromFloat(mean) : static_cast<std::int16_t>(std::round(mean)));
  }
  return samples;
}

}  // namespace plain_layout_reading
