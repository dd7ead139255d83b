// The reading of sound files through libsndfile and of raw 16-bit samples.
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "signalfile/SignalFileSeams_p.h"
#include "signalfile/SignalFile_p.h"
#include "signalfile/Threads_p.h"

#if defined(SIGMETRA_QUIET_MPG123)
#include <mpg123.h>

// libsndfile decodes MPEG audio with libmpg123, whose handles print notes,
// warnings and errors of their own on standard error unless MPG123_QUIET is
// set on them, and libsndfile neither sets it nor offers a command that
// would. This definition takes the place of libmpg123's own for the whole
// program (libsndfile reaches the function through the dynamic linker, which
// finds the program's definition first): it makes the handle just as
// libmpg123's does and marks it quiet. Only that output is lost; libsndfile
// keeps its own log and its error numbers, and no other thread's standard
// error is touched.
extern "C" mpg123_handle* mpg123_new(const char* decoder, int* error) {
  mpg123_handle* handle = mpg123_parnew(nullptr, decoder, error);
  if (handle) mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  return handle;
}
#endif

namespace SignalFile {
namespace {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool HostIsLittleEndian = true;
#else
constexpr bool HostIsLittleEndian = false;
#endif

// The most samples a read may keep (a reading in pieces may have no limit).
size_t SampleLimit(const TSignalFileOptions& options) noexcept { return options.MaxSamples; }

// Samples read a chunk at a time: ChunkSize bytes of 16-bit samples.
size_t ChunkSamples(const TSignalFileOptions& options) noexcept {
  return std::max<size_t>(1, std::min(options.ChunkSize, size_t{1} << 30) / 2);
}

// Reports how the reading ended; one that read the file's samples to their
// end also shows the whole file as read.
void Finish(TSignalFileProgress* progress, TSignalReadEnd end, std::uint64_t bytesKept,
            bool readToTheEnd) noexcept {
  if (progress && readToTheEnd) progress->BytesRead = progress->FileSize.load();
  ReportEnd(progress, end, bytesKept);
}

void FinishUnreadable(TSignalFileProgress* progress, const char* reason) noexcept {
  if (progress) {
    try {
      progress->Reason = reason;
    } catch (...) {
      // No memory for the words: the end still says what happened.
    }
  }
  ReportEnd(progress, TSignalReadEnd::Unreadable, 0);
}

enum class TBlocksEnd {
  SourceEnded,  // the source gave fewer samples than asked for: its end, a failed read, the file shrank
  Limit,        // the sample limit
  Cancelled,
  MemoryRanOut,  // a growth could not be had; the samples that fit remain
};

// Takes an array of exactly expected samples for samples (emptied first):
// expected, or 0 when there is none to be had, and the samples then go into
// a buffer grown as they come.
size_t ReserveArray(TSignalSamples& samples, size_t expected) noexcept {
  if (expected == 0 || !samples.ReserveExactly(expected)) {
    samples.Clear();
    return 0;
  }
  AdviseLargePages(samples.Places(), expected * sizeof(int16_t));
  return expected;
}

// Reads blocks of samples with readBlock(places, most) -> how many it gave
// (fewer only at the end of the samples) until the end, the limit or
// Cancel, into samples: first into the array of expected samples that
// ReserveArray took (none for 0), grown beyond it only if more come.
// afterBlock() follows every block.
template <class TReadBlock, class TAfterBlock>
TBlocksEnd ReadBlocks(TSignalSamples& samples, size_t expected, size_t blockSamples,
                      const TSignalFileOptions& options, TReadBlock&& readBlock,
                      TAfterBlock&& afterBlock) noexcept {
  const size_t limit = SampleLimit(options);
  for (;;) {
    if (samples.Count() >= limit) return TBlocksEnd::Limit;
    if (options.Progress && options.Progress->Cancel) return TBlocksEnd::Cancelled;
    int16_t* places = samples.Places() + samples.Count();
    size_t room = expected - std::min(expected, samples.Count());
    // Once the array is full, more samples than expected are first read
    // aside, so that the array grows only when there are any. Pieces are
    // read into the store's own buffer, which never grows.
    int16_t aside[1024];
    if (samples.Pieces()) {
      try {
        room = samples.Reserve(places);
      } catch (const std::bad_alloc&) {
        return TBlocksEnd::MemoryRanOut;
      }
    } else if (room == 0) {
      places = aside;
      room = sizeof aside / sizeof *aside;
    }
    const size_t want = std::min({room, blockSamples, limit - samples.Count()});
    const size_t got = readBlock(places, want);
    try {
      if (places == aside) {
        for (size_t i = 0; i < got; ++i) samples.Add(aside[i]);
      } else {
        samples.Commit(got);
      }
    } catch (const std::bad_alloc&) {
      return TBlocksEnd::MemoryRanOut;  // the samples that fit remain
    }
    afterBlock();
    if (got < want) return TBlocksEnd::SourceEnded;
  }
}

// ---- Raw frames ----

// How the frames of raw samples become samples.
struct TFrameFormat {
  TSampleFormat Format = TSampleFormat::S16LE;
  size_t Channels = 1;
  size_t Channel = 0;  // from 0
  bool Mean = false;

  size_t FrameBytes() const noexcept { return SampleFormatBytes(Format) * Channels; }
  // Whether the frames' bytes are the samples themselves.
  bool IsPlain() const noexcept {
    return HostIsLittleEndian && Format == TSampleFormat::S16LE && (Channels == 1);
  }
};

inline uint16_t Le16(const unsigned char* p) noexcept { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint16_t Be16(const unsigned char* p) noexcept { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
template <size_t N>
inline uint64_t Bits(const unsigned char* p, bool little) noexcept {
  uint64_t v = 0;
  for (size_t i = 0; i < N; ++i) v |= uint64_t{p[little ? i : N - 1 - i]} << (8 * i);
  return v;
}

// A raw sample's value: integers as 16-bit samples, floats as they are.
template <TSampleFormat F>
inline auto Decode(const unsigned char* p) noexcept {
  if constexpr (F == TSampleFormat::U8) return static_cast<int>((p[0] - 128) * 256);
  if constexpr (F == TSampleFormat::S8) return static_cast<int>(static_cast<int8_t>(p[0]) * 256);
  if constexpr (F == TSampleFormat::S16LE) return static_cast<int>(static_cast<int16_t>(Le16(p)));
  if constexpr (F == TSampleFormat::S16BE) return static_cast<int>(static_cast<int16_t>(Be16(p)));
  // The top 16 bits of wider integers.
  if constexpr (F == TSampleFormat::S24LE) return static_cast<int>(static_cast<int16_t>(Le16(p + 1)));
  if constexpr (F == TSampleFormat::S24BE) return static_cast<int>(static_cast<int16_t>(Be16(p)));
  if constexpr (F == TSampleFormat::S32LE) return static_cast<int>(static_cast<int16_t>(Le16(p + 2)));
  if constexpr (F == TSampleFormat::S32BE) return static_cast<int>(static_cast<int16_t>(Be16(p)));
  if constexpr (F == TSampleFormat::F32LE || F == TSampleFormat::F32BE) {
    const auto bits = static_cast<uint32_t>(Bits<4>(p, F == TSampleFormat::F32LE));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return static_cast<double>(value);
  }
  if constexpr (F == TSampleFormat::F64LE || F == TSampleFormat::F64BE) {
    const uint64_t bits = Bits<8>(p, F == TSampleFormat::F64LE);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
}

// The mean of integer samples: rounded, halves away from zero.
inline int16_t MeanOf(long long sum, size_t count) noexcept {
  const auto n = static_cast<long long>(count);
  return static_cast<int16_t>(sum >= 0 ? (sum + n / 2) / n : -((-sum + n / 2) / n));
}

template <TSampleFormat F>
void ConvertAs(const TFrameFormat& frame, const unsigned char* bytes, size_t frames, int16_t* out) noexcept {
  constexpr size_t SampleBytes = F == TSampleFormat::U8 || F == TSampleFormat::S8         ? 1
                                 : F == TSampleFormat::S16LE || F == TSampleFormat::S16BE ? 2
                                 : F == TSampleFormat::S24LE || F == TSampleFormat::S24BE ? 3
                                 : F == TSampleFormat::F64LE || F == TSampleFormat::F64BE ? 8
                                                                                          : 4;
  constexpr bool Floating = F == TSampleFormat::F32LE || F == TSampleFormat::F32BE ||
                            F == TSampleFormat::F64LE || F == TSampleFormat::F64BE;
  const size_t channels = frame.Channels;
  const size_t frameBytes = SampleBytes * channels;
  if (!frame.Mean) {
    const unsigned char* p = bytes + frame.Channel * SampleBytes;
    for (size_t i = 0; i < frames; ++i, p += frameBytes) {
      if constexpr (Floating) {
        out[i] = FromFullScale(Decode<F>(p));
      } else {
        out[i] = static_cast<int16_t>(Decode<F>(p));
      }
    }
    return;
  }
  for (size_t i = 0; i < frames; ++i, bytes += frameBytes) {
    if constexpr (Floating) {
      double sum = 0;
      for (size_t c = 0; c < channels; ++c) sum += Decode<F>(bytes + c * SampleBytes);
      out[i] = FromFullScale(sum / static_cast<double>(channels));
    } else {
      long long sum = 0;
      for (size_t c = 0; c < channels; ++c) sum += Decode<F>(bytes + c * SampleBytes);
      out[i] = MeanOf(sum, channels);
    }
  }
}

// Converts frames frames stored at bytes into out.
void ConvertFrames(const TFrameFormat& frame, const unsigned char* bytes, size_t frames,
                   int16_t* out) noexcept {
  switch (frame.Format) {
#define SIGMETRA_FORMAT(F)                                  \
  case TSampleFormat::F:                                    \
    ConvertAs<TSampleFormat::F>(frame, bytes, frames, out); \
    break;
    SIGMETRA_FORMAT(U8)
    SIGMETRA_FORMAT(S8)
    SIGMETRA_FORMAT(S16LE)
    SIGMETRA_FORMAT(S16BE)
    SIGMETRA_FORMAT(S24LE)
    SIGMETRA_FORMAT(S24BE)
    SIGMETRA_FORMAT(S32LE)
    SIGMETRA_FORMAT(S32BE)
    SIGMETRA_FORMAT(F32LE)
    SIGMETRA_FORMAT(F32BE)
    SIGMETRA_FORMAT(F64LE)
    SIGMETRA_FORMAT(F64BE)
#undef SIGMETRA_FORMAT
    case TSampleFormat::Auto:
    case TSampleFormat::Text:
      break;
  }
}

// Reads up to want frames at offset of fd into places, through scratch
// (room for ScratchFrames frames) unless the frames are the samples: the
// bytes read (fewer only at the end of the file), -1 on an error.
ssize_t ReadFramesAt(int fd, const TFrameFormat& frame, unsigned char* scratch, int16_t* places, size_t want,
                     std::uint64_t offset) noexcept {
  if (frame.IsPlain()) return ReadFullAt(fd, reinterpret_cast<char*>(places), want * 2, offset);
  const ssize_t read = ReadFullAt(fd, reinterpret_cast<char*>(scratch), want * frame.FrameBytes(), offset);
  if (read > 0) ConvertFrames(frame, scratch, static_cast<size_t>(read) / frame.FrameBytes(), places);
  return read;
}

// Frames read a chunk at a time: ChunkSize bytes of them, at least one.
size_t ChunkFrames(const TSignalFileOptions& options, const TFrameFormat& frame) noexcept {
  return std::max<size_t>(1, std::min(options.ChunkSize, size_t{1} << 30) / frame.FrameBytes());
}

// ---- Samples stored as a byte range of the file ----

// One thread's part of the samples of a byte range.
struct TSamplePart {
  size_t First = 0, Count = 0;                 // samples [First, First + Count) of the range
  size_t Done = 0;                             // read so far
  TSignalReadEnd End = TSignalReadEnd::Whole;  // what stopped it short of Count
};

// The boundary of part i of count samples in threads parts, moved back so
// that it starts a large page of the array at places when the parts are
// large: each page is then faulted in by the one thread that fills it.
size_t PartBoundary(const int16_t* places, size_t count, size_t threads, size_t i) noexcept {
  constexpr size_t LargePage = size_t{2} << 20;
  if (i == 0 || i >= threads) return i == 0 ? 0 : count;
  const size_t even = static_cast<size_t>(std::uint64_t{count} * i / threads);  // count is below 2^31
  if (count / threads < 4 * LargePage / sizeof(int16_t)) return even;
  const uintptr_t address = reinterpret_cast<uintptr_t>(places + even) & ~(uintptr_t{LargePage} - 1);
  return static_cast<size_t>(reinterpret_cast<const int16_t*>(address) - places);
}

// Reads part of the count samples stored little-endian from byte first of
// fd into their places, chunk by chunk, until it is done, Cancel is set, a
// read fails or comes short, or an earlier part (firstShort) has ended
// short.
void ReadPart(int fd, std::uint64_t first, const TFrameFormat& frame, TSamplePart& part, size_t index,
              int16_t* places, const TSignalFileOptions& options, std::atomic<std::uint64_t>& processed,
              std::atomic<size_t>& firstShort) noexcept {
  const size_t chunkSamples = ChunkFrames(options, frame);
  const size_t frameBytes = frame.FrameBytes();
  std::unique_ptr<unsigned char[]> scratch;
  if (!frame.IsPlain()) {
    scratch.reset(new (std::nothrow) unsigned char[chunkSamples * frameBytes]);
    if (!scratch) {
      part.End = TSignalReadEnd::MemoryRanOut;
      LowerTo(firstShort, index);
      return;
    }
  }
  while (part.Done < part.Count) {
    if (options.Progress && options.Progress->Cancel) {
      part.End = TSignalReadEnd::Cancelled;
      break;
    }
    if (firstShort.load(std::memory_order_relaxed) < index) break;  // these samples are no longer kept
    const size_t at = part.First + part.Done;
    const size_t want = std::min(chunkSamples, part.Count - part.Done);
    const ssize_t read =
        ReadFramesAt(fd, frame, scratch.get(), places + at, want, first + std::uint64_t{frameBytes} * at);
    if (read < 0) {
      ReportReadError(options.Progress, errno);
      part.End = TSignalReadEnd::ReadFailed;
      break;
    }
    const size_t got = static_cast<size_t>(read) / frameBytes;  // a frame cut short is no frame
    if (!HostIsLittleEndian && frame.IsPlain()) {
      for (size_t i = at; i < at + got; ++i)
        places[i] = static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(places[i])));
    }
    part.Done += got;
    ReportSharedChunk(options.Progress, first + (processed += static_cast<std::uint64_t>(read)));
    if (got < want) {
      part.End = TSignalReadEnd::FileShrank;  // the file ends before the size it had when opened
      break;
    }
  }
  if (part.Done < part.Count) LowerTo(firstShort, index);
}

// ReadSampleRange for a store of pieces: a piece at a time, each read into
// the store's buffer by parts on the threads that ThreadsFor gives.
TSignalReadEnd ReadSampleRangeInPieces(int fd, std::uint64_t first, size_t count, const TFrameFormat& frame,
                                       TSignalSamples& samples, const TSignalFileOptions& options) noexcept {
  const size_t frameBytes = frame.FrameBytes();
  while (samples.Count() < count) {
    int16_t* places = nullptr;
    size_t room = 0;
    try {
      room = samples.Reserve(places);  // hands the full buffer on first
    } catch (const std::bad_alloc&) {
      return TSignalReadEnd::MemoryRanOut;
    }
    const size_t done = samples.Count();
    const size_t want = std::min(room, count - done);
    const std::uint64_t at = first + std::uint64_t{frameBytes} * done;
    const size_t threads = std::clamp<size_t>(ThreadsFor(std::uint64_t{frameBytes} * want, options), 1, want);
    std::array<TSamplePart, TSignalFileOptions::MaxThreads> parts;
    for (size_t i = 0; i < threads; ++i) {
      parts[i].First = PartBoundary(places, want, threads, i);
      parts[i].Count = PartBoundary(places, want, threads, i + 1) - parts[i].First;
    }
    std::atomic<std::uint64_t> processed{0};
    std::atomic<size_t> firstShort{threads};
    auto read = [&](size_t i) {
      ReadPart(fd, at, frame, parts[i], i, places, options, processed, firstShort);
    };
    sigmetra::parallel::RunShares(threads, read);
    for (size_t i = 0; i < threads; ++i) {
      samples.Commit(parts[i].Done);
      if (parts[i].Done < parts[i].Count) return parts[i].End;
    }
  }
  return TSignalReadEnd::Whole;
}

// Reads the count samples (within the sample limit) stored as signed 16-bit
// little-endian values from byte first of fd into samples (emptied first):
// into an array of exactly count samples, by ranges of it read on the
// threads that ThreadsFor gives, so that its pages are faulted in and
// filled on every core. The samples are the file's first ones up to the
// first part that ended short. Without such an array the samples are read
// on this thread into a buffer grown as they come.
TSignalReadEnd ReadSampleRange(int fd, std::uint64_t first, size_t count, const TFrameFormat& frame,
                               TSignalSamples& samples, const TSignalFileOptions& options) noexcept {
  samples.Clear();
  if (count == 0) return TSignalReadEnd::Whole;
  const size_t frameBytes = frame.FrameBytes();
  if (samples.Pieces()) return ReadSampleRangeInPieces(fd, first, count, frame, samples, options);
  if (ReserveArray(samples, count) == 0) {
    std::uint64_t position = first;
    bool failed = false, shrank = false;
    // ReadBlocks reads at most 1024 samples aside.
    std::unique_ptr<unsigned char[]> scratch;
    const size_t blockFrames = std::min<size_t>(ChunkFrames(options, frame), 1024);
    if (!frame.IsPlain()) {
      scratch.reset(new (std::nothrow) unsigned char[blockFrames * frameBytes]);
      if (!scratch) return TSignalReadEnd::MemoryRanOut;
    }
    const TBlocksEnd end = ReadBlocks(
        samples, 0, blockFrames, options,
        [&](int16_t* places, size_t want) {
          const size_t asked = std::min(want, count - std::min(count, samples.Count()));
          const ssize_t read = ReadFramesAt(fd, frame, scratch.get(), places, asked, position);
          if (read < 0) {
            ReportReadError(options.Progress, errno);
            failed = true;
            return size_t{0};
          }
          position += static_cast<std::uint64_t>(read);
          const size_t got = static_cast<size_t>(read) / frameBytes;
          if (!HostIsLittleEndian && frame.IsPlain()) {
            for (size_t i = 0; i < got; ++i)
              places[i] = static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(places[i])));
          }
          if (got < asked) shrank = true;
          return got;
        },
        [&] { ReportChunk(options.Progress, position); });
    switch (end) {
      case TBlocksEnd::Cancelled:
        return TSignalReadEnd::Cancelled;
      case TBlocksEnd::MemoryRanOut:
        return TSignalReadEnd::MemoryRanOut;
      case TBlocksEnd::Limit:
        return TSignalReadEnd::Whole;
      case TBlocksEnd::SourceEnded:
        break;
    }
    return failed ? TSignalReadEnd::ReadFailed : shrank ? TSignalReadEnd::FileShrank : TSignalReadEnd::Whole;
  }

  int16_t* const places = samples.Places();
  const size_t threads = std::clamp<size_t>(ThreadsFor(std::uint64_t{frameBytes} * count, options), 1, count);
  std::array<TSamplePart, TSignalFileOptions::MaxThreads> parts;
  for (size_t i = 0; i < threads; ++i) {
    parts[i].First = PartBoundary(places, count, threads, i);
    parts[i].Count = PartBoundary(places, count, threads, i + 1) - parts[i].First;
  }
  std::atomic<std::uint64_t> processed{0};
  std::atomic<size_t> firstShort{threads};
  auto read = [&](size_t i) {
    ReadPart(fd, first, frame, parts[i], i, places, options, processed, firstShort);
  };
  sigmetra::parallel::RunShares(threads, read);

  size_t kept = 0;
  TSignalReadEnd end = TSignalReadEnd::Whole;
  for (size_t i = 0; i < threads; ++i) {
    kept = parts[i].First + parts[i].Done;
    if (parts[i].Done < parts[i].Count) {
      end = parts[i].End;
      break;
    }
  }
  samples.Commit(kept);
  return end;
}

// ---- Sound files through libsndfile ----

// The open file as libsndfile reads it: by position, never through the
// descriptor's own offset, and never by its name.
struct TSoundInput {
  int Fd;
  sf_count_t Size;
  TSignalFileProgress* Progress;  // where a failed read is reported; may be null
  sf_count_t Position = 0;
  bool Failed = false;  // a read failed
  bool Shrank = false;  // the file ended before the size it had when opened
};

sf_count_t InputLength(void* input) { return static_cast<TSoundInput*>(input)->Size; }

sf_count_t InputSeek(sf_count_t offset, int whence, void* context) {
  auto* input = static_cast<TSoundInput*>(context);
  const sf_count_t base = whence == SEEK_CUR ? input->Position : whence == SEEK_END ? input->Size : 0;
  if (offset < -base) return -1;
  input->Position = base + offset;
  return input->Position;
}

sf_count_t InputRead(void* to, sf_count_t count, void* context) {
  auto* input = static_cast<TSoundInput*>(context);
  if (count <= 0) return 0;
  const ssize_t read = ReadFullAt(input->Fd, static_cast<char*>(to), static_cast<size_t>(count),
                                  static_cast<std::uint64_t>(input->Position));
  if (read < 0) {
    // It reads as the end of the file: the samples before it remain.
    ReportReadError(input->Progress, errno);
    input->Failed = true;
    return 0;
  }
  if (read < count && input->Position + read < input->Size) input->Shrank = true;
  input->Position += read;
  return read;
}

sf_count_t InputWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t InputTell(void* input) { return static_cast<TSoundInput*>(input)->Position; }

// Closes a sound file when it goes.
struct TSoundFileCloser {
  void operator()(SNDFILE* file) const noexcept { sf_close(file); }
};

// The bytes of one frame of a format that stores its frames uncompressed,
// one after the other from the start of its data; 0 for any other format.
size_t FrameBytes(const SF_INFO& info) noexcept {
  switch (info.format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_W64:
    case SF_FORMAT_RF64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
    case SF_FORMAT_CAF:
    case SF_FORMAT_IRCAM:
    case SF_FORMAT_NIST:
      break;
    default:
      return 0;
  }
  size_t sampleBytes = 0;
  switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      sampleBytes = 1;
      break;
    case SF_FORMAT_PCM_16:
      sampleBytes = 2;
      break;
    case SF_FORMAT_PCM_24:
      sampleBytes = 3;
      break;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      sampleBytes = 4;
      break;
    case SF_FORMAT_DOUBLE:
      sampleBytes = 8;
      break;
    default:
      return 0;
  }
  return sampleBytes * static_cast<size_t>(info.channels);
}

// Reads one channel (from 0), or the mean of all (channel SIZE_MAX), of
// frames of type TFrame, read a block at a time side by side by readFrames
// (libsndfile's sf_readf_...) and converted to samples by convert (a mean
// of shorts rounded, halves away from zero).
template <class TFrame, class TReadFrames, class TConvert, class TAfterBlock>
TBlocksEnd ReadChannel(TSignalSamples& samples, size_t expected, size_t blockFrames, size_t channels,
                       size_t channel, const TSignalFileOptions& options, TReadFrames readFrames,
                       SNDFILE* file, TConvert&& convert, TAfterBlock&& afterBlock) noexcept {
  const std::unique_ptr<TFrame[]> frames(new (std::nothrow) TFrame[blockFrames * channels]);
  if (!frames) return TBlocksEnd::MemoryRanOut;  // no memory to read it: no samples
  return ReadBlocks(
      samples, expected, blockFrames, options,
      [&](int16_t* places, size_t count) {
        const sf_count_t got = readFrames(file, frames.get(), static_cast<sf_count_t>(count));
        if (got <= 0) return size_t{0};
        const TFrame* frame = frames.get();
        if (channel == SIZE_MAX) {
          for (sf_count_t i = 0; i < got; ++i, frame += channels) {
            if constexpr (std::is_floating_point_v<TFrame>) {
              double sum = 0;
              for (size_t c = 0; c < channels; ++c) sum += frame[c];
              places[i] = convert(sum / static_cast<double>(channels));
            } else {
              long long sum = 0;
              for (size_t c = 0; c < channels; ++c) sum += frame[c];
              places[i] = MeanOf(sum, channels);
            }
          }
        } else {
          for (sf_count_t i = 0; i < got; ++i)
            places[i] = convert(frame[static_cast<size_t>(i) * channels + channel]);
        }
        return static_cast<size_t>(got);
      },
      afterBlock);
}

// Whether a sound file of 16-bit little-endian samples, one channel, whose
// data is the samples' bytes as they are: read as a byte range.
bool IsPlainPcm16(const SF_INFO& info) noexcept {
  const int major = info.format & SF_FORMAT_TYPEMASK;
  const int endian = info.format & SF_FORMAT_ENDMASK;
  return HostIsLittleEndian && info.channels == 1 && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 &&
         (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_W64 ||
          major == SF_FORMAT_RF64) &&
         (endian == SF_ENDIAN_FILE || endian == SF_ENDIAN_LITTLE);
}

// libsndfile's words for why the file cannot be read: its error, or, where
// it gives none, that it decoded nothing.
const char* NothingDecoded(SNDFILE* file) noexcept {
  return sf_error(file) != SF_ERR_NO_ERROR ? sf_strerror(file) : "no samples could be decoded";
}

// The frames a WAV file's data chunk promises (its size field over the
// frame's bytes), where libsndfile reports only those the file holds; 0
// for any other file or an unknown size.
std::uint64_t HeaderFrames(int fd, const SF_INFO& info, size_t frameBytes) noexcept {
  const int major = info.format & SF_FORMAT_TYPEMASK;
  if (frameBytes == 0 || (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX)) return 0;
  unsigned char head[12];
  if (ReadFullAt(fd, reinterpret_cast<char*>(head), sizeof head, 0) != 12 ||
      std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    return 0;
  std::uint64_t at = 12;
  for (int chunks = 0; chunks < 64; ++chunks) {
    unsigned char chunk[8];
    if (ReadFullAt(fd, reinterpret_cast<char*>(chunk), sizeof chunk, at) != 8) return 0;
    const std::uint64_t bytes = std::uint64_t{chunk[4]} | std::uint64_t{chunk[5]} << 8 |
                                std::uint64_t{chunk[6]} << 16 | std::uint64_t{chunk[7]} << 24;
    if (std::memcmp(chunk, "data", 4) == 0) return bytes == 0xFFFFFFFFu ? 0 : bytes / frameBytes;
    at += 8 + bytes + (bytes & 1);
  }
  return 0;
}

}  // namespace

bool ReadSoundSignalFile(int fd, std::uint64_t size, bool rawName, TSignalSamples& samples,
                         const TSignalFileOptions& options) noexcept {
  samples.Clear();
  TSignalFileProgress* const progress = options.Progress;
  TSoundInput input{fd, static_cast<sf_count_t>(size), progress};
  SF_VIRTUAL_IO io{InputLength, InputSeek, InputRead, InputWrite, InputTell};
  SF_INFO info{};
  const std::unique_ptr<SNDFILE, TSoundFileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &input));
  if (!file) {
    // libsndfile keeps the error of a failed open for the whole process,
    // where another thread's open may replace it: read at once.
    const int error = sf_error(nullptr);
    if (input.Failed) {
      ReportEnd(progress, TSignalReadEnd::ReadFailed, 0);
    } else if (input.Shrank) {
      ReportEnd(progress, TSignalReadEnd::FileShrank, 0);
    } else if (error == SF_ERR_UNRECOGNISED_FORMAT || rawName) {
      // Not a sound file; or raw samples, by their name, that happen to
      // begin as a sound file's header might (MPEG audio has no header but
      // a sync pattern that any samples may hold).
      return false;
    } else {
      FinishUnreadable(progress, sf_strerror(nullptr));  // a sound file, but damaged
    }
    return true;
  }
  if (progress && info.samplerate > 0) progress->SampleRate = info.samplerate;
  const TSignalLayout& layout = options.Layout;
  if (layout.HasTextSettings()) {
    LayoutDoesNotFit(progress, "it is a sound file, not text: the settings of columns do not apply");
    return true;
  }
  if (info.channels < 1) {
    Finish(progress, TSignalReadEnd::Whole, 0, true);  // a sound file without samples
    return true;
  }
  const auto channels = static_cast<size_t>(info.channels);
  if (layout.Channel > channels) {
    LayoutDoesNotFit(progress, "there is no channel " + std::to_string(layout.Channel) +
                                   ": the sound file has " + std::to_string(channels) +
                                   (channels == 1 ? " channel" : " channels"));
    return true;
  }
  // The channel read, from 0; SIZE_MAX for the mean of all.
  const size_t channel = layout.MeanOfChannels && channels > 1 ? SIZE_MAX
                         : layout.Channel > 0                  ? layout.Channel - 1
                                                               : 0;
  const size_t limit = SampleLimit(options);
  // Where the frames of an uncompressed format start: libsndfile seeks to
  // its first frame there.
  size_t frameBytes = FrameBytes(info);
  if (frameBytes > 0 && sf_seek(file.get(), 0, SEEK_SET) != 0) frameBytes = 0;
  const std::uint64_t dataStart = frameBytes > 0 ? static_cast<std::uint64_t>(input.Position) : 0;
  // The frames the file holds, as far as it says: none unknown, and never
  // more than an uncompressed format's bytes hold.
  std::uint64_t frames =
      info.frames > 0 && info.frames < SF_COUNT_MAX ? static_cast<std::uint64_t>(info.frames) : 0;
  if (frameBytes > 0)
    frames = std::min<std::uint64_t>(frames, (size - std::min(size, dataStart)) / frameBytes);
  const size_t expected = static_cast<size_t>(std::min<std::uint64_t>(frames, limit));
  // What the header promises, which libsndfile may have cut to the file's
  // size already.
  const std::uint64_t promised = std::max(HeaderFrames(fd, info, frameBytes), frames);
  // Notes a reading that ends quietly with kept samples: more frames than
  // the limit, or fewer than promised.
  auto noteEnd = [&](size_t kept) {
    if (!progress) return;
    if (kept >= limit && promised > limit) {
      progress->TooManySamples = true;
      progress->SampleLimit = limit;
    } else if (kept < promised) {
      progress->SamplesGiven = kept;
      progress->SamplesPromised = promised;
    }
  };

  if (frameBytes > 0 && IsPlainPcm16(info)) {
    // The data's bytes are the samples: read straight into their places.
    const TSignalReadEnd end = ReadSampleRange(fd, dataStart, expected, TFrameFormat(), samples, options);
    if (end == TSignalReadEnd::Whole && samples.Count() == 0 && limit > 0 && dataStart < size) {
      // A header that gives no frames before data it does not account for.
      FinishUnreadable(progress, NothingDecoded(file.get()));
      return true;
    }
    Finish(progress, end, dataStart + std::uint64_t{2} * samples.Count(),
           end == TSignalReadEnd::Whole && samples.Count() == frames);
    if (end == TSignalReadEnd::Whole) noteEnd(samples.Count());
    return true;
  }

  // One block of frames a chunk (at least one frame).
  const size_t blockFrames = std::max<size_t>(1, ChunkSamples(options) / channels);
  auto afterBlock = [&] { ReportChunk(progress, static_cast<std::uint64_t>(input.Position)); };
  const size_t reserved = ReserveArray(samples, expected);
  TBlocksEnd end;
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  if (subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE) {
    // Floating-point samples: libsndfile's short reading would round them
    // as they are, so that a signal within the full scale of -1 to 1 reads
    // as nothing but -1, 0 and 1.
    end = ReadChannel<double>(samples, reserved, blockFrames, channels, channel, options, sf_readf_double,
                              file.get(), FromFullScale, afterBlock);
  } else if (channels == 1) {
    end = ReadBlocks(
        samples, reserved, blockFrames, options,
        [&](int16_t* places, size_t count) {
          const sf_count_t got = sf_readf_short(file.get(), places, static_cast<sf_count_t>(count));
          return got > 0 ? static_cast<size_t>(got) : size_t{0};
        },
        afterBlock);
  } else {
    end = ReadChannel<short>(
        samples, reserved, blockFrames, channels, channel, options, sf_readf_short, file.get(),
        [](short value) { return static_cast<int16_t>(value); }, afterBlock);
  }

  const size_t kept = samples.Count();
  const std::uint64_t bytesKept = frameBytes > 0 ? dataStart + std::uint64_t{frameBytes} * kept
                                                 : std::min(static_cast<std::uint64_t>(input.Position), size);
  switch (end) {
    case TBlocksEnd::Cancelled:
      Finish(progress, TSignalReadEnd::Cancelled, bytesKept, false);
      break;
    case TBlocksEnd::MemoryRanOut:
      Finish(progress, TSignalReadEnd::MemoryRanOut, bytesKept, false);
      break;
    case TBlocksEnd::Limit:
      Finish(progress, TSignalReadEnd::Whole, bytesKept, false);
      if (progress && promised > limit) {
        progress->TooManySamples = true;
        progress->SampleLimit = limit;
      }
      break;
    case TBlocksEnd::SourceEnded:
      if (input.Failed) {
        Finish(progress, TSignalReadEnd::ReadFailed, bytesKept, false);
      } else if (input.Shrank) {
        Finish(progress, TSignalReadEnd::FileShrank, bytesKept, false);
      } else if (kept == 0 && (info.frames != 0 || (frameBytes > 0 && dataStart < size))) {
        // The file says it holds frames, or holds data, and none of it
        // decodes: a damaged file with nothing before the damage.
        FinishUnreadable(progress, NothingDecoded(file.get()));
      } else {
        // The last frame, or the samples before the damage that ends them.
        Finish(progress, TSignalReadEnd::Whole, bytesKept, true);
        noteEnd(kept);
      }
      break;
  }
  return true;
}

namespace {

// The raw frames of layout, or why they do not fit a file of size bytes
// (size unknown: a stream, UINT64_MAX).
bool FrameFormatOf(const TSignalLayout& layout, std::uint64_t size, TFrameFormat& frame, String& error) {
  frame.Format = SampleFormatBytes(layout.Format) > 0 ? layout.Format : TSampleFormat::S16LE;
  frame.Channels = std::max<size_t>(1, layout.Channels);
  if (layout.HasTextSettings()) {
    error = "raw samples are not text: the settings of columns do not apply";
    return false;
  }
  if (layout.Channel > frame.Channels) {
    error = "there is no channel " + std::to_string(layout.Channel) + " of " +
            std::to_string(frame.Channels) + (frame.Channels == 1 ? " channel" : " channels");
    return false;
  }
  if (frame.Channels > 4096) {
    error = "more than 4096 channels";
    return false;
  }
  if (size != UINT64_MAX && layout.SkipBytes > size) {
    error = "the header of " + std::to_string(layout.SkipBytes) + " bytes is larger than the file of " +
            std::to_string(size) + " bytes";
    return false;
  }
  frame.Channel = layout.Channel > 0 ? layout.Channel - 1 : 0;
  frame.Mean = layout.MeanOfChannels && frame.Channels > 1;
  return true;
}

}  // namespace

void ReadRawSignalFile(int fd, std::uint64_t size, TSignalSamples& samples,
                       const TSignalFileOptions& options) noexcept {
  samples.Clear();
  TFrameFormat frame;
  try {
    String error;
    if (!FrameFormatOf(options.Layout, size, frame, error)) {
      LayoutDoesNotFit(options.Progress, error);
      return;
    }
  } catch (...) {
    ReportEnd(options.Progress, TSignalReadEnd::MemoryRanOut, 0);
    return;
  }
  const std::uint64_t header = options.Layout.SkipBytes;
  const std::uint64_t frames = (size - header) / frame.FrameBytes();
  const std::uint64_t count = std::min<std::uint64_t>(frames, SampleLimit(options));
  const TSignalReadEnd end = ReadSampleRange(fd, header, static_cast<size_t>(count), frame, samples, options);
  Finish(options.Progress, end, header + std::uint64_t{frame.FrameBytes()} * samples.Count(),
         end == TSignalReadEnd::Whole && samples.Count() == frames);
  if (options.Progress && end == TSignalReadEnd::Whole && frames > count && samples.Count() == count) {
    options.Progress->TooManySamples = true;
    options.Progress->SampleLimit = count;
  }
}

void ReadRawStream(int fd, TSignalSamples& samples, const TSignalFileOptions& options) noexcept {
  samples.Clear();
  TSignalFileProgress* const progress = options.Progress;
  TFrameFormat frame;
  try {
    String error;
    if (!FrameFormatOf(options.Layout, UINT64_MAX, frame, error)) {
      LayoutDoesNotFit(progress, error);
      return;
    }
  } catch (...) {
    ReportEnd(progress, TSignalReadEnd::MemoryRanOut, 0);
    return;
  }
  const size_t frameBytes = frame.FrameBytes();
  const size_t blockFrames = std::min<size_t>(ChunkFrames(options, frame), 1024);
  const std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[blockFrames * frameBytes]);
  if (!bytes) {
    ReportEnd(progress, TSignalReadEnd::MemoryRanOut, 0);
    return;
  }
  // Reads up to want bytes as they come: fewer only at the stream's end.
  std::uint64_t taken = 0;
  bool failed = false;
  auto take = [&](unsigned char* to, size_t want) {
    size_t done = 0;
    while (done < want) {
      const ssize_t n = read(fd, to + done, want - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ReportReadError(progress, errno);
        failed = true;
        break;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    taken += done;
    return done;
  };
  for (std::uint64_t skipped = 0; skipped < options.Layout.SkipBytes && !failed;) {
    const size_t want = static_cast<size_t>(
        std::min<std::uint64_t>(options.Layout.SkipBytes - skipped, blockFrames * frameBytes));
    const size_t got = take(bytes.get(), want);
    skipped += got;
    if (got < want) break;
  }
  if (taken < options.Layout.SkipBytes) {
    if (!failed) {
      LayoutDoesNotFit(progress, "the header of " + std::to_string(options.Layout.SkipBytes) +
                                     " bytes is larger than the input of " + std::to_string(taken) +
                                     " bytes");
    } else {
      ReportEnd(progress, TSignalReadEnd::ReadFailed, 0);
    }
    return;
  }
  bool more = false;  // a frame beyond the limit
  const TBlocksEnd end = ReadBlocks(
      samples, 0, blockFrames, options,
      [&](int16_t* places, size_t want) {
        const size_t got = take(bytes.get(), want * frameBytes) / frameBytes;
        ConvertFrames(frame, bytes.get(), got, places);
        return got;
      },
      [&] { ReportChunk(progress, taken); });
  if (end == TBlocksEnd::Limit) more = take(bytes.get(), frameBytes) == frameBytes;
  const std::uint64_t kept = options.Layout.SkipBytes + std::uint64_t{frameBytes} * samples.Count();
  switch (end) {
    case TBlocksEnd::Cancelled:
      ReportEnd(progress, TSignalReadEnd::Cancelled, kept);
      return;
    case TBlocksEnd::MemoryRanOut:
      ReportEnd(progress, TSignalReadEnd::MemoryRanOut, kept);
      return;
    case TBlocksEnd::Limit:
    case TBlocksEnd::SourceEnded:
      break;
  }
  ReportEnd(progress, failed ? TSignalReadEnd::ReadFailed : TSignalReadEnd::Whole, kept);
  if (progress && more && !failed) {
    progress->TooManySamples = true;
    progress->SampleLimit = samples.Count();
  }
}

}  // namespace SignalFile

std::vector<String> SoundFileExtensions() {
  std::vector<String> extensions;
  int count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
  for (int i = 0; i < count; ++i) {
    SF_FORMAT_INFO format{};
    format.format = i;
    if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &format, sizeof format) != 0 || !format.extension) continue;
    const String extension = format.extension;
    // Raw samples have an entry of their own; a format may share another's extension.
    if (extension.empty() || (format.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW) continue;
    if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
      extensions.push_back(extension);
  }
  return extensions;
}

namespace SignalFile {

bool ReadSoundHeader(int fd, std::uint64_t size, TSoundHeader& header) noexcept {
  TSoundInput input{fd, static_cast<sf_count_t>(size), nullptr};
  SF_VIRTUAL_IO io{InputLength, InputSeek, InputRead, InputWrite, InputTell};
  SF_INFO info{};
  const std::unique_ptr<SNDFILE, TSoundFileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &input));
  if (!file) {
    if (sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT) return false;
    header.Error = sf_strerror(nullptr);
    return true;
  }
  try {
    SF_FORMAT_INFO major{};
    major.format = info.format & SF_FORMAT_TYPEMASK;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &major, sizeof major) == 0 && major.name)
      header.Format = major.name;
    SF_FORMAT_INFO subtype{};
    subtype.format = info.format & SF_FORMAT_SUBMASK;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &subtype, sizeof subtype) == 0 && subtype.name)
      header.Encoding = subtype.name;
  } catch (...) {
    // Without the names the header still says the rest.
  }
  header.SampleRate = info.samplerate;
  header.Channels = static_cast<size_t>(std::max(info.channels, 0));
  header.Frames = info.frames > 0 && info.frames < SF_COUNT_MAX ? static_cast<std::uint64_t>(info.frames) : 0;
  const size_t frameBytes = FrameBytes(info);
  header.Frames = std::max(header.Frames, HeaderFrames(fd, info, frameBytes));
  return true;
}

}  // namespace SignalFile
