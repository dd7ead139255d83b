// The delimited text reading on arbitrary bytes, checked against the plain
// reading of its rules (tests/support/PlainLayoutReading.h), which shares
// no code with the reader.
//
// Input: four bytes choosing the separator (detected, ',', ';', tab,
// blanks), the column (1 to 4), the lines to skip (0 to 2) with the decimal
// comma, and the chunk size and threads; then the text, which the reader
// reads from a file in memory as text whatever its content.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "signalfile/SignalFile.h"
#include "tests/support/PlainLayoutReading.h"

namespace {

const size_t kChunkSizes[] = {1, 2, 3, 7, 64, 100, 4096};
constexpr size_t kHeader = 4;

int TextFile() {
  static const int fd = memfd_create("delimited", 0);
  if (fd < 0) std::abort();
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const std::string text(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
  const int fd = TextFile();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
    std::abort();

  static const char kSeparators[] = {0, ',', ';', '\t', ' '};
  plain_layout_reading::Layout plain;
  plain.separator = kSeparators[data[0] % 5];
  plain.column = 1 + data[1] % 4;
  plain.skipLines = data[2] % 3;
  plain.decimalComma = (data[2] & 0x80) != 0 && plain.separator != ',';
  TSignalLayout layout;
  layout.Format = TSampleFormat::Text;
  layout.Delimited = true;
  layout.Separator = plain.separator;
  layout.Column = plain.column;
  layout.SkipLines = plain.skipLines;
  layout.DecimalComma = plain.decimalComma;

  TSignalSamples samples;
  TSignalFileProgress progress;
  TSignalFileOptions options;
  options.Layout = layout;
  options.ChunkSize = kChunkSizes[data[3] % (sizeof kChunkSizes / sizeof *kChunkSizes)];
  options.Threads = 1 + (data[3] >> 4) % 4;
  options.Progress = &progress;
  ReadSignalFile("/proc/self/fd/" + std::to_string(fd), samples, options);

  std::vector<int16_t> read(samples.Count());
  samples.CopyTo(read.data());
  size_t stopLine = 0;
  const std::vector<int16_t> expected = plain_layout_reading::Delimited(text, plain, &stopLine);
  if (progress.End == TSignalReadEnd::Unreadable) {
    // A layout that does not fit: the plain reading finds no samples either.
    if (!progress.LayoutMismatch || !expected.empty()) std::abort();
    return 0;
  }
  if (read != expected) std::abort();
  return 0;
}
