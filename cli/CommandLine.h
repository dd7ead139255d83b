#pragma once
// The command line of sigmetra: a command, its options (--name value,
// --name=value, or a flag) in any order with the operands, "--" ending the
// options, and "-" an operand (standard input). Values are checked here:
// everything wrong with a command line is a TUsageError, whose message is
// the one line printed before exit status 2.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/Trace.h"

struct TUsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One option a command knows.
struct TOptionSpec {
  const char* Name;  // without the leading "--"
  bool TakesValue;
};

// The options and operands of one command line, as given.
class TCommandLine {
 public:
  // Parses arguments (after the command's name) against specs; throws
  // TUsageError for an unknown option, a missing value or a value given to
  // a flag. command names the command in messages.
  TCommandLine(const std::string& command, const std::vector<TOptionSpec>& specs,
               const std::vector<std::string>& arguments);

  bool Has(const std::string& name) const;
  // The last value given to option name, or fallback when it was not given.
  std::string Text(const std::string& name, const std::string& fallback) const;
  // The last value given to name as a decimal integer from low to high, or
  // fallback; throws TUsageError for anything else.
  std::uint64_t Integer(const std::string& name, std::uint64_t low, std::uint64_t high,
                        std::uint64_t fallback) const;
  // The filter named by the option --filter (none, A or B, in any case):
  // FILTER_NONE, FILTER_TYPE_A, FILTER_TYPE_B; fallback when not given.
  std::uint16_t Filter(std::uint16_t fallback) const;
  // The trace the options name: --difference raw-A|raw-B|A-B (in any case)
  // for a difference trace, else the --filter (none by default) with
  // --correct-delay; a difference with --filter or --correct-delay is a
  // TUsageError.
  TTrace Trace() const;
  // The one operand, FILE; throws TUsageError for none or more than one.
  const std::string& File() const;
  // Throws TUsageError when there are operands.
  void NoOperands() const;

 private:
  std::string m_Command;
  std::vector<std::pair<std::string, std::string>> m_Options;  // name, value, in order
  std::vector<std::string> m_Operands;
};
