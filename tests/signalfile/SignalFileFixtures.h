#pragma once
// Helpers shared by the signal file tests: the streamed reader's samples, the
// folder of a test's own for its files, and the plain reading that the
// streamed reader must match.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "signalfile/SignalFile.h"
#include "signalfile/SignalFileSeams_p.h"
#include "tests/support/PlainSignalReading.h"
#include "tests/support/TestFolder.h"

inline std::vector<int16_t> SamplesOf(const TSignalSamples& samples) {
  std::vector<int16_t> out(samples.Count());
  samples.CopyTo(out.data());
  return out;
}

inline std::vector<int16_t> StreamReadSignalFile(const String& fileName, size_t chunkSize,
                                                 size_t blockSize = TSignalSamples::DefaultBlockSize,
                                                 unsigned threads = 0) {
  TSignalSamples samples(blockSize);
  TSignalFileOptions options;
  options.ChunkSize = chunkSize;
  options.Threads = threads;
  ReadSignalFile(fileName, samples, options);
  return SamplesOf(samples);
}

// Sets the reader's chunk hook for as long as it lives.
class ChunkReadHook {
 public:
  explicit ChunkReadHook(std::function<void(std::uint64_t)> hook) {
    Seams::SignalFileChunkRead() = std::move(hook);
  }
  ~ChunkReadHook() { Seams::SignalFileChunkRead() = nullptr; }
  ChunkReadHook(const ChunkReadHook&) = delete;
  ChunkReadHook& operator=(const ChunkReadHook&) = delete;
};
