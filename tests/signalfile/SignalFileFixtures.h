#pragma once
// Helpers shared by the signal file tests: the streamed reader's samples, the
// folder of a test's own for its files, and the plain reading that the
// streamed reader must match.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "signalfile/SignalFile.h"
#include "tests/support/PlainSignalReading.h"
#include "tests/support/TestFolder.h"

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
