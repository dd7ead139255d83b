#pragma once
// The signal of sigmetra's FILE. A named file is read by the window's
// rules, through the signal file reader's ReadSignalFile: a sound file that
// libsndfile reads, told by its content whatever its name; else, for a name
// ending in .raw or .pcm, raw signed 16-bit little-endian samples; else
// text, one integer sample per line. "-" is standard input, read from where
// its descriptor stands: a regular file by position from its offset,
// anything else as it comes, never held whole; a sound file by its content,
// else text (it has no name, so never raw samples). What the window treats
// as no signal is an error here: a name that cannot be opened, that is not
// a regular file, whose reading fails, or whose reading ends short of what
// the file holds (memory that ran out, a file that shrank, content that
// cannot be decoded).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "signalfile/SignalFile.h"

// Reads the samples of name ("-": standard input) into samples. Returns
// false with a one-line reason in error (without the program's name, every
// name in it quoted by QuotedForMessage) and no samples when the input
// cannot be read whole.
bool ReadSignalInput(const std::string& name, TSignalSamples& samples, std::string& error);

// What a reading with read options tells beyond its samples.
struct TInputReading {
  std::string Error;               // as ReadSignalInput's error
  bool LayoutMismatch = false;     // Error says the read options do not fit the input: a usage error
  std::vector<std::string> Notes;  // ReadingNotes of a reading that was whole, for warnings
  bool TooManySamples = false;     // the input holds more samples than a signal holds
  std::uint32_t SampleRate = 0;    // a sound file's frames per second, 0 for none
};

// ReadSignalInput with layout (ReadOptions.h), the notes of the reading in reading.
bool ReadSignalInput(const std::string& name, const TSignalLayout& layout, TSignalSamples& samples,
                     TInputReading& reading);

// Whether the reading that progress followed gave all of the input named
// shownName (already quoted); if not, the one-line reason in error: memory
// that ran out (where it stopped, of size bytes, 0 when the size is not
// known, and the count samples it kept), a failed read, a file that shrank,
// content that cannot be decoded.
bool ReadingWasWhole(const TSignalFileProgress& progress, const std::string& shownName, std::uint64_t size,
                     std::size_t count, std::string& error);
