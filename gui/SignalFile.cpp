#include "gui/SignalFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

void TSignalSamples::AddBlock() {
  std::unique_ptr<int16_t[]> block(new int16_t[blockSize_]);
  next_ = block.get();
  blocks_.push_back(std::move(block));  // on failure the block is released, nothing changes
  free_ = blockSize_;
}

void TSignalSamples::CopyTo(int16_t* out) const noexcept {
  size_t left = count_;
  for (const auto& block : blocks_) {
    const size_t n = std::min(left, blockSize_);
    std::memcpy(out, block.get(), n * sizeof(int16_t));
    out += n;
    left -= n;
  }
}

void TSignalSamples::Clear() noexcept {
  blocks_.clear();
  next_ = nullptr;
  free_ = 0;
  count_ = 0;
}

namespace {

// The common line of a signal file, an optional minus and one to seven
// decimal digits before a CR or LF, read without a branch per digit: eight
// bytes at once, the first non-digit found by a bit mask, the digits
// converted by multiplications. Needs nine bytes of the piece from p. On a
// match, p is moved to the line end; any other line is left to
// TryStrToInt, which reads every line this accepts to the same value.
inline bool TryReadShortDecimal(const char*& p, int32_t& value) noexcept {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const bool negative = *p == '-';
  const char* digits = p + negative;
  uint64_t word;
  std::memcpy(&word, digits, sizeof word);
  const uint64_t values = word ^ 0x3030303030303030u;  // digit bytes become 0 to 9
  // A byte's top bit is set where its value is 10 or more (a non-digit);
  // a carry out of such a byte only reaches bytes after it.
  const uint64_t nonDigits = ((values + 0x7676767676767676u) | values) & 0x8080808080808080u;
  if (nonDigits == 0) return false;
  const int count = __builtin_ctzll(nonDigits) / 8;
  const char end = digits[count];
  if (count == 0 || (end != '\n' && end != '\r')) return false;
  // The digits moved to the top bytes, leading zeros below them, then
  // combined pairwise: 2, 4 and 8 digits at a time.
  uint64_t v = values << (8 * (8 - count));
  v = v * 10 + (v >> 8);
  v = ((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32)) +
       ((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32))) >> 32;
  const int32_t magnitude = static_cast<int32_t>(v);
  value = negative ? -magnitude : magnitude;
  p = digits + count;
  return true;
#else
  (void)p;
  (void)value;
  return false;
#endif
}

}  // namespace

bool TSignalTextReader::TLineStart::Is(const char* text) const noexcept {
  return std::strlen(text) == size_ && std::memcmp(text, text_, size_) == 0;
}

bool TSignalTextReader::TLineStart::Append(char c) noexcept {
  // Blanks before the number are skipped anyway.
  if (size_ == 0 && c == ' ') return true;
  // A further leading zero changes neither the value nor the validity. Two
  // zeros are kept unsigned, so that "00" followed by "x1" stays invalid
  // while "0" followed by "x1" is a prefix.
  if (c == '0' && (Is("00") || Is("+00") || Is("-00") || Is("$0") || Is("x0") || Is("X0") ||
                   Is("0x0") || Is("0X0"))) {
    return true;
  }
  if (size_ == sizeof text_) return false;
  text_[size_++] = c;
  return true;
}

bool TSignalTextReader::Feed(const char* first, const char* last) noexcept {
  if (ended_) return false;
  const char* nul = static_cast<const char*>(std::memchr(first, 0, static_cast<size_t>(last - first)));
  try {
    ReadLines(first, nul ? nul : last);
  } catch (const std::bad_alloc&) {
    ended_ = true;  // what was collected stays
  }
  if (nul) Finish();
  return !ended_;
}

void TSignalTextReader::Finish() noexcept {
  if (!ended_ && inLine_) {
    try {
      ReadLine(lineStart_.First(), lineStart_.Last());
    } catch (const std::bad_alloc&) {
    }
  }
  ended_ = true;
}

void TSignalTextReader::ReadLines(const char* p, const char* last) {
  if (ended_) return;
  if (skipLineFeed_ && p != last) {
    skipLineFeed_ = false;
    if (*p == '\n') ++p;
  }
  if (inLine_) {
    for (; p != last && *p != '\r' && *p != '\n'; ++p) {
      if (!lineStart_.Append(*p)) {
        ended_ = true;  // too long to be a number
        return;
      }
    }
    if (p == last) return;
    inLine_ = false;
    if (!ReadLine(lineStart_.First(), lineStart_.Last())) return;
    lineStart_.Clear();
    p = SkipLineEnd(p, last);
  }
  while (p != last) {
    int32_t value;
    if (last - p >= 9 && TryReadShortDecimal(p, value)) {
      if (samples_.Count() >= maxSamples_) {
        ended_ = true;
        return;
      }
      samples_.Add(static_cast<int16_t>(static_cast<uint16_t>(value)));
      p = SkipLineEnd(p, last);
      continue;
    }
    const char* start = p;
    while (p != last && *p != '\r' && *p != '\n') ++p;
    if (p == last) {
      // The line goes on in the next piece.
      inLine_ = true;
      for (; start != last; ++start) {
        if (!lineStart_.Append(*start)) {
          ended_ = true;
          return;
        }
      }
      return;
    }
    if (!ReadLine(start, p)) return;
    p = SkipLineEnd(p, last);
  }
}

bool TSignalTextReader::ReadLine(const char* first, const char* last) {
  int32_t value;
  if (samples_.Count() >= maxSamples_ || !TryStrToInt(first, last, value)) {
    ended_ = true;
    return false;
  }
  // The low 16 bits as a signed sample: plain truncation, no clamping.
  samples_.Add(static_cast<int16_t>(static_cast<uint16_t>(value)));
  return true;
}

const char* TSignalTextReader::SkipLineEnd(const char* p, const char* last) noexcept {
  if (*p == '\r' && ++p == last) {
    skipLineFeed_ = true;
    return p;
  }
  if (*p == '\n') ++p;
  return p;
}

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void ReadSignalFile(const String& fileName, TSignalSamples& samples,
                    const TSignalFileOptions& options) noexcept {
  samples.Clear();
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
  if (!file) return;
  const size_t chunkSize = std::max<size_t>(options.ChunkSize, 1);
  const std::unique_ptr<char[]> chunk(new (std::nothrow) char[chunkSize]);
  if (!chunk) return;  // nothing of the file was read: no samples

  TSignalTextReader reader(samples, options.MaxSamples);
  for (;;) {
    const size_t read = std::fread(chunk.get(), 1, chunkSize, file.get());
    if (!reader.Feed(chunk.get(), chunk.get() + read)) return;
    if (read < chunkSize) {
      if (std::ferror(file.get())) {
        samples.Clear();  // a file that cannot be read yields no samples
        return;
      }
      reader.Finish();
      return;
    }
  }
}
