#pragma once
// Helpers shared by the signal file tests: fixture files and the plain
// reading that the streamed reader must match.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "signalfile/SignalFile.h"
#include "vcl/StringList.h"

// In the shared temporary folder, named for this process, so that test
// programs running at the same time never share a file.
inline String SignalFixturePath(const String& name) {
  return testing::TempDir() + "sigmetra_signalfile_" + std::to_string(getpid()) + "_" + name;
}

inline String WriteSignalFixture(const String& name, const String& bytes) {
  const String path = SignalFixturePath(name);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

// The plain reading: the whole file into a string list, then StrToInt on
// line 0, 1, 2 ... until the first failure of any kind, low 16 bits kept.
inline std::vector<int16_t> PlainReadSignalFile(const String& fileName) {
  std::vector<int16_t> samples;
  try {
    TStringList lines;
    lines.LoadFromFile(fileName);
    for (int i = 0;; ++i) samples.push_back(static_cast<int16_t>(StrToInt(lines[i])));
  } catch (...) {
  }
  return samples;
}

inline std::vector<int16_t> SamplesOf(const TSignalSamples& samples) {
  std::vector<int16_t> out(samples.Count());
  samples.CopyTo(out.data());
  return out;
}

inline std::vector<int16_t> StreamReadSignalFile(const String& fileName, size_t chunkSize,
                                                 size_t blockSize = TSignalSamples::DefaultBlockSize) {
  TSignalSamples samples(blockSize);
  TSignalFileOptions options;
  options.ChunkSize = chunkSize;
  ReadSignalFile(fileName, samples, options);
  return SamplesOf(samples);
}
