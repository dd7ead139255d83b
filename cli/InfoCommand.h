#pragma once
// sigmetra info: what a FILE is, without measuring it.

#include <string>
#include <vector>

#include "cli/CommandLine.h"

std::string InfoHelp();

// The text that `info` prints for line's FILE: "key value" lines, or one
// JSON object with --json; warnings are the notes of a text's reading.
// False with the one-line message in error when FILE cannot be read, usage
// set when that is the read options' fault.
bool InfoReport(const TCommandLine& line, std::string& text, std::vector<std::string>& warnings,
                std::string& error, bool& usage);
