// The text reading of a signal file: one integer per line, on one thread or
// on several.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "signalfile/SignalFileSeams_p.h"
#include "signalfile/SignalFile_p.h"
#include "signalfile/Threads_p.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace SignalFile {
namespace {

// The value of the 1 to 8 decimal digits that end at end, read with the
// eight bytes before end (the caller guarantees them and that the last count
// are digits), without a branch per digit: the digits' values kept in the
// top bytes (little-endian: the last digit is the highest byte), the bytes
// before them cleared, then combined 2, 4 and 8 at a time.
inline uint32_t DecimalValue(const char* end, size_t count) noexcept {
  static constexpr uint64_t DigitMasks[9] = {0,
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
  uint64_t v = word & DigitMasks[count];
  v = (v * (10 * 256 + 1)) >> 8;
  v = ((v & 0x00FF00FF00FF00FFu) * (100 * 65536 + 1)) >> 16;
  return static_cast<uint32_t>(((v & 0x0000FFFF0000FFFFu) * ((10000ull << 32) + 1)) >> 32);
}

#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool HasBlockPath = true;

uint64_t Bits(__m128i bytes) noexcept { return static_cast<uint32_t>(_mm_movemask_epi8(bytes)); }

// Bit masks of the 64 bytes at p: which are CR, LF, minus and digits.
struct TByteMasks {
  uint64_t CR = 0, LF = 0, Minus = 0, Digits = 0;

  explicit TByteMasks(const char* p) noexcept {
    for (int i = 0; i < 4; ++i) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      // Digits become -128 to -119, every other byte is above.
      const __m128i shifted = _mm_sub_epi8(bytes, _mm_set1_epi8('0' - 128));
      const int shift = 16 * i;
      CR |= Bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))) << shift;
      LF |= Bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))) << shift;
      Minus |= Bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'))) << shift;
      Digits |= Bits(_mm_cmplt_epi8(shifted, _mm_set1_epi8(-128 + 10))) << shift;
    }
  }
};

#else
constexpr bool HasBlockPath = false;
struct TByteMasks {
  uint64_t CR = 0, LF = 0, Minus = 0, Digits = 0;
  explicit TByteMasks(const char*) noexcept {}
};
#endif

// Before the text of a chunk buffer: eight bytes, which the fast path may
// read (and ignores), and room for the carried line.
constexpr size_t BufferFront = 8;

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

// The plain reading's lines: an integer by the syntax of TryStrToInt, its
// low 16 bits as the sample (plain truncation, no clamping).
struct TIntegerLines {
  static constexpr bool ShortLines = true;  // the fast path of short decimal lines applies
  // A line longer than this, carried from one chunk to the next, is first
  // shortened; one still longer cannot be a number.
  static constexpr size_t CarryRoom = 64;
  bool operator()(const char* first, const char* last, int16_t& sample) const noexcept {
    int32_t value;
    if (!TryStrToInt(first, last, value)) return false;
    sample = static_cast<int16_t>(static_cast<uint16_t>(value));
    return true;
  }
  size_t Shorten(char* line, size_t length) const noexcept { return ShortenLine(line, length); }
};

// Delimited text's lines: the number in one cell (SignalLayout.h).
struct TCellLines {
  static constexpr bool ShortLines = false;
  // Lines of a table may be long; one longer than this ends the reading.
  static constexpr size_t CarryRoom = 1 << 20;
  char Separator = TSignalLayout::Blanks;
  size_t Column = 0;  // from 0
  char DecimalMark = '.';
  double Scale = 1.0;
  bool operator()(const char* first, const char* last, int16_t& sample) const noexcept {
    const char *cellFirst, *cellLast;
    double value;
    if (!FindCell(first, last, Separator, Column, cellFirst, cellLast) ||
        !CellNumber(cellFirst, cellLast, DecimalMark, value))
      return false;
    sample = ScaledSample(value, Scale);
    return true;
  }
  size_t Shorten(char*, size_t length) const noexcept { return length; }
};

// A fixed run of places that one range of the file fills: the part of
// TSignalSamples that the line reader uses, never grown.
class TSampleSpan {
 public:
  TSampleSpan(int16_t* places, size_t capacity) noexcept : FPlaces(places), FCapacity(capacity) {}
  size_t Count() const noexcept { return FCount; }
  void Add(int16_t sample) noexcept { FPlaces[FCount++] = sample; }
  size_t Reserve(int16_t*& places) noexcept {
    places = FPlaces + FCount;
    return FCapacity - FCount;
  }
  void Commit(size_t n) noexcept { FCount += n; }

 private:
  int16_t* FPlaces;
  size_t FCapacity;
  size_t FCount = 0;
};

// Converts the lines of a text handed over chunk by chunk into samples,
// appended to a TSignalSamples or written into a TSampleSpan (TSink).
template <class TSink, class TConvert>
class TLineReader {
 public:
  TLineReader(TSink& samples, size_t maxSamples, const TConvert& convert = TConvert()) noexcept
      : FSamples(samples), FMaxSamples(maxSamples), FConvert(convert) {}

  // Reads the complete lines of [p, last); with final set, last ends the
  // text, as a NUL byte does anywhere. Returns where the first line not read
  // begins (a line whose end is not yet in [p, last), a CR at last counting
  // as unfinished since an LF may follow), or null once reading has ended:
  // the end of the text, an invalid line, the sample limit or memory
  // running out. Stop() then tells where the samples kept end.
  const char* ReadLines(const char* p, const char* last, bool final) noexcept {
    try {
      for (;;) {
        // At the sample limit the general way tells whether a sample follows.
        ReadShortLines(p, last);
        // One line the general way: up to its line end or the end of the text.
        const char* end = p;
        while (end != last && *end != '\r' && *end != '\n' && *end != '\0') ++end;
        if (end == last && !final) return p;                      // it goes on in the next chunk
        if (!final && *end == '\r' && end + 1 == last) return p;  // an LF may follow
        if (end == last || *end == '\0') {
          // A last line without a line end.
          return Stopped(end != p && ReadLine(p, end) ? end : p);
        }
        if (!ReadLine(p, end)) return Stopped(p);
        p = end + 1;
        if (*end == '\r' && p != last && *p == '\n') ++p;
      }
    } catch (const std::bad_alloc&) {
      FMemoryRanOut = true;  // what was collected stays
      return Stopped(p);
    }
  }
  // Once ReadLines has returned null: where the text after the last sample
  // kept begins (at the start of the line not taken, or after the last line
  // of the text), and whether memory running out ended the reading.
  const char* Stop() const noexcept { return FStop; }
  bool MemoryRanOut() const noexcept { return FMemoryRanOut; }
  // Whether a line that is not a sample ended the reading, and that line
  // (its first bytes); whether a line that is a sample followed the limit.
  bool StoppedAtLine() const noexcept { return FStopLength != NoStopLine; }
  const char* StopLine() const noexcept { return FStopText; }
  size_t StopLineLength() const noexcept { return FStopLength; }
  bool SampleAfterLimit() const noexcept { return FSampleAfterLimit; }
  // A carried line too long for the converter ends the reading there.
  void StopAtLongLine(const char* first, const char* last) noexcept { NoteStop(first, last); }
  size_t Shorten(char* line, size_t length) const noexcept { return FConvert.Shorten(line, length); }

 private:
  // Converts one line and appends its sample; false when the line is
  // invalid or the limit is reached.
  bool ReadLine(const char* first, const char* last) {
    int16_t sample;
    if (FSamples.Count() >= FMaxSamples) {
      FSampleAfterLimit = FConvert(first, last, sample);
      return false;
    }
    if (!FConvert(first, last, sample)) {
      NoteStop(first, last);
      return false;
    }
    FSamples.Add(sample);
    return true;
  }

  void NoteStop(const char* first, const char* last) noexcept {
    FStopLength = std::min(static_cast<size_t>(last - first), sizeof FStopText);
    std::memcpy(FStopText, first, FStopLength);
  }

  const char* Stopped(const char* at) noexcept {
    FStop = at;
    return nullptr;
  }

  // Reads lines by the fast path of short decimal lines (an optional minus
  // and up to eight bytes in all) while it applies, moving p on to the line
  // after the last one read; false when the sample limit is reached. The bytes
  // are classified 64 at a time and the lines among them checked all at
  // once, so each line is converted on its own rather than after the one
  // before it; 80 bytes ahead cover the 64 and every read past them, so the
  // end of the text is left to the general path.
  bool ReadShortLines(const char*& p, const char* last) {
    if (!HasBlockPath || !TConvert::ShortLines) return true;
    for (;;) {
      if (FSamples.Count() >= FMaxSamples) return false;
      int16_t* places;
      const size_t room = std::min(FSamples.Reserve(places), FMaxSamples - FSamples.Count());
      size_t n = 0;
      bool fast = true;
      // At most 64 lines end in 64 bytes; with less room left, the general
      // path fills the buffer to its last place.
      while (fast && room - n >= 64 && last - p >= 80) {
        const TByteMasks bytes(p);
        const uint64_t lineEnds = bytes.CR | bytes.LF;
        const uint64_t lfAfter =
            (bytes.LF >> 1) | (uint64_t{p[64] == '\n'} << 63);  // bit i: byte i + 1 is LF
        // A line ends at its last line-end byte (an LF, or a CR that no LF
        // follows); its text stops at its first (the CR of a CR LF).
        uint64_t ends = bytes.LF | (bytes.CR & ~lfAfter);
        uint64_t textEnds = bytes.CR | (bytes.LF & ~(bytes.CR << 1));
        const uint64_t starts = (ends << 1) | 1;
        if (ends == 0) {  // a line of 64 bytes or more
          fast = false;
          break;
        }
        // The lines whose end is among the 64 bytes must hold nothing but
        // digits after an optional minus: no other byte, no empty line, no
        // minus alone.
        const uint64_t signs = bytes.Minus & starts;
        const uint64_t bad =
            (~(bytes.Digits | lineEnds | signs) | (starts & lineEnds) | (signs & (lineEnds >> 1))) &
            (~uint64_t{0} >> __builtin_clzll(ends));
        if (bad) {
          // Only the lines before the first bad byte, the rest the general way.
          ends &= (uint64_t{1} << __builtin_ctzll(bad)) - 1;
          fast = false;
        }
        unsigned start = 0;
        for (; ends != 0; ends &= ends - 1, textEnds &= textEnds - 1) {
          const auto end = static_cast<unsigned>(__builtin_ctzll(textEnds));
          const unsigned negative = (bytes.Minus >> start) & 1;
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
      FSamples.Commit(n);
      if (!fast || n == 0 || last - p < 80) return true;
    }
  }

  static constexpr size_t NoStopLine = ~size_t{0};

  TSink& FSamples;
  size_t FMaxSamples;
  TConvert FConvert;
  const char* FStop = nullptr;
  bool FMemoryRanOut = false;
  bool FSampleAfterLimit = false;
  char FStopText[4 * 40];  // enough for 40 characters of UTF-8
  size_t FStopLength = NoStopLine;
};

enum class TReadEnd {
  Ended,      // the text, a line, the sample limit or memory ended the reading
  Stopped,    // cancelled, or told to stop after a chunk
  ReadFailed  // the file could not be read
};

// How a reading in chunks ended.
struct TChunkedReading {
  TReadEnd End = TReadEnd::Ended;
  bool FileEnded = false;     // a chunk shorter than asked for was read: the end of the file
  bool MemoryRanOut = false;  // memory for the samples or the text ended the reading
  std::uint64_t Kept = 0;     // the file offset where the text after the samples kept begins
};

// How the end of a text shows in its reads.
enum class TTextEnd {
  ShortRead,  // the first read that gives fewer bytes than asked (a file)
  EmptyRead   // the first read that gives none (a stream, whose reads give what has come)
};

// Reads a text chunk after chunk and converts its lines with reader.
// readChunk(to, size) reads the next up to size bytes (-1 on an error),
// the end of the text showing as textEnd says; afterChunk(bytes) follows every chunk
// and returns false to stop. text has BufferFront bytes before it and room
// for CarryRoom + chunkSize bytes; its first byte is at offset first of the
// file.
template <class TSink, class TConvert, class TReadChunk, class TAfterChunk>
TChunkedReading ReadLinesInChunks(TLineReader<TSink, TConvert>& reader, char* text, size_t chunkSize,
                                  std::uint64_t first, TTextEnd textEnd, TReadChunk&& readChunk,
                                  TAfterChunk&& afterChunk, const TSignalFileProgress* progress) noexcept {
  TChunkedReading reading;
  size_t carried = 0;
  // text holds the file from offset first, except that the carried line
  // may have been shortened by shortened bytes after its start.
  std::uint64_t shortened = 0;
  auto offsetOf = [&](const char* at) {
    return first + static_cast<std::uint64_t>(at - text) + (at > text ? shortened : 0);
  };
  auto ended = [&](TReadEnd end, const char* rest) {
    reading.End = end;
    reading.MemoryRanOut = reader.MemoryRanOut();
    reading.Kept = offsetOf(rest ? rest : reader.Stop());
    return reading;
  };
  for (;;) {
    if (progress && progress->Cancel) {
      // The lines whose end was read count; an unfinished one is dropped.
      const char* rest = text;
      if (carried > 0 && text[carried - 1] == '\r') {
        // The LF of a CR LF belongs to the end of the line the CR ended: a
        // file is read one byte on to see it (a stream, which may make the
        // reading wait, is not).
        if (textEnd == TTextEnd::ShortRead && readChunk(text + carried, 1) == 1 && text[carried] == '\n')
          ++carried;
        rest = reader.ReadLines(text, text + carried, true);
      }
      return ended(TReadEnd::Stopped, rest);
    }
    const ssize_t read = readChunk(text + carried, chunkSize);
    if (read < 0) return ended(TReadEnd::ReadFailed, text);
    const bool final = textEnd == TTextEnd::ShortRead ? static_cast<size_t>(read) < chunkSize : read == 0;
    reading.FileEnded = final;
    const char* const last = text + carried + read;
    const char* const rest = reader.ReadLines(text, last, final);
    const bool goOn = afterChunk(static_cast<size_t>(read));
    if (!rest || final) return ended(TReadEnd::Ended, rest);
    if (!goOn) return ended(TReadEnd::Stopped, rest);
    first = offsetOf(rest);
    shortened = 0;
    carried = static_cast<size_t>(last - rest);
    std::memmove(text, rest, carried);
    if (carried > TConvert::CarryRoom) {
      const size_t length = reader.Shorten(text, carried);
      shortened = carried - length;
      carried = length;
      if (carried > TConvert::CarryRoom) {
        reader.StopAtLongLine(text, text + carried);
        return ended(TReadEnd::Ended, text);  // too long to be a number
      }
    }
  }
}

size_t ClampedChunkSize(const TSignalFileOptions& options) noexcept {
  // Each chunk is read behind the unfinished line of the one before it; a
  // chunk of at most half the address space keeps the buffer's size exact.
  return std::clamp<size_t>(options.ChunkSize, 1, PTRDIFF_MAX / 2);
}

// The end of a reading on one thread, as the progress reports it.
TSignalReadEnd EndOf(const TChunkedReading& reading, bool shrank) noexcept {
  switch (reading.End) {
    case TReadEnd::Stopped:
      return TSignalReadEnd::Cancelled;
    case TReadEnd::ReadFailed:
      return TSignalReadEnd::ReadFailed;
    case TReadEnd::Ended:
      break;
  }
  if (reading.MemoryRanOut) return TSignalReadEnd::MemoryRanOut;
  return shrank ? TSignalReadEnd::FileShrank : TSignalReadEnd::Whole;
}

// The text of fd on this thread, read by readChunk(to, size) as
// ReadLinesInChunks reads it, to its end.
// start is the offset of the text's first byte in the file.
template <class TConvert, class TReadChunk>
TChunkedReading ReadTextOnOneThread(TSignalSamples& samples, const TSignalFileOptions& options,
                                    TLineReader<TSignalSamples, TConvert>& reader, TTextEnd textEnd,
                                    std::uint64_t start, TReadChunk&& readChunk,
                                    bool resume = false) noexcept {
  if (!resume) samples.Clear();
  const size_t chunkSize = ClampedChunkSize(options);
  const std::unique_ptr<char[]> buffer(
      new (std::nothrow) char[BufferFront + TConvert::CarryRoom + chunkSize]);
  if (!buffer) {
    TChunkedReading none;  // nothing of the file was read: no samples
    none.MemoryRanOut = true;
    return none;
  }
  std::memset(buffer.get(), 0, BufferFront);
  std::uint64_t bytesRead = start;
  return ReadLinesInChunks(
      reader, buffer.get() + BufferFront, chunkSize, start, textEnd,
      [&](char* to, size_t size) {
        const ssize_t read = readChunk(to, size, bytesRead);
        if (read < 0) ReportReadError(options.Progress, errno);
        return read;
      },
      [&](size_t bytes) {
        bytesRead += bytes;
        ReportChunk(options.Progress, bytesRead);
        return true;
      },
      options.Progress);
}

// The whole file from byte start on this thread, to its end, whatever its
// size said; a file that ends before size bytes has shrunk while it was read.
// With resume, the samples before start were given already (a store of
// pieces) and stay.
template <class TConvert>
void ReadOnOneThread(int fd, std::uint64_t size, std::uint64_t start, const TConvert& convert,
                     TSignalSamples& samples, const TSignalFileOptions& options,
                     bool resume = false) noexcept {
  TLineReader<TSignalSamples, TConvert> reader(samples, options.MaxSamples, convert);
  std::uint64_t fileEnd = 0;
  const TChunkedReading reading = ReadTextOnOneThread(
      samples, options, reader, TTextEnd::ShortRead, start,
      [&](char* to, size_t want, std::uint64_t at) {
        const ssize_t read = ReadFullAt(fd, to, want, at);
        if (read >= 0) fileEnd = at + static_cast<std::uint64_t>(read);
        return read;
      },
      resume);
  const TSignalReadEnd end = EndOf(reading, reading.FileEnded && fileEnd < size);
  std::uint64_t kept = reading.Kept;
  if (end == TSignalReadEnd::ReadFailed) {
    samples.Clear();  // a file that cannot be read yields no samples
    kept = 0;
  }
  ReportEnd(options.Progress, end, kept);
}

// Reads what the stream fd has to give from where it stands, up to size
// bytes, waiting only while nothing has come: so each line is converted
// as soon as it has come, and a writer that stops writing after an invalid
// line keeps nothing waiting. 0 at its end, -1 on an error.
ssize_t ReadFromStream(int fd, char* buffer, size_t size) noexcept {
  for (;;) {
    const ssize_t n = read(fd, buffer, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A descriptor left non-blocking by whoever handed it over: wait.
      pollfd ready{fd, POLLIN, 0};
      if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    return -1;
  }
}

// ---- Several threads ----

// Whether a line begins at position p of a text: after an LF, or after a CR
// that no LF follows (before is the byte before p, after the byte at p).
bool IsLineStart(char before, bool atEnd, char after) noexcept {
  return before == '\n' || (before == '\r' && (atEnd || after != '\n'));
}

// The first line start at or after position from (0 < from <= size) of the
// file; size when none follows. -1 (as all ones) when the file cannot be read.
std::uint64_t LineStartFrom(int fd, std::uint64_t from, std::uint64_t size, char* buffer,
                            size_t bufferSize) noexcept {
  std::uint64_t position = from - 1;  // of buffer[0]
  char before = 0;                    // the byte before buffer[0], once there is one
  bool first = true;
  while (position < size) {
    const size_t want = static_cast<size_t>(std::min<std::uint64_t>(bufferSize, size - position));
    const ssize_t read = ReadFullAt(fd, buffer, want, position);
    if (read != static_cast<ssize_t>(want)) return ~std::uint64_t{0};
    for (size_t i = 0; i < want; ++i) {
      if (!first && IsLineStart(before, false, buffer[i])) return position + i;
      first = false;
      before = buffer[i];
    }
    position += want;
  }
  return size;  // the last byte of the file: a line starts at its end only after a line end
}

// One range of the file and what its reading found.
struct TRange {
  std::uint64_t First = 0, Last = 0;  // bytes [First, Last), First at a line start
  std::uint64_t Lines = 0;            // counted: lines that end in the range, or the text's last
  bool TextEnds = false;              // a NUL in the range ends the text
  bool Failed = false;                // a read failed
  size_t Offset = 0;                  // where its samples go
  size_t Capacity = 0;                // places for them (its lines, up to the limit)
  size_t Converted = 0;               // samples converted
  std::uint64_t Kept = 0;             // where the text after its samples converted begins
};

// Counts the lines that end in bytes [p, p + n) into lines and returns the
// count of bytes before the first NUL (n when there is none). afterCR says
// whether the byte before p is a CR, atLineStart whether a line starts at
// p; both are updated for the byte after the bytes counted. A line ends at
// every CR and every LF, less the LFs of CR LF pairs.
size_t CountLines(const char* p, size_t n, bool& atLineStart, bool& afterCR, std::uint64_t& lines) noexcept {
  const void* nul = std::memchr(p, '\0', n);
  const size_t text = nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : n;
  if (text == 0) return 0;
  std::int64_t count = afterCR && p[0] == '\n' ? -1 : 0;  // the LF of a pair begun before p
  size_t i = 0;
#if defined(__SSE2__)
  // 16 bytes at a time, each 1 for a line-end byte and -1 more for a CR
  // that an LF follows, summed in bytes for at most 255 steps.
  while (i + 16 < text) {
    __m128i sums = _mm_setzero_si128();
    for (int step = 0; step < 255 && i + 16 < text; ++step, i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
      const __m128i cr = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'));
      const __m128i lf = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'));
      const __m128i pair = _mm_and_si128(cr, _mm_cmpeq_epi8(next, _mm_set1_epi8('\n')));
      sums = _mm_add_epi8(_mm_sub_epi8(sums, _mm_or_si128(cr, lf)), pair);
    }
    const __m128i total = _mm_sad_epu8(sums, _mm_setzero_si128());
    count += _mm_cvtsi128_si32(total) + _mm_cvtsi128_si32(_mm_srli_si128(total, 8));
  }
#endif
  for (; i < text; ++i) {
    if (p[i] == '\n') ++count;
    if (p[i] == '\r') count += i + 1 < text && p[i + 1] == '\n' ? 0 : 1;
  }
  lines += static_cast<std::uint64_t>(count);
  const char last = p[text - 1];
  atLineStart = last == '\r' || last == '\n';
  afterCR = last == '\r';
  return text;
}

// Reports a chunk read by one of several threads, which have read processed
// bytes in all in both passes: half of that, never less than reported before.
void ReportProgress(TSignalFileProgress* progress, std::uint64_t processed) noexcept {
  ReportSharedChunk(progress, processed / 2);
}

// Counts the lines of range, reading it into buffer in chunks.
template <class TConvert>
void CountRange(int fd, TRange& range, char* buffer, size_t chunkSize, const TSignalFileOptions& options,
                std::atomic<std::uint64_t>& processed) noexcept {
  bool atLineStart = true, afterCR = false;
  for (std::uint64_t position = range.First; position < range.Last;) {
    if (options.Progress && options.Progress->Cancel) return;
    const size_t want = static_cast<size_t>(std::min<std::uint64_t>(chunkSize, range.Last - position));
    if (ReadFullAt(fd, buffer, want, position) != static_cast<ssize_t>(want)) {
      range.Failed = true;
      return;
    }
    const size_t text = CountLines(buffer, want, atLineStart, afterCR, range.Lines);
    position += want;
    ReportProgress(options.Progress, processed += want);
    if (text < want) {
      range.TextEnds = true;
      break;
    }
  }
  if (!atLineStart) ++range.Lines;  // a line that the end of the text or a NUL ends
}

// Converts the lines of range into its places, reading it into buffer in
// chunks; stops early once firstShort names an earlier range.
template <class TConvert>
void ConvertRange(int fd, TRange& range, size_t index, int16_t* places, char* buffer, size_t chunkSize,
                  const TConvert& convert, const TSignalFileOptions& options,
                  std::atomic<std::uint64_t>& processed, std::atomic<size_t>& firstShort) noexcept {
  TSampleSpan span(places + range.Offset, range.Capacity);
  TLineReader<TSampleSpan, TConvert> reader(span, range.Capacity, convert);
  std::uint64_t position = range.First;
  const TChunkedReading reading = ReadLinesInChunks(
      reader, buffer, chunkSize, range.First, TTextEnd::ShortRead,
      [&](char* to, size_t size) -> ssize_t {
        const size_t want = static_cast<size_t>(std::min<std::uint64_t>(size, range.Last - position));
        const ssize_t read = ReadFullAt(fd, to, want, position);
        if (read != static_cast<ssize_t>(want)) return -1;  // the file shrank or failed
        position += want;
        return read;
      },
      [&](size_t bytes) {
        ReportProgress(options.Progress, processed += bytes);
        return firstShort.load(std::memory_order_relaxed) > index;
      },
      options.Progress);
  range.Failed = reading.End == TReadEnd::ReadFailed;
  range.Kept = reading.Kept;
  range.Converted = span.Count();
  if (range.Converted < range.Capacity) {
    LowerTo(firstShort, index);  // the samples end here (or earlier): later ranges need not go on
  }
}

// Reads the file on threads ranges and reports how the reading ended; false
// when that could not be done (no memory, a read that failed, a file that
// shrank), and samples are then empty.
template <class TConvert>
bool ReadOnThreads(int fd, std::uint64_t size, std::uint64_t start, const TConvert& convert, size_t threads,
                   TSignalSamples& samples, const TSignalFileOptions& options) noexcept {
  samples.Clear();
  const size_t chunkSize = ClampedChunkSize(options);
  const size_t stride = BufferFront + TConvert::CarryRoom + chunkSize;
  if (stride > PTRDIFF_MAX / threads) return false;
  const std::unique_ptr<char[]> buffers(new (std::nothrow) char[stride * threads]);
  if (!buffers) return false;
  auto textOf = [&](size_t i) {
    char* const buffer = buffers.get() + i * stride;
    std::memset(buffer, 0, BufferFront);
    return buffer + BufferFront;
  };

  // The ranges: equal parts, each moved on to the next line start.
  std::array<TRange, TSignalFileOptions::MaxThreads> ranges;
  std::uint64_t first = start;
  const std::uint64_t length = size - start;
  for (size_t i = 0; i < threads; ++i) {
    std::uint64_t last = size;
    if (i + 1 < threads) {
      const std::uint64_t part = start + length / threads * (i + 1) + length % threads * (i + 1) / threads;
      last = part <= first ? first : LineStartFrom(fd, part, size, buffers.get(), chunkSize);
      if (last > size) return false;
    }
    ranges[i].First = first;
    ranges[i].Last = last;
    first = last;
  }

  std::atomic<std::uint64_t> processed{0};
  auto count = [&](size_t i) {
    CountRange<TConvert>(fd, ranges[i], textOf(i), chunkSize, options, processed);
  };
  sigmetra::parallel::RunShares(threads, count);
  const bool cancelled = options.Progress && options.Progress->Cancel;
  if (cancelled) {
    ReportEnd(options.Progress, TSignalReadEnd::Cancelled, 0);  // nothing converted yet
    return true;
  }

  // Where each range's samples go, up to the limit and the end of the text.
  size_t total = 0;
  const size_t limit = std::min(options.MaxSamples, TSignalFileOptions::DefaultMaxSamples);
  for (size_t i = 0; i < threads; ++i) {
    if (ranges[i].Failed) return false;
    ranges[i].Offset = total;
    ranges[i].Capacity = static_cast<size_t>(std::min<std::uint64_t>(ranges[i].Lines, limit - total));
    total += ranges[i].Capacity;
    if (ranges[i].TextEnds) break;
  }
  if (total == 0) {
    ReportEnd(options.Progress, TSignalReadEnd::Whole, 0);
    return true;
  }
  if (!samples.ReserveExactly(total)) return false;
  AdviseLargePages(samples.Places(), total * sizeof(int16_t));

  std::atomic<size_t> firstShort{threads};
  auto convertRanges = [&](size_t i) {
    if (ranges[i].Capacity > 0)
      ConvertRange(fd, ranges[i], i, samples.Places(), textOf(i), chunkSize, convert, options, processed,
                   firstShort);
  };
  sigmetra::parallel::RunShares(threads, convertRanges);

  // The samples: every range up to the first that ended short, and what
  // that one converted.
  size_t kept = 0;
  std::uint64_t keptBytes = 0;
  for (size_t i = 0; i < threads && kept < total; ++i) {
    if (ranges[i].Failed) {
      samples.Clear();
      return false;
    }
    if (ranges[i].Capacity == 0) continue;
    kept = ranges[i].Offset + ranges[i].Converted;
    keptBytes = ranges[i].Kept;
    if (ranges[i].Converted < ranges[i].Capacity) break;
  }
  samples.Commit(kept);
  const bool stopped = kept < total && options.Progress && options.Progress->Cancel;
  ReportEnd(options.Progress, stopped ? TSignalReadEnd::Cancelled : TSignalReadEnd::Whole, keptBytes);
  return true;
}

// The bytes of text each thread converts in a window of a reading in
// pieces: the window's text shared among the threads, each range between
// the two bounds. Each thread keeps room for as many samples (a line has
// at least one byte), so the window's memory is bounded whatever the
// file's length and the number of cores; and the window is large enough
// that starting the threads for it costs little beside converting it.
constexpr size_t PieceWindowBytes = 64 << 20;
constexpr size_t MinPieceRangeBytes = 1 << 20;
constexpr size_t MaxPieceRangeBytes = 4 << 20;

// One thread's range of a window and what its conversion found.
struct TPieceRange {
  std::uint64_t First = 0, Last = 0;  // bytes [First, Last), First at a line start
  size_t Converted = 0;
  std::uint64_t Kept = 0;  // where the text after the samples converted begins
  bool Failed = false;     // a read failed or came short
  bool Stopped = false;    // Cancel was set
};

// The text of fd from byte start read into samples (a store of pieces) a
// window at a time: every window cut into one range per thread at line
// starts, the ranges converted at the same time, each into its own run,
// and the runs handed over in order, up to the first that ends short (an
// invalid line, a NUL, Cancel). True once the reading has ended and is
// reported; false when the rest, from rest on, must be read on one thread
// (no memory for the buffers, a read that failed, a file that shrank):
// the samples before rest have been handed over.
template <class TConvert>
bool ReadPiecesOnThreads(int fd, std::uint64_t size, std::uint64_t start, const TConvert& convert,
                         size_t threads, TSignalSamples& samples, const TSignalFileOptions& options,
                         std::uint64_t& rest) noexcept {
  rest = start;
  const size_t rangeBytes = Seams::SignalPieceRangeBytes() > 0
                                ? Seams::SignalPieceRangeBytes()
                                : std::clamp(PieceWindowBytes / std::max<size_t>(threads, 1),
                                             MinPieceRangeBytes, MaxPieceRangeBytes);
  const size_t chunkSize = std::min<size_t>(ClampedChunkSize(options), rangeBytes);
  const size_t stride = BufferFront + TConvert::CarryRoom + chunkSize;
  const size_t runStride = TSignalPiece::MaxHistory + rangeBytes;
  const std::unique_ptr<char[]> buffers(new (std::nothrow) char[stride * threads]);
  const std::unique_ptr<int16_t[]> runs(new (std::nothrow) int16_t[runStride * threads]);
  if (!buffers || !runs) return false;
  auto textOf = [&](size_t i) {
    char* const buffer = buffers.get() + i * stride;
    std::memset(buffer, 0, BufferFront);
    return buffer + BufferFront;
  };
  auto runOf = [&](size_t i) { return runs.get() + i * runStride + TSignalPiece::MaxHistory; };

  std::array<TPieceRange, TSignalFileOptions::MaxThreads> ranges;
  std::uint64_t position = start;
  while (position < size) {
    // The window's ranges, each of about rangeBytes, moved on to line starts.
    std::uint64_t first = position;
    size_t count = 0;
    for (; count < threads && first < size; ++count) {
      const std::uint64_t part = first + rangeBytes;
      const std::uint64_t last =
          part >= size ? size : LineStartFrom(fd, part, size, buffers.get(), chunkSize);
      if (last > size) return false;
      ranges[count] = TPieceRange();
      ranges[count].First = first;
      ranges[count].Last = last;
      first = last;
    }
    std::atomic<std::uint64_t> processed{0};
    auto convertRange = [&](size_t i) {
      TPieceRange& range = ranges[i];
      TSampleSpan span(runOf(i), rangeBytes);
      TLineReader<TSampleSpan, TConvert> reader(span, rangeBytes, convert);
      std::uint64_t at = range.First;
      const TChunkedReading reading = ReadLinesInChunks(
          reader, textOf(i), chunkSize, range.First, TTextEnd::ShortRead,
          [&](char* to, size_t want) -> ssize_t {
            const size_t asked = static_cast<size_t>(std::min<std::uint64_t>(want, range.Last - at));
            const ssize_t read = ReadFullAt(fd, to, asked, at);
            if (read != static_cast<ssize_t>(asked)) return -1;  // the file shrank or failed
            at += asked;
            return read;
          },
          [&](size_t bytes) {
            ReportSharedChunk(options.Progress, position + (processed += bytes));
            return true;
          },
          options.Progress);
      range.Failed = reading.End == TReadEnd::ReadFailed;
      range.Stopped = reading.End == TReadEnd::Stopped;
      range.Kept = reading.Kept;
      range.Converted = span.Count();
    };
    sigmetra::parallel::RunShares(count, convertRange);

    // The runs up to the first range that ended short.
    int16_t* given[TSignalFileOptions::MaxThreads];
    size_t counts[TSignalFileOptions::MaxThreads];
    size_t handed = 0;
    bool ended = false, full = false, failed = false, cancelled = false;
    for (size_t i = 0; i < count; ++i) {
      const TPieceRange& range = ranges[i];
      if (range.Failed) {
        failed = true;
        rest = range.First;
        break;
      }
      given[handed] = runOf(i);
      counts[handed++] = range.Converted;
      position = range.Kept;
      if (range.Stopped) {
        cancelled = true;
        break;
      }
      if (range.Kept < range.Last) {
        // Its room ran out before a long range's last line; else the text ends.
        full = range.Converted == rangeBytes;
        ended = !full;
        break;
      }
    }
    try {
      samples.HandOver(given, counts, handed);
    } catch (const std::bad_alloc&) {
      ReportEnd(options.Progress, TSignalReadEnd::MemoryRanOut, position);
      return true;
    }
    if (failed) return false;
    if (cancelled) {
      ReportEnd(options.Progress, TSignalReadEnd::Cancelled, position);
      return true;
    }
    if (ended) break;
    if (!full && options.Progress && options.Progress->Cancel) {
      ReportEnd(options.Progress, TSignalReadEnd::Cancelled, position);
      return true;
    }
  }
  ReportEnd(options.Progress, TSignalReadEnd::Whole, position);
  return true;
}

}  // namespace

namespace {

size_t SampleLimitOf(const TSignalFileOptions& options) noexcept { return options.MaxSamples; }

// Notes, after a whole reading of the text of fd (size bytes) that kept
// count samples, what follows them: a line that is a sample beyond the
// sample limit, or the line that is not a number and ended the reading (a
// blank one only when more than blanks follow it). linesBefore lines of
// the file come before the first sample's.
template <class TConvert>
void NoteTextEnd(int fd, std::uint64_t size, std::uint64_t linesBefore, const TConvert& convert, size_t count,
                 const TSignalFileOptions& options) noexcept {
  TSignalFileProgress* const progress = options.Progress;
  if (!progress || progress->End != TSignalReadEnd::Whole || progress->ReadError != 0) return;
  const std::uint64_t kept = progress->BytesKept;
  if (kept >= size) return;
  try {
    std::string text(static_cast<size_t>(std::min<std::uint64_t>(size - kept, TConvert::CarryRoom + 2)),
                     '\0');
    const ssize_t read = ReadFullAt(fd, text.data(), text.size(), kept);
    if (read <= 0) return;
    const char* const first = text.data();
    const char* const last = first + read;
    if (*first == '\0') return;  // the text ends at a NUL
    const char* end = first;
    while (end != last && *end != '\r' && *end != '\n' && *end != '\0') ++end;
    int16_t sample;
    if (count >= SampleLimitOf(options)) {
      if (convert(first, end, sample)) {
        progress->TooManySamples = true;
        progress->SampleLimit = SampleLimitOf(options);
      }
      return;
    }
    if (IsBlankText(first, end)) {
      constexpr size_t Looked = 1 << 20;
      std::string rest(static_cast<size_t>(std::min<std::uint64_t>(size - kept, Looked)), '\0');
      const ssize_t got = ReadFullAt(fd, rest.data(), rest.size(), kept);
      if (got == static_cast<ssize_t>(size - kept) && IsBlankText(rest.data(), rest.data() + got)) return;
    }
    progress->StopText = CutLine(first, end, 40);
    progress->StopLine = count + 1 + linesBefore;
  } catch (...) {
    // No memory for the note: the samples stay as read.
  }
}

// The text of fd from byte start, linesBefore lines into the file, read
// with convert on the threads that ThreadsFor gives.
template <class TConvert>
void ReadLinesFrom(int fd, std::uint64_t size, std::uint64_t start, std::uint64_t linesBefore,
                   const TConvert& convert, TSignalSamples& samples,
                   const TSignalFileOptions& options) noexcept {
  const size_t threads = ThreadsFor(size - start, options);
  if (samples.Pieces()) {
    // A window at a time on the threads; what they could not read, on one.
    // A sample limit is met on one thread only.
    std::uint64_t rest = start;
    if (!(threads > 1 && options.MaxSamples == SIZE_MAX &&
          ReadPiecesOnThreads(fd, size, start, convert, threads, samples, options, rest))) {
      ReadOnOneThread(fd, size, rest, convert, samples, options, rest != start);
    }
  } else if (!(threads > 1 && ReadOnThreads(fd, size, start, convert, threads, samples, options))) {
    ReadOnOneThread(fd, size, start, convert, samples, options);  // also again, when the threads could not
  }
  NoteTextEnd(fd, size, linesBefore, convert, samples.Count(), options);
}

TCellLines CellLinesOf(const TDelimitedPlan& plan, const TSignalLayout& layout) noexcept {
  TCellLines lines;
  lines.Separator = plan.Separator;
  lines.Column = plan.Column - 1;
  lines.DecimalMark = layout.DecimalComma ? ',' : '.';
  lines.Scale = layout.Scale;
  return lines;
}

}  // namespace

bool PlanDelimitedReading(const std::function<ssize_t(char*, size_t, std::uint64_t)>& readAt,
                          const TSignalFileOptions& options, std::string& head,
                          TDelimitedPlan& plan) noexcept {
  try {
    // A little first, more only for long skipped lines or a long header.
    for (size_t want = 64 << 10;; want *= 16) {
      want = std::min(want, PlanBytes);
      const size_t had = head.size();
      bool complete = false;
      if (had < want) {
        head.resize(want);
        size_t got = had;
        while (got < want) {
          const ssize_t read = readAt(head.data() + got, want - got, got);
          if (read < 0) {
            ReportReadError(options.Progress, errno);
            ReportEnd(options.Progress, TSignalReadEnd::ReadFailed, 0);
            return false;
          }
          if (read == 0) break;
          got += static_cast<size_t>(read);
        }
        complete = got < want;
        head.resize(got);
      }
      plan = PlanDelimited(head.data(), head.data() + head.size(), complete, options.Layout);
      if (plan.Error.empty() || complete || want == PlanBytes) break;
    }
  } catch (const std::bad_alloc&) {
    ReportEnd(options.Progress, TSignalReadEnd::MemoryRanOut, 0);
    return false;
  }
  if (!plan.Error.empty()) {
    LayoutDoesNotFit(options.Progress, plan.Error);
    return false;
  }
  return true;
}

void ReadTextSignalFile(int fd, std::uint64_t size, TSignalSamples& samples,
                        const TSignalFileOptions& options) noexcept {
  samples.Clear();
  const TSignalLayout& layout = options.Layout;
  if (!layout.HasTextSettings()) {
    ReadLinesFrom(fd, size, 0, 0, TIntegerLines(), samples, options);
    return;
  }
  TDelimitedPlan plan;
  std::string head;
  const auto readAt = [&](char* to, size_t want, std::uint64_t at) {
    const ssize_t read = ReadFullAt(fd, to, want, at);
    return read < 0 ? read : static_cast<ssize_t>(std::min<std::uint64_t>(read, size - std::min(at, size)));
  };
  if (!PlanDelimitedReading(readAt, options, head, plan)) return;
  ReadLinesFrom(fd, size, plan.DataStart, plan.LinesBefore, CellLinesOf(plan, layout), samples, options);
}

namespace {

// The text of the stream fd, whose first bytes head were already taken
// (the first of them at the stream's start), from byte start of it on.
template <class TConvert>
void ReadStreamText(int fd, const std::string& head, std::uint64_t start, std::uint64_t linesBefore,
                    const TConvert& convert, TSignalSamples& samples,
                    const TSignalFileOptions& options) noexcept {
  TLineReader<TSignalSamples, TConvert> reader(samples, options.MaxSamples, convert);
  size_t served = static_cast<size_t>(std::min<std::uint64_t>(start, head.size()));
  const TChunkedReading reading = ReadTextOnOneThread(
      samples, options, reader, TTextEnd::EmptyRead, start, [&](char* to, size_t want, std::uint64_t) {
        if (served < head.size()) {
          const size_t n = std::min(want, head.size() - served);
          std::memcpy(to, head.data() + served, n);
          served += n;
          return static_cast<ssize_t>(n);
        }
        return ReadFromStream(fd, to, want);
      });
  const TSignalReadEnd end = EndOf(reading, false);
  // What was read before a failed read stays: a stream cannot be read again.
  ReportEnd(options.Progress, end, reading.Kept);
  TSignalFileProgress* const progress = options.Progress;
  if (!progress || end != TSignalReadEnd::Whole) return;
  try {
    if (reader.SampleAfterLimit()) {
      progress->TooManySamples = true;
      progress->SampleLimit = SampleLimitOf(options);
    } else if (reader.StoppedAtLine() &&
               !IsBlankText(reader.StopLine(), reader.StopLine() + reader.StopLineLength())) {
      // A blank line is noted only in a file, where what follows it can be seen.
      progress->StopText = CutLine(reader.StopLine(), reader.StopLine() + reader.StopLineLength(), 40);
      progress->StopLine = samples.Count() + 1 + linesBefore;
    }
  } catch (...) {
    // No memory for the note: the samples stay as read.
  }
}

}  // namespace

void ReadTextStream(int fd, TSignalSamples& samples, const TSignalFileOptions& options) noexcept {
  const TSignalLayout& layout = options.Layout;
  if (!layout.HasTextSettings()) {
    ReadStreamText(fd, std::string(), 0, 0, TIntegerLines(), samples, options);
    return;
  }
  samples.Clear();
  std::string head;
  TDelimitedPlan plan;
  const auto readAt = [&](char* to, size_t want, std::uint64_t) { return ReadFromStream(fd, to, want); };
  if (!PlanDelimitedReading(readAt, options, head, plan)) return;
  ReadStreamText(fd, head, plan.DataStart, plan.LinesBefore, CellLinesOf(plan, layout), samples, options);
}

}  // namespace SignalFile
