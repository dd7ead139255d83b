#include "signalfile/SignalFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "signalfile/SignalFileSeams_p.h"
#include "signalfile/SignalFile_p.h"

namespace {

// The most samples a buffer may hold: its size in bytes stays a valid
// object size.
constexpr size_t MaxStoreSamples = static_cast<size_t>(PTRDIFF_MAX) / sizeof(int16_t);

}  // namespace

void TSignalSamples::Grow() {
  if (FCapacity >= MaxStoreSamples) throw std::bad_alloc();
  const size_t room = MaxStoreSamples - FCapacity;
  size_t step = std::min(std::max(FCapacity / 2, FMinimumStep), room);
  for (;;) {
    // On failure realloc leaves the buffer as it was: nothing is lost.
    if (void* grown = std::realloc(FData, (FCapacity + step) * sizeof(int16_t))) {
      FData = static_cast<int16_t*>(grown);
      FCapacity += step;
      return;
    }
    if (step <= FMinimumStep) throw std::bad_alloc();
    step = std::max(step / 2, FMinimumStep);
  }
}

bool TSignalSamples::ReserveExactly(size_t capacity) noexcept {
  Clear();
  if (capacity == 0) return true;
  if (capacity > MaxStoreSamples) return false;
  FData = static_cast<int16_t*>(std::malloc(capacity * sizeof(int16_t)));
  if (!FData) return false;
  FCapacity = capacity;
  return true;
}

void TSignalSamples::CopyTo(int16_t* out) const noexcept {
  if (FCount > 0) std::memcpy(out, FData, FCount * sizeof(int16_t));
}

void TSignalSamples::Clear() noexcept {
  std::free(FData);
  FData = nullptr;
  FCapacity = 0;
  FCount = 0;
}

TSampleArray TSignalSamples::TakeExact() {
  if (FCount == 0) {
    Clear();
    return TSampleArray();
  }
  if (FCount < FCapacity) {
    // Shrinking a large buffer returns its tail pages; it may still fail.
    void* exact = std::realloc(FData, FCount * sizeof(int16_t));
    if (!exact) throw std::bad_alloc();
    FData = static_cast<int16_t*>(exact);
    FCapacity = FCount;
  }
  TSampleArray samples(FData);
  FData = nullptr;
  FCapacity = 0;
  FCount = 0;
  return samples;
}

namespace Seams {
std::function<void(std::uint64_t)>& SignalFileChunkRead() {
  static std::function<void(std::uint64_t)> chunkRead;
  return chunkRead;
}
}  // namespace Seams

namespace SignalFile {

TFileDescriptor::~TFileDescriptor() {
  if (FFd >= 0) close(FFd);
}

ssize_t ReadFullAt(int fd, char* buffer, size_t size, std::uint64_t offset) noexcept {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

void AdviseLargePages(void* array, size_t bytes) noexcept {
#if defined(MADV_HUGEPAGE)
  constexpr uintptr_t Page = 4096;
  const uintptr_t first = (reinterpret_cast<uintptr_t>(array) + Page - 1) & ~(Page - 1);
  const uintptr_t last = (reinterpret_cast<uintptr_t>(array) + bytes) & ~(Page - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)array;
  (void)bytes;
#endif
}

void ReportChunk(TSignalFileProgress* progress, std::uint64_t bytesRead) noexcept {
  if (progress) progress->BytesRead = bytesRead;
  if (const auto& chunkRead = Seams::SignalFileChunkRead()) chunkRead(bytesRead);
}

void ReportSharedChunk(TSignalFileProgress* progress, std::uint64_t bytesRead) noexcept {
  if (progress) {
    std::uint64_t known = progress->BytesRead.load();
    while (known < bytesRead && !progress->BytesRead.compare_exchange_weak(known, bytesRead)) {
    }
  }
  if (const auto& chunkRead = Seams::SignalFileChunkRead()) chunkRead(bytesRead);
}

void ReportEnd(TSignalFileProgress* progress, TSignalReadEnd end, std::uint64_t bytesKept) noexcept {
  if (!progress) return;
  progress->End = end;
  progress->BytesKept = bytesKept;
}

void ReportReadError(TSignalFileProgress* progress, int error) noexcept {
  int none = 0;
  if (progress) progress->ReadError.compare_exchange_strong(none, error);
}

}  // namespace SignalFile

namespace {

// Opens fileName for reading if it names a regular file; -1 otherwise. The
// open itself never waits (a FIFO without a writer, a device), and nothing
// but a regular file is ever read, so a load neither blocks nor runs on
// without end. The descriptor stays non-blocking: a file on disk reads the
// same either way, while a kernel file that only looks regular (such as
// /proc/kmsg, whose read waits for the next message) fails at once instead
// of holding the load. size is set to the file's size.
int OpenRegularFile(const String& fileName, std::uint64_t& size) noexcept {
  SignalFile::TFileDescriptor file(open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) return -1;
  struct stat status;
  if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  size = static_cast<std::uint64_t>(status.st_size);
  return file.Release();
}

// Whether the name ends in .raw or .pcm, in any case.
bool HasRawName(const String& fileName) noexcept {
  if (fileName.size() < 4) return false;
  String extension = fileName.substr(fileName.size() - 4);
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension == ".raw" || extension == ".pcm";
}

}  // namespace

void ReadSignalFile(const String& fileName, TSignalSamples& samples,
                    const TSignalFileOptions& options) noexcept {
  samples.Clear();
  SignalFile::ReportEnd(options.Progress, TSignalReadEnd::Whole, 0);
  if (options.Progress) {
    options.Progress->Reason.clear();
    options.Progress->SampleRate = 0;
  }
  std::uint64_t fileSize = 0;
  const SignalFile::TFileDescriptor file(OpenRegularFile(fileName, fileSize));
  if (file.Get() < 0) return;
  if (options.Progress) options.Progress->FileSize = fileSize;
  // By content first: a sound file whatever its name.
  const bool rawName = HasRawName(fileName);
  if (SignalFile::ReadSoundSignalFile(file.Get(), fileSize, rawName, samples, options)) return;
  if (rawName) {
    SignalFile::ReadRawSignalFile(file.Get(), fileSize, samples, options);
  } else {
    SignalFile::ReadTextSignalFile(file.Get(), fileSize, samples, options);
  }
}
