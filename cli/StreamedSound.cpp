#include "cli/StreamedSound.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

std::int64_t TSoundStream::Length() const noexcept {
  // A stream's length is not known before its end: as long as can be, so
  // that the decoder takes a header's sizes as they are and reads on until
  // the stream ends.
  return FSeekable ? static_cast<std::int64_t>(FSize) : INT64_MAX;
}

std::int64_t TSoundStream::Seek(std::int64_t offset, int whence) noexcept {
  std::int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = FPosition;
  } else if (whence == SEEK_END) {
    if (!FSeekable) return -1;
    base = static_cast<std::int64_t>(FSize);
  } else if (whence != SEEK_SET) {
    return -1;
  }
  if (offset < -base || (offset > 0 && base > INT64_MAX - offset)) return -1;
  const std::int64_t target = base + offset;
  // Of a stream, a place is to be had again only while it is kept; a place
  // ahead is reached by the next read, which drops the bytes before it.
  if (!FSeekable && static_cast<std::uint64_t>(target) < FTaken &&
      static_cast<std::uint64_t>(target) > FHead.size())
    return -1;
  FPosition = target;
  return FPosition;
}

std::size_t TSoundStream::Take(char* to, std::size_t count) noexcept {
  if (FProbing)
    count = std::min<std::uint64_t>(count, KeptBytes - std::min<std::uint64_t>(FTaken, KeptBytes));
  char dropped[4096];
  std::size_t done = 0;
  while (done < count && !FEnded && FError == 0) {
    char* into = to ? to + done : dropped;
    const std::size_t want = to ? count - done : std::min(count - done, sizeof dropped);
    const ssize_t got = read(FFd, into, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      FError = errno;
      break;
    }
    if (got == 0) {
      FEnded = true;
      break;
    }
    const auto taken = static_cast<std::size_t>(got);
    if (FHead.size() == FTaken && FHead.size() < KeptBytes) {
      try {
        FHead.insert(FHead.end(), into, into + std::min(taken, KeptBytes - FHead.size()));
      } catch (const std::bad_alloc&) {
        FError = ENOMEM;
      }
    }
    FTaken += taken;
    done += taken;
  }
  return done;
}

std::int64_t TSoundStream::Read(void* to, std::int64_t count) noexcept {
  if (count <= 0) return 0;
  auto* out = static_cast<char*>(to);
  auto want = static_cast<std::size_t>(count);
  if (FSeekable) {
    const auto position = static_cast<std::uint64_t>(FPosition);
    if (position >= FSize) return 0;
    want = static_cast<std::size_t>(std::min<std::uint64_t>(want, FSize - position));
    std::size_t done = 0;
    while (done < want) {
      const ssize_t got = pread(FFd, out + done, want - done, static_cast<off_t>(FOffset + position + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        if (FError == 0) FError = errno;
        break;
      }
      if (got == 0) {
        FShrank = true;
        break;
      }
      done += static_cast<std::size_t>(got);
    }
    FPosition += static_cast<std::int64_t>(done);
    return static_cast<std::int64_t>(done);
  }
  std::size_t done = 0;
  auto position = static_cast<std::uint64_t>(FPosition);
  if (position < FTaken) {
    // Within the kept head (Seek allows no other place before FTaken).
    const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(want, FHead.size() - position));
    std::memcpy(out, FHead.data() + position, kept);
    done = kept;
    position += kept;
    if (position < FTaken) {
      FPosition = static_cast<std::int64_t>(position);
      return static_cast<std::int64_t>(done);  // the bytes after the head are gone
    }
  }
  if (position > FTaken) {
    Take(nullptr, static_cast<std::size_t>(position - FTaken));
    if (position > FTaken) return 0;
  }
  done += Take(out + done, want - done);
  FPosition = static_cast<std::int64_t>(FTaken);
  return static_cast<std::int64_t>(done);
}

namespace {

sf_count_t StreamLength(void* stream) { return static_cast<TSoundStream*>(stream)->Length(); }
sf_count_t StreamSeek(sf_count_t offset, int whence, void* stream) {
  return static_cast<TSoundStream*>(stream)->Seek(offset, whence);
}
sf_count_t StreamRead(void* to, sf_count_t count, void* stream) {
  return static_cast<TSoundStream*>(stream)->Read(to, count);
}
sf_count_t StreamWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t StreamTell(void* stream) { return static_cast<TSoundStream*>(stream)->Tell(); }

// Ends the reading as one whose content cannot be decoded, for reason.
void SetReason(TSignalFileProgress& progress, const char* reason) noexcept {
  try {
    progress.Reason = reason;
  } catch (...) {
    // No memory for the words: the end still says what happened.
  }
  progress.End = TSignalReadEnd::Unreadable;
}

struct TSoundFileCloser {
  void operator()(SNDFILE* file) const noexcept { sf_close(file); }
};

}  // namespace

bool ReadSoundStream(TSoundStream& stream, TSignalSamples& samples, TSignalFileProgress& progress,
                     const TSignalLayout& layout) noexcept {
  samples.Clear();
  SF_VIRTUAL_IO io{StreamLength, StreamSeek, StreamRead, StreamWrite, StreamTell};
  SF_INFO info{};
  const std::unique_ptr<SNDFILE, TSoundFileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &stream));
  if (!file) {
    // The error of a failed open is the library's last one, kept for the
    // whole process: read at once.
    const int error = sf_error(nullptr);
    if (stream.Error() != 0) {
      progress.ReadError = stream.Error();
      progress.End = TSignalReadEnd::ReadFailed;
    } else if (error == SF_ERR_UNRECOGNISED_FORMAT) {
      return false;
    } else {
      // A sound file, but damaged, or one whose header needs a seek that a
      // stream cannot make.
      SetReason(progress, sf_strerror(nullptr));
    }
    return true;
  }
  stream.EndProbe();
  if (info.samplerate > 0) progress.SampleRate = static_cast<std::uint32_t>(info.samplerate);
  TSignalReadEnd end = TSignalReadEnd::Whole;
  const auto channels = static_cast<std::size_t>(std::max(info.channels, 0));
  if (layout.HasTextSettings() || (channels > 0 && layout.Channel > channels)) {
    try {
      progress.Reason = layout.HasTextSettings()
                            ? "it is a sound file, not text: the settings of columns do not apply"
                            : "there is no channel " + std::to_string(layout.Channel) +
                                  ": the sound file has " + std::to_string(channels) +
                                  (channels == 1 ? " channel" : " channels");
    } catch (...) {
    }
    progress.LayoutMismatch = true;
    progress.End = TSignalReadEnd::Unreadable;
    return true;
  }
  const bool mean = layout.MeanOfChannels && channels > 1;
  const std::size_t channel = layout.Channel > 0 ? layout.Channel - 1 : 0;
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  const bool floating = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
  constexpr std::size_t BlockFrames = 16384;
  // A reading in pieces has no sample limit.
  const std::size_t limit = samples.Pieces() ? SIZE_MAX : TSignalFileOptions::DefaultMaxSamples;
  // Frames of several channels side by side, and floating-point values,
  // are read aside and their first channel taken from there.
  std::unique_ptr<double[]> floats;
  std::unique_ptr<short[]> shorts;
  if (channels > 0 && floating) floats.reset(new (std::nothrow) double[BlockFrames * channels]);
  if (channels > 1 && !floating) shorts.reset(new (std::nothrow) short[BlockFrames * channels]);
  if (channels == 0) {
    // A sound file without samples.
  } else if ((floating && !floats) || (channels > 1 && !floating && !shorts)) {
    end = TSignalReadEnd::MemoryRanOut;
  } else {
    // A regular file's header tells how many samples come; a stream's may
    // not know it.
    if (stream.Length() != INT64_MAX && info.frames > 0 && static_cast<std::uint64_t>(info.frames) <= limit)
      samples.ReserveExactly(static_cast<std::size_t>(info.frames));
    while (samples.Count() < limit) {
      std::int16_t* places = nullptr;
      std::size_t room = 0;
      try {
        room = samples.Reserve(places);
      } catch (const std::bad_alloc&) {
        end = TSignalReadEnd::MemoryRanOut;
        break;
      }
      const auto want = static_cast<sf_count_t>(std::min({room, BlockFrames, limit - samples.Count()}));
      sf_count_t got = 0;
      if (floats) {
        got = std::max<sf_count_t>(0, sf_readf_double(file.get(), floats.get(), want));
        for (sf_count_t i = 0; i < got; ++i) {
          const double* frame = floats.get() + static_cast<std::size_t>(i) * channels;
          double value = frame[channel];
          if (mean) {
            value = 0;
            for (std::size_t c = 0; c < channels; ++c) value += frame[c];
            value /= static_cast<double>(channels);
          }
          places[i] = FromFullScale(value);
        }
      } else if (shorts) {
        got = std::max<sf_count_t>(0, sf_readf_short(file.get(), shorts.get(), want));
        for (sf_count_t i = 0; i < got; ++i) {
          const short* frame = shorts.get() + static_cast<std::size_t>(i) * channels;
          if (!mean) {
            places[i] = frame[channel];
            continue;
          }
          long long sum = 0;
          for (std::size_t c = 0; c < channels; ++c) sum += frame[c];
          const auto n = static_cast<long long>(channels);
          places[i] = static_cast<std::int16_t>(sum >= 0 ? (sum + n / 2) / n : -((-sum + n / 2) / n));
        }
      } else {
        got = std::max<sf_count_t>(0, sf_readf_short(file.get(), places, want));
      }
      samples.Commit(static_cast<std::size_t>(got));
      progress.BytesRead = stream.Position();
      if (got < want) break;
    }
  }
  if (end == TSignalReadEnd::Whole && stream.Error() != 0) {
    progress.ReadError = stream.Error();
    end = TSignalReadEnd::ReadFailed;
  } else if (end == TSignalReadEnd::Whole && stream.Shrank()) {
    end = TSignalReadEnd::FileShrank;
  } else if (end == TSignalReadEnd::Whole && samples.Count() == 0 && info.frames > 0) {
    // The header says it holds frames, and none of them decodes: a damaged
    // file with nothing before the damage.
    SetReason(progress, sf_error(file.get()) != SF_ERR_NO_ERROR ? sf_strerror(file.get())
                                                                : "no samples could be decoded");
    return true;
  }
  progress.BytesKept = stream.Position();
  progress.End = end;
  return true;
}
