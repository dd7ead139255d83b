#pragma once
// The signal of sigmetra's FILE: a file read by the window's rules (one
// integer sample per line, read through the signal file reader), or
// standard input for "-". What the window treats as no signal is an error
// here: a name that cannot be opened, that is not a regular file, or whose
// reading fails.

#include <string>

#include "signalfile/SignalFile.h"

// Reads the samples of name ("-": standard input) into samples. Returns
// false with a one-line reason in error (without the program's name) when
// the input cannot be read.
bool ReadSignalInput(const std::string& name, TSignalSamples& samples, std::string& error);
