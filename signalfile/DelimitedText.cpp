// Delimited text: cells, numbers and what the start of a text says about
// its layout (SignalLayout.h gives the rules).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "signalfile/SignalFile_p.h"

namespace SignalFile {
namespace {

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// The end of the line that starts at p (its CR, LF or last), within [p, last).
const char* LineEnd(const char* p, const char* last) noexcept {
  while (p != last && *p != '\r' && *p != '\n') ++p;
  return p;
}

// Where the line after the one ending at end begins.
const char* AfterLineEnd(const char* end, const char* last) noexcept {
  // A last line may have no line end of its own, so the result stays at last and no caller steps
  // past the text.
  if (end == last) return last;
  // CR LF counts as one line end. LF CR counts as two, with an empty line between them.
  if (*end == '\r' && end + 1 != last && end[1] == '\n') return end + 2;
  return end + 1;
}

}  // namespace

// The column counts from 0. cellFirst and cellLast are written only when the result is true, so a
// caller must not read them after false. The cell comes as it stands in the line, with its quotes
// and, between separators, its surrounding blanks.
bool FindCell(const char* first, const char* last, char separator, size_t column, const char*& cellFirst,
              const char*& cellLast) noexcept {
  const char* p = first;
  if (separator == TSignalLayout::Blanks) {
    while (p != last && IsBlank(*p)) ++p;
    // A run of blanks parts two cells, so with blanks no cell is ever empty. Past the last cell
    // both loops stand still at last, which the next test turns into false; trailing blanks add no
    // cell.
    for (; column > 0; --column) {
      while (p != last && !IsBlank(*p)) ++p;
      while (p != last && IsBlank(*p)) ++p;
    }
    if (p == last) return false;
    cellFirst = p;
    while (p != last && !IsBlank(*p)) ++p;
    cellLast = p;
    return true;
  }
  // Here every separator counts. "a;;b" has an empty column 1, and "a;" has an empty column 1 as
  // well, while column 2 of it is not found. An empty line still has its column 0.
  for (; column > 0; --column) {
    const void* at = std::memchr(p, separator, static_cast<size_t>(last - p));
    if (!at) return false;
    p = static_cast<const char*>(at) + 1;
  }
  cellFirst = p;
  const void* at = std::memchr(p, separator, static_cast<size_t>(last - p));
  cellLast = at ? static_cast<const char*>(at) : last;
  return true;
}

// Writes value only when the whole cell is a number; on false it is left as it was.
bool CellNumber(const char* first, const char* last, char decimalMark, double& value) noexcept {
  while (first != last && IsBlank(*first)) ++first;
  while (last != first && IsBlank(last[-1])) --last;
  if (last - first >= 2 && *first == '"' && last[-1] == '"') {
    ++first;
    --last;
    while (first != last && IsBlank(*first)) ++first;
    while (last != first && IsBlank(last[-1])) --last;
  }
  const char* p = first;
  bool negative = false;
  if (p != last && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* const digits = p;
  // The plain integer of up to 15 digits, exact in a double: no conversion.
  std::uint64_t integer = 0;
  // Stopping at 15 digits keeps the integer below 2^53, where a double holds each integer exactly.
  // A 16th digit leaves p short of last, and the cell falls through to the general form.
  while (p != last && IsDigit(*p) && p - digits < 15)
    integer = integer * 10 + static_cast<unsigned>(*p++ - '0');
  // The second test keeps an empty cell or a lone sign from reading as 0.
  if (p == last && p != digits) {
    value = negative ? -static_cast<double>(integer) : static_cast<double>(integer);
    return true;
  }
  // The general form, checked here, converted by from_chars.
  p = digits;
  size_t mantissaDigits = 0;
  while (p != last && IsDigit(*p)) ++p, ++mantissaDigits;
  const char* mark = nullptr;
  if (p != last && *p == decimalMark) {
    mark = p++;
    while (p != last && IsDigit(*p)) ++p, ++mantissaDigits;
  }
  // Digits on one side of the mark are enough: "5." and ".5" pass, "." does not.
  if (mantissaDigits == 0) return false;
  bool negativeExponent = false;
  if (p != last && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != last && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
    const char* const exponent = p;
    while (p != last && IsDigit(*p)) ++p;
    // from_chars would take the 1 of "1e" and stop there without an error, so the missing exponent
    // is refused here.
    if (p == exponent) return false;
  }
  // Anything left over refuses the cell, such as the unit in "1.5V" or the comma in "1,5" when the
  // mark is a point.
  if (p != last) return false;
  double magnitude = 0;
  std::from_chars_result result;
  if (mark && decimalMark != '.') {
    // from_chars knows the point only: the cell is converted as a copy.
    std::string copy;
    // The function is noexcept, so an exception leaving it would end the program. Without memory
    // for the copy the cell reads as no number.
    try {
      copy.assign(digits, last);
    } catch (...) {
      return false;
    }
    // The copy starts at digits too, so the mark has the same offset in both: 1 in "3,25", which
    // becomes "3.25".
    copy[static_cast<size_t>(mark - digits)] = '.';
    result = std::from_chars(copy.data(), copy.data() + copy.size(), magnitude, std::chars_format::general);
  } else {
    result = std::from_chars(digits, last, magnitude, std::chars_format::general);
  }
  if (result.ec == std::errc::result_out_of_range) {
    magnitude = negativeExponent ? 0.0 : HUGE_VAL;
  } else if (result.ec != std::errc()) {
    return false;
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

int16_t ScaledSample(double value, double scale) noexcept {
  const double scaled = value * scale;
  // Only not a number differs from itself. It can come from an infinite value times a scale of 0.
  if (!(scaled == scaled)) return 0;
  // Both limits are tested before the cast, because converting a double outside the target's range
  // is undefined. Infinities are clipped here as well. Halves round away from zero: 1.5 gives 2
  // and -1.5 gives -2.
  if (scaled >= 32767.0) return 32767;
  if (scaled <= -32768.0) return -32768;
  return static_cast<int16_t>(std::round(scaled));
}

TDelimitedPlan PlanDelimited(const char* first, const char* last, bool complete,
                             const TSignalLayout& layout) {
  TDelimitedPlan plan;
  // A NUL ends the text, so what stands before it is all there is, even if the caller passed only
  // a beginning.
  if (const void* nul = std::memchr(first, '\0', static_cast<size_t>(last - first))) {
    last = static_cast<const char*>(nul);
    complete = true;
  }
  const char* p = first;
  for (size_t skipped = 0; skipped < layout.SkipLines; ++skipped) {
    if (p == last) {
      plan.Error = "the text has " + std::to_string(skipped) + (skipped == 1 ? " line" : " lines") +
                   ", not more than the " + std::to_string(layout.SkipLines) + " to skip";
      return plan;
    }
    p = AfterLineEnd(LineEnd(p, last), last);
  }
  if (p == last) {
    if (complete) {
      plan.Error = layout.SkipLines > 0
                       ? "there is no line after the " + std::to_string(layout.SkipLines) + " lines skipped"
                       : "the text is empty";
    } else {
      plan.Error = "the lines to skip are longer than the reader looks ahead";
    }
    return plan;
  }
  const char* const lineFirst = p;
  const char* const lineLast = LineEnd(p, last);
  // Without a line end in sight the line may go on beyond the bytes given, and its last cell could
  // be cut in two.
  if (lineLast == last && !complete) {
    plan.Error = "the lines to skip and the header are longer than the reader looks ahead";
    return plan;
  }
  const std::uint64_t lineNumber = layout.SkipLines + 1;

  const char decimalMark = layout.DecimalComma ? ',' : '.';
  plan.Separator = layout.Separator;
  if (plan.Separator == 0) {
    plan.Separator = TSignalLayout::Blanks;
    // The order decides when a line holds several candidates: "a;b,c" is split at the semicolon.
    // With a decimal comma the comma belongs to the numbers and is passed over.
    for (const char candidate : {'\t', ';', ','}) {
      if (candidate == ',' && layout.DecimalComma) continue;
      if (std::find(lineFirst, lineLast, candidate) != lineLast) {
        plan.Separator = candidate;
        break;
      }
    }
  }
  std::vector<String> cells;
  for (size_t i = 0;; ++i) {
    const char *cellFirst, *cellLast;
    if (!FindCell(lineFirst, lineLast, plan.Separator, i, cellFirst, cellLast)) break;
    while (cellFirst != cellLast && IsBlank(*cellFirst)) ++cellFirst;
    while (cellLast != cellFirst && IsBlank(cellLast[-1])) --cellLast;
    // Blanks inside the quotes stay part of the name, whereas CellNumber trims them.
    if (cellLast - cellFirst >= 2 && *cellFirst == '"' && cellLast[-1] == '"') {
      ++cellFirst;
      --cellLast;
    }
    cells.emplace_back(cellFirst, cellLast);
  }
  plan.Columns = cells.size();
  const String shownSeparator = plan.Separator == TSignalLayout::Blanks ? String("blanks")
                                : plan.Separator == '\t'                ? String("tabs")
                                                         : "'" + String(1, plan.Separator) + "'";
  // A column number takes precedence over a name.
  if (!layout.ColumnName.empty() && layout.Column == 0) {
    const auto named = std::find(cells.begin(), cells.end(), layout.ColumnName);
    if (named == cells.end()) {
      String names;
      for (const String& cell : cells) names += (names.empty() ? "" : ", ") + QuotedForMessage(cell);
      plan.Error = "no column is named " + QuotedForMessage(layout.ColumnName) + " in line " +
                   std::to_string(lineNumber) + " (split at " + shownSeparator + ": " + names + ")";
      return plan;
    }
    // Columns count from 1 in the plan, so "volts" in "time,volts" gives 2. Of equal names the
    // first is taken.
    plan.Column = static_cast<size_t>(named - cells.begin()) + 1;
    plan.HasHeader = true;
  } else {
    plan.Column = layout.Column == 0 ? 1 : layout.Column;
    if (plan.Column > cells.size()) {
      plan.Error = "there is no column " + std::to_string(plan.Column) + ": line " +
                   std::to_string(lineNumber) + " has " + std::to_string(cells.size()) +
                   (cells.size() == 1 ? " column" : " columns") + " (split at " + shownSeparator + ")";
      return plan;
    }
    const char *cellFirst, *cellLast;
    double value;
    // The result needs no test: the column was just checked against the cells that the same
    // splitting found.
    FindCell(lineFirst, lineLast, plan.Separator, plan.Column - 1, cellFirst, cellLast);
    // The chosen cell alone decides: if it is no number, an empty cell included, the line is a
    // header.
    plan.HasHeader = !CellNumber(cellFirst, cellLast, decimalMark, value);
  }
  if (plan.HasHeader) {
    plan.HeaderLine = lineNumber;
    plan.ColumnNames = cells;
    plan.LinesBefore = lineNumber;
    plan.DataStart = static_cast<std::uint64_t>(AfterLineEnd(lineLast, last) - first);
  } else {
    plan.LinesBefore = layout.SkipLines;
    plan.DataStart = static_cast<std::uint64_t>(lineFirst - first);
  }
  return plan;
}

bool IsBlankText(const char* first, const char* last) noexcept {
  for (; first != last; ++first) {
    // The first character that is not blank settles it; a NUL ends the text, so whatever follows
    // it does not matter.
    if (*first != ' ' && *first != '\t' && *first != '\r' && *first != '\n') return *first == '\0';
  }
  return true;
}

String CutLine(const char* first, const char* last, size_t characters) {
  String text;
  size_t count = 0;
  for (const char* p = first; p != last; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    const bool continuation = (byte & 0xC0) == 0x80;
    // Only bytes that begin a UTF-8 character are counted, so the cut never falls inside one. With
    // a limit of 2, "aéb" keeps both bytes of the é and stops at the b.
    if (!continuation && count++ == characters) break;
    text += byte < 0x20 || byte == 0x7F ? '?' : *p;
  }
  return text;
}

}  // namespace SignalFile
