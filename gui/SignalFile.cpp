#include "gui/SignalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void* DefaultReallocate(void* block, size_t bytes) { return std::realloc(block, bytes); }
void DefaultRelease(void* block) { std::free(block); }

// The most samples a buffer may hold: its size in bytes stays a valid
// object size.
constexpr size_t kMaxSamples = static_cast<size_t>(PTRDIFF_MAX) / sizeof(int16_t);

}  // namespace

TSignalSamples::TReallocFunction TSignalSamples::reallocate_ = DefaultReallocate;
TSignalSamples::TFreeFunction TSignalSamples::release_ = DefaultRelease;

void TSignalSamples::SetMemoryFunctions(TReallocFunction reallocate, TFreeFunction release) noexcept {
  reallocate_ = reallocate ? reallocate : DefaultReallocate;
  release_ = release ? release : DefaultRelease;
}

void TSignalSamples::ResetMemoryFunctions() noexcept { SetMemoryFunctions(nullptr, nullptr); }

void TSampleArrayDeleter::operator()(int16_t* samples) const noexcept {
  if (samples) TSignalSamples::release_(samples);
}

void TSignalSamples::Grow() {
  if (capacity_ >= kMaxSamples) throw std::bad_alloc();
  const size_t room = kMaxSamples - capacity_;
  size_t step = std::min(std::max(capacity_ / 2, minimumStep_), room);
  for (;;) {
    // On failure realloc leaves the buffer as it was: nothing is lost.
    if (void* grown = reallocate_(data_, (capacity_ + step) * sizeof(int16_t))) {
      data_ = static_cast<int16_t*>(grown);
      capacity_ += step;
      return;
    }
    if (step <= minimumStep_) throw std::bad_alloc();
    step = std::max(step / 2, minimumStep_);
  }
}

void TSignalSamples::CopyTo(int16_t* out) const noexcept {
  if (count_ > 0) std::memcpy(out, data_, count_ * sizeof(int16_t));
}

void TSignalSamples::Clear() noexcept {
  if (data_) release_(data_);
  data_ = nullptr;
  capacity_ = 0;
  count_ = 0;
}

TSampleArray TSignalSamples::TakeExact() {
  if (count_ == 0) {
    Clear();
    return TSampleArray();
  }
  if (count_ < capacity_) {
    // Shrinking a large buffer returns its tail pages; it may still fail.
    void* exact = reallocate_(data_, count_ * sizeof(int16_t));
    if (!exact) throw std::bad_alloc();
    data_ = static_cast<int16_t*>(exact);
    capacity_ = count_;
  }
  TSampleArray samples(data_);
  data_ = nullptr;
  capacity_ = 0;
  count_ = 0;
  return samples;
}

namespace {

// The common line of a signal file: an optional minus and one to seven
// decimal digits, the length bytes at line. Reads eight bytes from line at
// once (the caller guarantees them), finds non-digits by a bit mask and
// converts the digits by multiplications, without a branch per digit. Any
// other line is left to TryStrToInt, which reads every line this accepts to
// the same value.
inline bool TryReadShortDecimal(const char* line, size_t length, int32_t& value) noexcept {
  const bool negative = *line == '-';
  const size_t count = length - negative;
  if (length == 0 || count == 0 || count > 7) return false;
  uint64_t word;
  std::memcpy(&word, line + negative, sizeof word);
  const uint64_t values = word ^ 0x3030303030303030u;  // digit bytes become 0 to 9
  // A byte's top bit is set where its value is 10 or more (a non-digit); a
  // carry out of such a byte only reaches the bytes after it.
  const uint64_t nonDigits = ((values + 0x7676767676767676u) | values) & 0x8080808080808080u;
  if (nonDigits & ((uint64_t{1} << (8 * count)) - 1)) return false;
  // The digits moved to the top bytes (little-endian: the first digit is the
  // lowest byte), zeros below them, then combined 2, 4 and 8 at a time.
  uint64_t v = values << (8 * (8 - count));
  v = v * 10 + (v >> 8);
  v = ((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32)) +
       ((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32))) >>
      32;
  const int32_t magnitude = static_cast<int32_t>(v);
  value = negative ? -magnitude : magnitude;
  return true;
}

#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kHasShortLinePath = true;

// Bit i is set where byte i of the 64 bytes at p equals c.
inline uint64_t ByteMask(const char* p, char c) noexcept {
  const __m128i pattern = _mm_set1_epi8(c);
  uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const auto bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern)));
    mask |= uint64_t{bits} << (16 * i);
  }
  return mask;
}
#else
constexpr bool kHasShortLinePath = false;
inline uint64_t ByteMask(const char*, char) noexcept { return 0; }
#endif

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
  if (c == '0' &&
      (Is("00") || Is("+00") || Is("-00") || Is("$0") || Is("x0") || Is("X0") || Is("0x0") || Is("0X0"))) {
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
    p = ReadShortLines(p, last);
    if (ended_ || p == last) return;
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

const char* TSignalTextReader::ReadShortLines(const char* p, const char* last) {
  if (!kHasShortLinePath) return p;
  // Line ends are found 64 bytes at a time, so each line is converted on its
  // own rather than after the one before it. p is always at a line start;
  // 80 bytes ahead cover the 64 and every read past them, so a CR LF is
  // never split here: the end of the piece is left to the general path.
  while (last - p >= 80) {
    int16_t* places;
    const size_t allowed = maxSamples_ > samples_.Count() ? maxSamples_ - samples_.Count() : 0;
    const size_t room = std::min(samples_.Reserve(places), allowed);
    if (room == 0) break;  // the sample limit: the general path ends reading
    size_t n = 0;
    bool fast = true;
    while (fast && n < room && last - p >= 80) {
      const uint64_t cr = ByteMask(p, '\r');
      // An LF right after a CR belongs to the CR's line end.
      uint64_t ends = cr | (ByteMask(p, '\n') & ~(cr << 1));
      fast = ends != 0;  // no line end: a line of 64 bytes or more
      size_t start = 0;
      for (; ends != 0 && n < room; ends &= ends - 1) {
        const auto end = static_cast<size_t>(__builtin_ctzll(ends));
        int32_t value;
        if (!TryReadShortDecimal(p + start, end - start, value)) {
          fast = false;
          break;
        }
        places[n++] = static_cast<int16_t>(static_cast<uint16_t>(value));
        start = end + 1 + (p[end] == '\r' && p[end + 1] == '\n');
      }
      p += start;
    }
    samples_.Commit(n);
    if (!fast) break;
  }
  return p;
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

// Closes a file descriptor when it goes.
class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd) noexcept : fd_(fd) {}
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  ~TFileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int Get() const noexcept { return fd_; }
  // Hands the descriptor over: it is no longer closed here.
  int Release() noexcept { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Opens fileName for reading if it names a regular file; -1 otherwise. The
// open itself never waits (a FIFO without a writer, a device), and nothing
// but a regular file is ever read, so a load neither blocks nor runs on
// without end. size is set to the file's size.
int OpenRegularFile(const String& fileName, std::uint64_t& size) noexcept {
  TFileDescriptor file(open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) return -1;
  struct stat status;
  if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  const int flags = fcntl(file.Get(), F_GETFL);
  if (flags < 0 || fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return -1;
  size = static_cast<std::uint64_t>(status.st_size);
  return file.Release();
}

// Reads up to size bytes, fewer only at the end of the file; -1 on an error.
ssize_t ReadFull(int fd, char* buffer, size_t size) noexcept {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, buffer + done, size - done);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

void ReadSignalFile(const String& fileName, TSignalSamples& samples,
                    const TSignalFileOptions& options) noexcept {
  samples.Clear();
  std::uint64_t fileSize = 0;
  const TFileDescriptor file(OpenRegularFile(fileName, fileSize));
  if (file.Get() < 0) return;
  TSignalFileProgress* const progress = options.Progress;
  if (progress) progress->FileSize = fileSize;
  const size_t chunkSize = std::max<size_t>(options.ChunkSize, 1);
  const std::unique_ptr<char[]> chunk(new (std::nothrow) char[chunkSize]);
  if (!chunk) return;  // nothing of the file was read: no samples

  TSignalTextReader reader(samples, options.MaxSamples);
  std::uint64_t bytesRead = 0;
  for (;;) {
    // Cancelled: a line begun in the last chunk is dropped, as if invalid.
    if (progress && progress->Cancel) return;
    const ssize_t read = ReadFull(file.Get(), chunk.get(), chunkSize);
    if (read < 0) {
      samples.Clear();  // a file that cannot be read yields no samples
      return;
    }
    bytesRead += static_cast<std::uint64_t>(read);
    const bool more = reader.Feed(chunk.get(), chunk.get() + read);
    if (progress) progress->BytesRead = bytesRead;
    if (options.OnChunk) options.OnChunk(bytesRead);
    if (!more) return;
    if (static_cast<size_t>(read) < chunkSize) {
      reader.Finish();
      return;
    }
  }
}
