// The reading of sound files through libsndfile and of raw 16-bit samples.
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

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

// The most samples a read may keep.
size_t SampleLimit(const TSignalFileOptions& options) noexcept {
  return std::min(options.MaxSamples, TSignalFileOptions::DefaultMaxSamples);
}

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
    // aside, so that the array grows only when there are any.
    int16_t aside[1024];
    if (room == 0) {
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
void ReadPart(int fd, std::uint64_t first, TSamplePart& part, size_t index, int16_t* places,
              const TSignalFileOptions& options, std::atomic<std::uint64_t>& processed,
              std::atomic<size_t>& firstShort) noexcept {
  const size_t chunkSamples = ChunkSamples(options);
  while (part.Done < part.Count) {
    if (options.Progress && options.Progress->Cancel) {
      part.End = TSignalReadEnd::Cancelled;
      break;
    }
    if (firstShort.load(std::memory_order_relaxed) < index) break;  // these samples are no longer kept
    const size_t at = part.First + part.Done;
    const size_t want = std::min(chunkSamples, part.Count - part.Done);
    const ssize_t read =
        ReadFullAt(fd, reinterpret_cast<char*>(places + at), want * 2, first + std::uint64_t{2} * at);
    if (read < 0) {
      ReportReadError(options.Progress, errno);
      part.End = TSignalReadEnd::ReadFailed;
      break;
    }
    const size_t got = static_cast<size_t>(read) / 2;  // a sample cut in two is no sample
    if constexpr (!HostIsLittleEndian) {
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

// Reads the count samples (within the sample limit) stored as signed 16-bit
// little-endian values from byte first of fd into samples (emptied first):
// into an array of exactly count samples, by ranges of it read on the
// threads that ThreadsFor gives, so that its pages are faulted in and
// filled on every core. The samples are the file's first ones up to the
// first part that ended short. Without such an array the samples are read
// on this thread into a buffer grown as they come.
TSignalReadEnd ReadSampleRange(int fd, std::uint64_t first, size_t count, TSignalSamples& samples,
                               const TSignalFileOptions& options) noexcept {
  samples.Clear();
  if (count == 0) return TSignalReadEnd::Whole;
  if (ReserveArray(samples, count) == 0) {
    std::uint64_t position = first;
    bool failed = false, shrank = false;
    const TBlocksEnd end = ReadBlocks(
        samples, 0, ChunkSamples(options), options,
        [&](int16_t* places, size_t want) {
          const size_t asked = std::min(want, count - std::min(count, samples.Count()));
          const ssize_t read = ReadFullAt(fd, reinterpret_cast<char*>(places), asked * 2, position);
          if (read < 0) {
            ReportReadError(options.Progress, errno);
            failed = true;
            return size_t{0};
          }
          position += static_cast<std::uint64_t>(read);
          const size_t got = static_cast<size_t>(read) / 2;
          if constexpr (!HostIsLittleEndian) {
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
  const size_t threads = std::clamp<size_t>(ThreadsFor(std::uint64_t{2} * count, options), 1, count);
  std::array<TSamplePart, TSignalFileOptions::MaxThreads> parts;
  for (size_t i = 0; i < threads; ++i) {
    parts[i].First = PartBoundary(places, count, threads, i);
    parts[i].Count = PartBoundary(places, count, threads, i + 1) - parts[i].First;
  }
  std::atomic<std::uint64_t> processed{0};
  std::atomic<size_t> firstShort{threads};
  auto read = [&](size_t i) { ReadPart(fd, first, parts[i], i, places, options, processed, firstShort); };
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

// Reads the first channel of frames of type TFrame, read a block at a time
// side by side by readFrames (libsndfile's sf_readf_...) and converted to
// samples by convert.
template <class TFrame, class TReadFrames, class TConvert, class TAfterBlock>
TBlocksEnd ReadFirstChannel(TSignalSamples& samples, size_t expected, size_t blockFrames, size_t channels,
                            const TSignalFileOptions& options, TReadFrames readFrames, SNDFILE* file,
                            TConvert&& convert, TAfterBlock&& afterBlock) noexcept {
  const std::unique_ptr<TFrame[]> frames(new (std::nothrow) TFrame[blockFrames * channels]);
  if (!frames) return TBlocksEnd::MemoryRanOut;  // no memory to read it: no samples
  return ReadBlocks(
      samples, expected, blockFrames, options,
      [&](int16_t* places, size_t count) {
        const sf_count_t got = readFrames(file, frames.get(), static_cast<sf_count_t>(count));
        if (got <= 0) return size_t{0};
        for (sf_count_t i = 0; i < got; ++i) places[i] = convert(frames[static_cast<size_t>(i) * channels]);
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
  if (progress != nullptr && info.samplerate > 0)
    progress->SampleRate = static_cast<std::uint32_t>(info.samplerate);
  if (info.channels < 1) {
    Finish(progress, TSignalReadEnd::Whole, 0, true);  // a sound file without samples
    return true;
  }
  const auto channels = static_cast<size_t>(info.channels);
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

  if (frameBytes > 0 && IsPlainPcm16(info)) {
    // The data's bytes are the samples: read straight into their places.
    const TSignalReadEnd end = ReadSampleRange(fd, dataStart, expected, samples, options);
    if (end == TSignalReadEnd::Whole && samples.Count() == 0 && limit > 0 && dataStart < size) {
      // A header that gives no frames before data it does not account for.
      FinishUnreadable(progress, NothingDecoded(file.get()));
      return true;
    }
    Finish(progress, end, dataStart + std::uint64_t{2} * samples.Count(),
           end == TSignalReadEnd::Whole && samples.Count() == frames);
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
    end = ReadFirstChannel<double>(samples, reserved, blockFrames, channels, options, sf_readf_double,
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
    end = ReadFirstChannel<short>(
        samples, reserved, blockFrames, channels, options, sf_readf_short, file.get(),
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
      }
      break;
  }
  return true;
}

void ReadRawSignalFile(int fd, std::uint64_t size, TSignalSamples& samples,
                       const TSignalFileOptions& options) noexcept {
  const std::uint64_t count = std::min<std::uint64_t>(size / 2, SampleLimit(options));
  const TSignalReadEnd end = ReadSampleRange(fd, 0, static_cast<size_t>(count), samples, options);
  Finish(options.Progress, end, std::uint64_t{2} * samples.Count(),
         end == TSignalReadEnd::Whole && samples.Count() == size / 2);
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
