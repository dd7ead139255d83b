// The reading of sound files through libsndfile and of raw 16-bit samples.
#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

#include "signalfile/SignalFile_p.h"

namespace SignalFile {
namespace {

// The open file as libsndfile reads it: by position, never through the
// descriptor's own offset, and never by its name.
struct TSoundInput {
  int Fd;
  sf_count_t Size;
  TSignalFileProgress* Progress;  // where a failed read is reported; may be null
  sf_count_t Position = 0;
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
  if (read < 0) ReportReadError(input->Progress, errno);
  if (read <= 0) return 0;  // an error reads as the end of the file: the samples before it remain
  input->Position += read;
  return read;
}

sf_count_t InputWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t InputTell(void* input) { return static_cast<TSoundInput*>(input)->Position; }

// Closes a sound file when it goes.
struct TSoundFileCloser {
  void operator()(SNDFILE* file) const noexcept { sf_close(file); }
};

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool HostIsLittleEndian = true;
#else
constexpr bool HostIsLittleEndian = false;
#endif

// The most samples a read may keep.
size_t SampleLimit(const TSignalFileOptions& options) noexcept {
  return std::min(options.MaxSamples, TSignalFileOptions::DefaultMaxSamples);
}

// Reads blocks of samples with read(places, most) -> how many it gave
// (fewer only at the end of the samples) until the end, the limit or
// Cancel, into samples: first into an array of exactly expected samples,
// grown beyond it only if more come, and growths that cannot be had end the
// reading with the samples so far. position() tells the bytes read.
template <class TReadBlock, class TPosition>
void ReadBlocks(TSignalSamples& samples, size_t expected, size_t blockSamples,
                const TSignalFileOptions& options, TReadBlock&& readBlock, TPosition&& position) noexcept {
  const size_t limit = SampleLimit(options);
  expected = std::min(expected, limit);
  if (expected > 0 && samples.ReserveExactly(expected)) {
    AdviseLargePages(samples.Places(), expected * sizeof(int16_t));
  } else {
    expected = 0;  // no array to be had for them all: the samples go aside and into a growing buffer
  }
  for (;;) {
    if (options.Progress && options.Progress->Cancel) return;
    if (samples.Count() >= limit) return;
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
      return;  // the samples that fit remain
    }
    ReportChunk(options.Progress, position());
    if (got < want) return;
  }
}

// Reads the first channel of frames of type TFrame, read a block at a time
// side by side by readFrames (libsndfile's sf_readf_...) and converted to
// samples by convert.
template <class TFrame, class TReadFrames, class TConvert, class TPosition>
void ReadFirstChannel(TSignalSamples& samples, size_t expected, size_t blockFrames, size_t channels,
                      const TSignalFileOptions& options, TReadFrames readFrames, SNDFILE* file,
                      TConvert&& convert, TPosition&& position) noexcept {
  const std::unique_ptr<TFrame[]> frames(new (std::nothrow) TFrame[blockFrames * channels]);
  if (!frames) return;  // no memory to read it: no samples
  ReadBlocks(
      samples, expected, blockFrames, options,
      [&](int16_t* places, size_t count) {
        const sf_count_t got = readFrames(file, frames.get(), static_cast<sf_count_t>(count));
        if (got <= 0) return size_t{0};
        for (sf_count_t i = 0; i < got; ++i) places[i] = convert(frames[static_cast<size_t>(i) * channels]);
        return static_cast<size_t>(got);
      },
      position);
}

}  // namespace

bool ReadSoundSignalFile(int fd, std::uint64_t size, TSignalSamples& samples,
                         const TSignalFileOptions& options) noexcept {
  samples.Clear();
  TSoundInput input{fd, static_cast<sf_count_t>(size), options.Progress};
  SF_VIRTUAL_IO io{InputLength, InputSeek, InputRead, InputWrite, InputTell};
  SF_INFO info{};
  const std::unique_ptr<SNDFILE, TSoundFileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &input));
  if (!file) return false;
  if (info.channels < 1) return true;  // a sound file without samples
  const auto channels = static_cast<size_t>(info.channels);
  // One block of frames a chunk (at least one frame).
  const size_t blockFrames = std::max<size_t>(1, std::min(options.ChunkSize, size_t{1} << 30) / 2 / channels);
  const size_t expected =
      info.frames > 0 ? static_cast<size_t>(std::min<sf_count_t>(info.frames, PTRDIFF_MAX / 2)) : 0;
  auto position = [&input] { return static_cast<std::uint64_t>(input.Position); };
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  if (subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE) {
    // Floating-point samples: libsndfile's short reading would round them
    // as they are, so that a signal within the full scale of -1 to 1 reads
    // as nothing but -1, 0 and 1. Full scale becomes 16-bit full scale
    // instead, as libsndfile writes floats as 16 bits: times 32767, rounded,
    // clipped.
    ReadFirstChannel<float>(
        samples, expected, blockFrames, channels, options, sf_readf_float, file.get(),
        [](float value) {
          const float scaled = value * 32767.0f;
          return scaled >= 32767.0f    ? int16_t{32767}
                 : scaled <= -32768.0f ? int16_t{-32768}
                                       : static_cast<int16_t>(std::lrint(scaled));
        },
        position);
    return true;
  }
  const int major = info.format & SF_FORMAT_TYPEMASK;
  const int endian = info.format & SF_FORMAT_ENDMASK;
  if (channels == 1 && subtype == SF_FORMAT_PCM_16 &&
      (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_W64 ||
       major == SF_FORMAT_RF64) &&
      (endian == SF_ENDIAN_FILE || endian == SF_ENDIAN_LITTLE) && HostIsLittleEndian) {
    // Little-endian 16-bit samples: the data's bytes are the samples, read
    // straight into their places instead of through libsndfile's buffer.
    ReadBlocks(
        samples, expected, blockFrames, options,
        [&](int16_t* places, size_t count) {
          const sf_count_t got = sf_read_raw(file.get(), places, static_cast<sf_count_t>(count * 2));
          return got > 0 ? static_cast<size_t>(got) / 2 : size_t{0};
        },
        position);
    return true;
  }
  if (channels == 1) {
    ReadBlocks(
        samples, expected, blockFrames, options,
        [&](int16_t* places, size_t frames) {
          const sf_count_t got = sf_readf_short(file.get(), places, static_cast<sf_count_t>(frames));
          return got > 0 ? static_cast<size_t>(got) : size_t{0};
        },
        position);
    return true;
  }
  ReadFirstChannel<short>(
      samples, expected, blockFrames, channels, options, sf_readf_short, file.get(),
      [](short value) { return static_cast<int16_t>(value); }, position);
  return true;
}

void ReadRawSignalFile(int fd, std::uint64_t size, TSignalSamples& samples,
                       const TSignalFileOptions& options) noexcept {
  samples.Clear();
  std::uint64_t bytesRead = 0;
  const size_t blockSamples = std::max<size_t>(1, std::min(options.ChunkSize, size_t{1} << 30) / 2);
  ReadBlocks(
      samples, static_cast<size_t>(std::min<std::uint64_t>(size / 2, PTRDIFF_MAX / 2)), blockSamples, options,
      [&](int16_t* places, size_t count) {
        const ssize_t read = ReadFullAt(fd, reinterpret_cast<char*>(places), count * 2, bytesRead);
        if (read < 0) ReportReadError(options.Progress, errno);
        if (read <= 0) return size_t{0};  // the end, or an error: the samples before it remain
        bytesRead += static_cast<std::uint64_t>(read);
        const size_t got = static_cast<size_t>(read) / 2;  // an odd last byte is no sample
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        for (size_t i = 0; i < got; ++i)
          places[i] = static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(places[i])));
#endif
        return got;
      },
      [&bytesRead] { return bytesRead; });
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
