#pragma once
// Private to the signal file reader: what its readers of each kind share.

#include <sys/types.h>

#include <cstdint>
#include <utility>

#include "signalfile/SignalFile.h"

namespace SignalFile {

// Closes a file descriptor when it goes.
class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd) noexcept : FFd(fd) {}
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  ~TFileDescriptor();
  int Get() const noexcept { return FFd; }
  // Hands the descriptor over: it is no longer closed here.
  int Release() noexcept { return std::exchange(FFd, -1); }

 private:
  int FFd;
};

// Reads up to size bytes at offset, fewer only at the end of the file; -1
// on an error, a read that would have to wait among them.
ssize_t ReadFullAt(int fd, char* buffer, size_t size, std::uint64_t offset) noexcept;

// Asks for large pages for a large array that is about to be filled: far
// fewer page faults (which several threads would otherwise take in turn).
// Only a hint; the array is the same either way.
void AdviseLargePages(void* array, size_t bytes) noexcept;

// Reports a chunk read: the progress's BytesRead and the test hook.
void ReportChunk(TSignalFileProgress* progress, std::uint64_t bytesRead) noexcept;

// Reports a chunk read by one of several threads, which have read bytesRead
// of the file in all: BytesRead rises to it, never falls back, and the
// test hook hears of it.
void ReportSharedChunk(TSignalFileProgress* progress, std::uint64_t bytesRead) noexcept;

// Reports a read of the file that failed with error: the progress's
// ReadError keeps the first.
void ReportReadError(TSignalFileProgress* progress, int error) noexcept;

// Reports how the reading ended and the file bytes its samples came from.
void ReportEnd(TSignalFileProgress* progress, TSignalReadEnd end, std::uint64_t bytesKept) noexcept;

// The text reading of the open regular file fd of size bytes, from its
// start, into samples (emptied first).
void ReadTextSignalFile(int fd, std::uint64_t size, TSignalSamples& samples,
                        const TSignalFileOptions& options) noexcept;

// The reading of the open regular file fd of size bytes as a sound file,
// into samples (emptied first): false, with nothing read, when libsndfile
// does not recognise its content, and, for a name of raw samples (rawName),
// also when it cannot open what it takes for a sound file.
bool ReadSoundSignalFile(int fd, std::uint64_t size, bool rawName, TSignalSamples& samples,
                         const TSignalFileOptions& options) noexcept;

// The reading of the open regular file fd of size bytes as raw signed
// 16-bit little-endian samples, into samples (emptied first).
void ReadRawSignalFile(int fd, std::uint64_t size, TSignalSamples& samples,
                       const TSignalFileOptions& options) noexcept;

}  // namespace SignalFile
