// The signal file reader on arbitrary bytes, checked against the plain
// reading of the file's rules (tests/support/PlainSignalReading.h), which
// shares no parsing code with the reader.
//
// Input: five bytes choosing the chunk size, the block size of the sample
// store, the number of threads (1 to 8), the sample limit (none, or 0 to
// 254) and a cancel point (never, or after the Nth chunk read), then the
// text, which the reader reads from a file in memory (unless libsndfile
// takes it for a sound file, which the reader then reads as one). Uncancelled, the
// samples are the plain reading's up to the limit; cancelled, they are a
// start of those.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "signalfile/SignalFile.h"
#include "signalfile/SignalFileSeams_p.h"
#include "signalfile/SignalFile_p.h"
#include "tests/support/PlainSignalReading.h"

namespace {

// Small chunks put chunk ends everywhere; the sizes around 80 bytes meet the
// edge of the 64-byte line-end search.
const size_t kChunkSizes[] = {1, 2, 3, 5, 8, 13, 64, 79, 80, 81, 100, 128, 200, 4096};
constexpr size_t kHeader = 5;

// The file the reader reads: one in memory, rewritten for every input.
int TextFile() {
  static const int fd = memfd_create("signal", 0);
  if (fd < 0) std::abort();
  return fd;
}

// Whether the reader takes the file fd of size bytes for a sound file: its
// own test of the content, so that the text reading is checked exactly on
// the files it reads (libsndfile opening the file by name can judge some
// headerless content differently).
bool IsSoundFile(int fd, std::uint64_t size) {
  TSignalSamples sound;
  return SignalFile::ReadSoundSignalFile(fd, size, false, sound, TSignalFileOptions{});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const char* first = reinterpret_cast<const char*>(data + kHeader);
  const char* last = reinterpret_cast<const char*>(data + size);
  const int fd = TextFile();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, first, size - kHeader, 0) != static_cast<ssize_t>(size - kHeader))
    std::abort();

  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (IsSoundFile(fd, size - kHeader)) return 0;  // read as sound, not text: the plain reading does not apply
  TSignalSamples samples(1 + data[1] % 64);
  TSignalFileProgress progress;
  TSignalFileOptions options;
  options.ChunkSize = kChunkSizes[data[0] % (sizeof kChunkSizes / sizeof *kChunkSizes)];
  options.Threads = 1 + data[2] % 8;
  if (data[3] != 255) options.MaxSamples = data[3];
  options.Progress = &progress;
  const unsigned cancelAfter = data[4] % 32;  // 0: never
  std::atomic<unsigned> chunks{0};
  Seams::SignalFileChunkRead() = [&](std::uint64_t) {
    if (++chunks == cancelAfter) progress.Cancel = true;
  };
  ReadSignalFile(path, samples, options);
  Seams::SignalFileChunkRead() = nullptr;

  std::vector<int16_t> read(samples.Count());
  samples.CopyTo(read.data());
  std::vector<int16_t> plain = PlainReadSignalText(first, last);
  if (plain.size() > options.MaxSamples) plain.resize(options.MaxSamples);
  if (progress.Cancel) {
    if (read.size() > plain.size() || !std::equal(read.begin(), read.end(), plain.begin())) std::abort();
  } else if (read != plain) {
    std::abort();
  }
  return 0;
}
