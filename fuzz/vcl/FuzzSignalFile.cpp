// The streamed signal file reading on arbitrary bytes, checked against the
// plain reading: the whole text into a TStringList, then StrToInt line by
// line with the low 16 bits kept, until the first failure.
//
// Input: one byte choosing the piece size and one the block size of the
// sample store, then the text.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gui/SignalFile.h"
#include "vcl/StringList.h"

namespace {

std::vector<int16_t> PlainReading(const char* first, const char* last) {
  std::vector<int16_t> samples;
  try {
    TStringList lines;
    lines.SetText(first, last);
    for (int i = 0;; ++i) samples.push_back(static_cast<int16_t>(StrToInt(lines[i])));
  } catch (...) {
  }
  return samples;
}

// Small pieces put piece ends everywhere; the sizes around 80 bytes meet the
// edge of the 64-byte line-end search.
const size_t kPieceSizes[] = {1, 2, 3, 5, 8, 13, 64, 79, 80, 81, 100, 128, 200, 4096};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t pieceSize = kPieceSizes[data[0] % (sizeof kPieceSizes / sizeof *kPieceSizes)];
  const size_t blockSize = 1 + data[1] % 64;
  const char* first = reinterpret_cast<const char*>(data + 2);
  const char* last = reinterpret_cast<const char*>(data + size);

  TSignalSamples samples(blockSize);
  TSignalTextReader reader(samples);
  for (const char* p = first; p != last;) {
    const size_t n = std::min(pieceSize, static_cast<size_t>(last - p));
    if (!reader.Feed(p, p + n)) break;
    p += n;
  }
  reader.Finish();

  std::vector<int16_t> streamed(samples.Count());
  samples.CopyTo(streamed.data());
  if (streamed != PlainReading(first, last)) std::abort();
  return 0;
}
