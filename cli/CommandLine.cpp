/*
 * Splits the words after a command's name into options and operands, then hands their values out
 * in the types the commands need. The constructor walks the words once against the command's
 * option list and fills m_Options and m_Operands; the other methods only read these. Option names
 * are checked during that walk, but a value is checked only when Integer, Filter or Trace asks for
 * it, so a command has to query its options before it starts work. Faults in the command line are
 * thrown as TUsageError, not printed.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <cctype>

#include "engine/MeasureSignal.h"
#include "vcl/SysUtils.h"

TCommandLine::TCommandLine(const std::string& command, const std::vector<TOptionSpec>& specs,
                           const std::vector<std::string>& arguments)
    : m_Command(command) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The test for an empty argument stands before argument[0]. After "--" even "--json" is an
    // operand.
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      m_Operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Only the first '=' splits: "--to=5" gives the name "--to". Without one, equals is npos and
    // substr returns the whole argument.
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const auto spec = std::find_if(specs.begin(), specs.end(),
                                   [&](const TOptionSpec& s) { return name == std::string("--") + s.Name; });
    if (argument.compare(0, 2, "--") != 0 || spec == specs.end()) {
      throw TUsageError("unknown option '" + QuotedForMessage(name) + "' for sigmetra " + command);
    }
    std::string value;
    if (spec->TakesValue) {
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        // The next argument is taken whatever it looks like, so "--below -5" works and "--to
        // --json" makes "--json" the value. The increment keeps it from being parsed again.
        value = arguments[++i];
      } else {
        throw TUsageError("option " + QuotedForMessage(name) + " needs a value");
      }
    } else if (equals != std::string::npos) {
      throw TUsageError("option " + QuotedForMessage(name) + " takes no value");
    }
    m_Options.emplace_back(spec->Name, value);
  }
}

bool TCommandLine::Has(const std::string& name) const {
  return std::any_of(m_Options.begin(), m_Options.end(),
                     [&](const auto& option) { return option.first == name; });
}

std::string TCommandLine::Text(const std::string& name, const std::string& fallback) const {
  std::string text = fallback;
  for (const auto& option : m_Options) {
    // No break here: a later option overwrites an earlier one, so the last wins.
    if (option.first == name) text = option.second;
  }
  return text;
}

std::uint64_t TCommandLine::Integer(const std::string& name, std::uint64_t low, std::uint64_t high,
                                    std::uint64_t fallback) const {
  // The fallback is not checked against low and high, so a caller may pass a value outside them.
  if (!Has(name)) return fallback;
  const std::string text = Text(name, "");
  const std::string range = std::to_string(low) + " to " + std::to_string(high);
  // A sign is split off so that "-5" is reported as out of range rather than as no integer; "-0"
  // passes as 0. A lone "-" keeps its sign and fails the digit test.
  const bool negative = text.size() > 1 && text[0] == '-';
  const std::size_t digitsFrom = negative ? 1 : 0;
  if (text.size() == digitsFrom ||
      !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digitsFrom), text.end(),
                   [](unsigned char c) { return std::isdigit(c) != 0; })) {
    throw TUsageError("--" + name + " takes an integer from " + range + ", not '" + QuotedForMessage(text) +
                      "'");
  }
  // Digits beyond any value in range make it out of range, however many.
  std::uint64_t value = 0;
  bool tooLarge = false;
  for (std::size_t i = digitsFrom; i < text.size(); ++i) {
    const auto digit = static_cast<std::uint64_t>(text[i] - '0');
    // Tests before multiplying, as unsigned overflow would wrap unnoticed. With value
    // 1844674407370955161, the digit 5 still fits (UINT64_MAX ends in 5) and 6 does not.
    if (value > (UINT64_MAX - digit) / 10) {
      tooLarge = true;
      break;
    }
    value = value * 10 + digit;
  }
  if ((negative && value != 0) || tooLarge || value < low || value > high) {
    throw TUsageError("--" + name + " is out of range: " + QuotedForMessage(text) + " (it takes " + range +
                      ")");
  }
  return value;
}

namespace {

std::string Folded(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for negative char values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The selector of the row whose Name is the option's value, in any case.
template <typename Row, std::size_t N>
std::uint16_t SelectorNamed(const std::string& option, const std::string& text, const Row (&rows)[N]) {
  std::string names;
  for (std::size_t k = 0; k < N; ++k) {
    if (Folded(text) == Folded(rows[k].Name)) return rows[k].Selector;
    // Builds the list for the error message as it searches: three rows read "X, Y or Z".
    names += (k == 0 ? "" : k + 1 == N ? " or " : ", ") + std::string(rows[k].Name);
  }
  throw TUsageError("--" + option + " takes " + names + ", not '" + QuotedForMessage(text) + "'");
}

}  // namespace

std::uint16_t TCommandLine::Filter(std::uint16_t fallback) const {
  if (!Has("filter")) return fallback;
  return SelectorNamed("filter", Text("filter", ""), FILTERS);
}

TTrace TCommandLine::Trace() const {
  if (!Has("difference")) return TTrace::Filtered(Filter(FILTER_NONE), Has("correct-delay"));
  if (Has("filter")) throw TUsageError("--difference and --filter name two traces: give one of them");
  if (Has("correct-delay"))
    throw TUsageError("--correct-delay is for a filter: a difference's operands are corrected already");
  return TTrace::OfDifference(SelectorNamed("difference", Text("difference", ""), DIFFERENCES));
}

const std::string& TCommandLine::File() const {
  if (m_Operands.empty()) throw TUsageError("sigmetra " + m_Command + " needs a FILE (- for standard input)");
  // Index 1 is the first operand too many, so that is the one named.
  if (m_Operands.size() > 1)
    throw TUsageError("unexpected argument '" + QuotedForMessage(m_Operands[1]) + "'");
  return m_Operands[0];
}

void TCommandLine::NoOperands() const {
  if (!m_Operands.empty()) throw TUsageError("unexpected argument '" + QuotedForMessage(m_Operands[0]) + "'");
}
