#pragma once
// The options that say how sigmetra reads a FILE, shared by every command
// that reads one: --format, --channels, --channel, --skip-bytes, --column,
// --skip-lines, --delimiter, --decimal-comma and --scale. Without them a
// FILE is read by its content and name, as SigmetraView reads it.

#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "signalfile/SignalLayout.h"

// The options, to be added to a command's own.
const std::vector<TOptionSpec>& ReadOptionSpecs();
// specs followed by the read options.
std::vector<TOptionSpec> WithReadOptions(std::vector<TOptionSpec> specs);
// The lines of a command's help that describe them.
extern const char* const READ_OPTIONS_HELP;
// The layout that line's read options give; throws TUsageError for a value
// that is not one or for options that contradict each other.
TSignalLayout ReadLayout(const TCommandLine& line);
