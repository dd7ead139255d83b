#pragma once
// The commands of sigmetra: columns, stats, find, spectrum, response and
// info, with --help and --version. Results go to out as plain text; every failure is one line
// "sigmetra: ..." on errors. The return value is the exit status: 0 done,
// 1 an input that cannot be read or an output that cannot be written, 2 bad
// usage (an unknown command or option, a value out of range, an empty
// range). FILE "-" is the process's standard input.

#include <cstdio>

int RunSigmetra(int argc, char** argv, std::FILE* out, std::FILE* errors);
