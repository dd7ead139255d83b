#pragma once
// A sound file on sigmetra's standard input, read through libsndfile's
// virtual I/O: a regular file by position from the offset the descriptor
// stood at (which never moves), anything else (a pipe, a terminal, a
// device) as it comes. Of a stream, the first bytes taken are kept, so that
// the decoder may seek back into the head it has read; a seek forward reads
// and drops the bytes skipped; a seek back before what is kept, or from the
// end, fails. Whatever the content, the bytes taken from a stream stay
// available (Head), so that a reading that is not a sound file's can start
// from the stream's first byte.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "signalfile/SignalFile.h"

class TSoundStream {
 public:
  // The bytes of a stream kept for seeks back: far more than any header.
  static constexpr std::size_t KeptBytes = std::size_t{1} << 20;

  // The regular file fd of size bytes, from byte offset on.
  TSoundStream(int fd, std::uint64_t offset, std::uint64_t size) noexcept
      : FFd(fd), FSeekable(true), FOffset(offset), FSize(size >= offset ? size - offset : 0) {}
  // The stream fd, read with read() from where it stands, of which the
  // bytes head were already taken.
  TSoundStream(int fd, std::vector<char> head) noexcept
      : FFd(fd), FTaken(head.size()), FHead(std::move(head)) {}
  TSoundStream(const TSoundStream&) = delete;
  TSoundStream& operator=(const TSoundStream&) = delete;

  // libsndfile's virtual I/O on this stream.
  std::int64_t Length() const noexcept;
  std::int64_t Seek(std::int64_t offset, int whence) noexcept;
  std::int64_t Read(void* to, std::int64_t count) noexcept;
  std::int64_t Tell() const noexcept { return FPosition; }

  // Of a stream: every byte taken from it so far, in order. While the
  // decoder only probes the content, it gets no more than KeptBytes, so
  // that a stream it does not recognise can be read again from its start.
  const std::vector<char>& Head() const noexcept { return FHead; }
  // Lets the decoder read on beyond the kept head (once it has recognised
  // the content).
  void EndProbe() noexcept { FProbing = false; }
  // The error number of the first read that failed (0: none), ENOMEM when
  // the head could not be kept.
  int Error() const noexcept { return FError; }
  // The bytes of the input that the decoder has read up to, header included.
  std::uint64_t Position() const noexcept { return static_cast<std::uint64_t>(FPosition); }
  // Whether a read met the end before the regular file's size.
  bool Shrank() const noexcept { return FShrank; }

 private:
  // Takes up to count bytes from the stream into to (null: dropped), keeping
  // the head; fewer only at its end or on an error.
  std::size_t Take(char* to, std::size_t count) noexcept;

  int FFd;
  bool FSeekable = false;
  std::uint64_t FOffset = 0;
  std::uint64_t FSize = 0;     // of a regular file: the bytes from FOffset on
  std::int64_t FPosition = 0;  // where the decoder reads next
  std::uint64_t FTaken = 0;    // of a stream: the bytes read from it
  std::vector<char> FHead;
  int FError = 0;
  bool FEnded = false;
  bool FShrank = false;
  bool FProbing = true;
};

// Reads stream as a sound file, as the signal file reader reads one (the
// first channel of several, floating-point full scale to 16-bit full
// scale, at most TSignalFileOptions::DefaultMaxSamples samples), into
// samples (emptied first). False, with nothing but the stream's head
// taken, when libsndfile does not recognise the content. Otherwise it sets
// progress's End (Whole, MemoryRanOut, ReadFailed with ReadError,
// FileShrank, Unreadable with Reason: damaged, or a header that needs a
// seek the stream cannot make), BytesKept and BytesRead as the file
// readings do; the samples read before the end remain.
// layout's Channel and MeanOfChannels choose the channel, as for a sound
// file by name; a channel beyond the file's ends it as Unreadable with
// LayoutMismatch, and so does any text setting.
bool ReadSoundStream(TSoundStream& stream, TSignalSamples& samples, TSignalFileProgress& progress,
                     const TSignalLayout& layout = TSignalLayout()) noexcept;
