#include "signalfile/SignalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The most samples a buffer may hold: its size in bytes stays a valid
// object size.
constexpr size_t kMaxSamples = static_cast<size_t>(PTRDIFF_MAX) / sizeof(int16_t);

}  // namespace

void TSignalSamples::Grow() {
  if (capacity_ >= kMaxSamples) throw std::bad_alloc();
  const size_t room = kMaxSamples - capacity_;
  size_t step = std::min(std::max(capacity_ / 2, minimumStep_), room);
  for (;;) {
    // On failure realloc leaves the buffer as it was: nothing is lost.
    if (void* grown = std::realloc(data_, (capacity_ + step) * sizeof(int16_t))) {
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
  std::free(data_);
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
    void* exact = std::realloc(data_, count_ * sizeof(int16_t));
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

// The value of the 1 to 8 decimal digits that end at end, read with the
// eight bytes before end (the caller guarantees them and that the last count
// are digits), without a branch per digit: the digits' values kept in the
// top bytes (little-endian: the last digit is the highest byte), the bytes
// before them cleared, then combined 2, 4 and 8 at a time.
inline uint32_t DecimalValue(const char* end, size_t count) noexcept {
  static constexpr uint64_t kDigits[9] = {0,
                                          0x0F00000000000000u,
                                          0x0F0F000000000000u,
                                          0x0F0F0F0000000000u,
                                          0x0F0F0F0F00000000u,
                                          0x0F0F0F0F0F000000u,
                                          0x0F0F0F0F0F0F0000u,
                                          0x0F0F0F0F0F0F0F00u,
                                          0x0F0F0F0F0F0F0F0Fu};
  uint64_t word;
  std::memcpy(&word, end - 8, sizeof word);
  uint64_t v = word & kDigits[count];
  v = (v * (10 * 256 + 1)) >> 8;
  v = ((v & 0x00FF00FF00FF00FFu) * (100 * 65536 + 1)) >> 16;
  return static_cast<uint32_t>(((v & 0x0000FFFF0000FFFFu) * ((10000ull << 32) + 1)) >> 32);
}

#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kHasShortLinePath = true;

// Bit masks of the 64 bytes at p: which are CR, LF, minus and digits.
struct TByteMasks {
  uint64_t cr = 0, lf = 0, minus = 0, digits = 0;

  explicit TByteMasks(const char* p) noexcept {
    for (int i = 0; i < 4; ++i) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      // Digits become -128 to -119, every other byte is above.
      const __m128i shifted = _mm_sub_epi8(bytes, _mm_set1_epi8('0' - 128));
      const int shift = 16 * i;
      cr |= Bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))) << shift;
      lf |= Bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))) << shift;
      minus |= Bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'))) << shift;
      digits |= Bits(_mm_cmplt_epi8(shifted, _mm_set1_epi8(-128 + 10))) << shift;
    }
  }
  static uint64_t Bits(__m128i bytes) noexcept { return static_cast<uint32_t>(_mm_movemask_epi8(bytes)); }
};
#else
constexpr bool kHasShortLinePath = false;
struct TByteMasks {
  uint64_t cr = 0, lf = 0, minus = 0, digits = 0;
  explicit TByteMasks(const char*) noexcept {}
};
#endif

// Converts the lines of a text handed over chunk by chunk into samples.
class TLineReader {
 public:
  TLineReader(TSignalSamples& samples, size_t maxSamples) : samples_(samples), maxSamples_(maxSamples) {}

  // Reads the complete lines of [p, last); with final set, last ends the
  // text, as a NUL byte does anywhere. Returns where the first line not read
  // begins (a line whose end is not yet in [p, last), a CR at last counting
  // as unfinished since an LF may follow), or null once reading has ended:
  // the end of the text, an invalid line, the sample limit or memory
  // running out.
  const char* ReadLines(const char* p, const char* last, bool final) noexcept {
    try {
      for (;;) {
        p = ReadShortLines(p, last);
        if (!p) return nullptr;
        // One line the general way: up to its line end or the end of the text.
        const char* end = p;
        while (end != last && *end != '\r' && *end != '\n' && *end != '\0') ++end;
        if (end == last && !final) return p;                      // it goes on in the next chunk
        if (!final && *end == '\r' && end + 1 == last) return p;  // an LF may follow
        if (end == last || *end == '\0') {
          if (end != p) ReadLine(p, end);  // a last line without a line end
          return nullptr;
        }
        if (!ReadLine(p, end)) return nullptr;
        p = end + 1;
        if (*end == '\r' && p != last && *p == '\n') ++p;
      }
    } catch (const std::bad_alloc&) {
      return nullptr;  // what was collected stays
    }
  }

 private:
  // Converts one line and appends its sample; false when the line is
  // invalid or the limit is reached.
  bool ReadLine(const char* first, const char* last) {
    int32_t value;
    if (samples_.Count() >= maxSamples_ || !TryStrToInt(first, last, value)) return false;
    // The low 16 bits as a signed sample: plain truncation, no clamping.
    samples_.Add(static_cast<int16_t>(static_cast<uint16_t>(value)));
    return true;
  }

  // Reads lines by the fast path of short decimal lines (an optional minus
  // and up to eight bytes in all) while it applies; returns where it stopped
  // (p at a line start), or null when the sample limit is reached. The bytes
  // are classified 64 at a time and the lines among them checked all at
  // once, so each line is converted on its own rather than after the one
  // before it; 80 bytes ahead cover the 64 and every read past them, so the
  // end of the text is left to the general path.
  const char* ReadShortLines(const char* p, const char* last) {
    if (!kHasShortLinePath) return p;
    for (;;) {
      if (samples_.Count() >= maxSamples_) return nullptr;
      int16_t* places;
      const size_t room = std::min(samples_.Reserve(places), maxSamples_ - samples_.Count());
      size_t n = 0;
      bool fast = true;
      // At most 64 lines end in 64 bytes; with less room left, the general
      // path fills the buffer to its last place.
      while (fast && room - n >= 64 && last - p >= 80) {
        const TByteMasks bytes(p);
        const uint64_t lineEnds = bytes.cr | bytes.lf;
        const uint64_t lfAfter =
            (bytes.lf >> 1) | (uint64_t{p[64] == '\n'} << 63);  // bit i: byte i + 1 is LF
        // A line ends at its last line-end byte (an LF, or a CR that no LF
        // follows); its text stops at its first (the CR of a CR LF).
        uint64_t ends = bytes.lf | (bytes.cr & ~lfAfter);
        uint64_t textEnds = bytes.cr | (bytes.lf & ~(bytes.cr << 1));
        const uint64_t starts = (ends << 1) | 1;
        if (ends == 0) {  // a line of 64 bytes or more
          fast = false;
          break;
        }
        // The lines whose end is among the 64 bytes must hold nothing but
        // digits after an optional minus: no other byte, no empty line, no
        // minus alone.
        const uint64_t signs = bytes.minus & starts;
        const uint64_t bad =
            (~(bytes.digits | lineEnds | signs) | (starts & lineEnds) | (signs & (lineEnds >> 1))) &
            (~uint64_t{0} >> __builtin_clzll(ends));
        if (bad) {
          // Only the lines before the first bad byte, the rest the general way.
          ends &= (uint64_t{1} << __builtin_ctzll(bad)) - 1;
          fast = false;
        }
        unsigned start = 0;
        for (; ends != 0; ends &= ends - 1, textEnds &= textEnds - 1) {
          const auto end = static_cast<unsigned>(__builtin_ctzll(textEnds));
          const unsigned negative = (bytes.minus >> start) & 1;
          const unsigned count = end - start - negative;
          if (count > 8) {
            fast = false;
            break;
          }
          const uint32_t magnitude = DecimalValue(p + end, count);
          // The low 16 bits as a signed sample: plain truncation.
          places[n++] = static_cast<int16_t>((magnitude ^ (0 - negative)) + negative);
          start = static_cast<unsigned>(__builtin_ctzll(ends)) + 1;
        }
        p += start;  // the line after the last one read
      }
      samples_.Commit(n);
      if (!fast || n == 0 || last - p < 80) return p;
    }
  }

  TSignalSamples& samples_;
  size_t maxSamples_;
};

// A line longer than this, carried from one chunk to the next, is first
// shortened; one still longer cannot be a number.
constexpr size_t kCarryRoom = 64;

// Shortens the beginning of an unfinished line to the form that converts
// exactly as it would, whatever follows: leading blanks dropped, and a run
// of zeros after the sign or prefix cut to two (two, not one, so that "00"
// followed by "x1" stays invalid while "0" followed by "x1" is a prefix).
// Every valid line is short in that form. Returns the new length.
size_t ShortenLine(char* line, size_t length) noexcept {
  const char* p = line;
  const char* const last = line + length;
  while (p != last && *p == ' ') ++p;
  const char* zeros = p;
  if (zeros != last && (*zeros == '+' || *zeros == '-' || *zeros == '$' || *zeros == 'x' || *zeros == 'X')) {
    ++zeros;
  } else if (last - zeros >= 2 && zeros[0] == '0' && (zeros[1] == 'x' || zeros[1] == 'X')) {
    zeros += 2;
  }
  const char* digits = zeros;
  while (digits != last && *digits == '0') ++digits;
  char* out = std::copy(p, std::min(zeros + 2, digits), line);
  return static_cast<size_t>(std::copy(digits, last, out) - line);
}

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
// without end. The descriptor stays non-blocking: a file on disk reads the
// same either way, while a kernel file that only looks regular (such as
// /proc/kmsg, whose read waits for the next message) fails at once instead
// of holding the load. size is set to the file's size.
int OpenRegularFile(const String& fileName, std::uint64_t& size) noexcept {
  TFileDescriptor file(open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) return -1;
  struct stat status;
  if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  size = static_cast<std::uint64_t>(status.st_size);
  return file.Release();
}

// Reads up to size bytes, fewer only at the end of the file; -1 on an error,
// a read that would have to wait among them.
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
  // Each chunk is read behind the unfinished line of the one before it; a
  // chunk of at most half the address space keeps the buffer's size exact.
  const size_t chunkSize = std::clamp<size_t>(options.ChunkSize, 1, PTRDIFF_MAX / 2);
  // Eight bytes in front, which the fast path may read (and ignores).
  const std::unique_ptr<char[]> buffer(new (std::nothrow) char[8 + kCarryRoom + chunkSize]);
  if (!buffer) return;  // nothing of the file was read: no samples
  std::memset(buffer.get(), 0, 8);
  char* const text = buffer.get() + 8;

  TLineReader reader(samples, options.MaxSamples);
  std::uint64_t bytesRead = 0;
  size_t carried = 0;
  for (;;) {
    if (progress && progress->Cancel) {
      // The lines whose end was read count; an unfinished one is dropped.
      if (carried > 0 && text[carried - 1] == '\r') reader.ReadLines(text, text + carried, true);
      return;
    }
    const ssize_t read = ReadFull(file.Get(), text + carried, chunkSize);
    if (read < 0) {
      samples.Clear();  // a file that cannot be read yields no samples
      return;
    }
    bytesRead += static_cast<std::uint64_t>(read);
    const bool final = static_cast<size_t>(read) < chunkSize;
    const char* const last = text + carried + read;
    const char* const rest = reader.ReadLines(text, last, final);
    if (progress) progress->BytesRead = bytesRead;
    if (options.OnChunk) options.OnChunk(bytesRead);
    if (!rest || final) return;
    carried = static_cast<size_t>(last - rest);
    std::memmove(text, rest, carried);
    if (carried > kCarryRoom) {
      carried = ShortenLine(text, carried);
      if (carried > kCarryRoom) return;  // too long to be a number
    }
  }
}
