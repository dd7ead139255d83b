// The signal file reader on arbitrary bytes, checked against the plain
// reading of the file's rules (tests/support/PlainSignalReading.h), which
// shares no parsing code with the reader.
//
// Input: one byte choosing the chunk size and one the block size of the
// sample store, then the text, which the reader reads from a file in memory.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "signalfile/SignalFile.h"
#include "tests/support/PlainSignalReading.h"

namespace {

// Small chunks put chunk ends everywhere; the sizes around 80 bytes meet the
// edge of the 64-byte line-end search.
const size_t kChunkSizes[] = {1, 2, 3, 5, 8, 13, 64, 79, 80, 81, 100, 128, 200, 4096};

// The file the reader reads: one in memory, rewritten for every input.
int TextFile() {
  static const int fd = memfd_create("signal", 0);
  if (fd < 0) std::abort();
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const char* first = reinterpret_cast<const char*>(data + 2);
  const char* last = reinterpret_cast<const char*>(data + size);
  const int fd = TextFile();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, first, size - 2, 0) != static_cast<ssize_t>(size - 2)) std::abort();

  TSignalSamples samples(1 + data[1] % 64);
  TSignalFileOptions options;
  options.ChunkSize = kChunkSizes[data[0] % (sizeof kChunkSizes / sizeof *kChunkSizes)];
  ReadSignalFile("/proc/self/fd/" + std::to_string(fd), samples, options);

  std::vector<int16_t> read(samples.Count());
  samples.CopyTo(read.data());
  if (read != PlainReadSignalText(first, last)) std::abort();
  return 0;
}
