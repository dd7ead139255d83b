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

TSignalSamples::~TSignalSamples() { Clear(); }

void TSignalSamples::Grow() {
  if (Pieces()) {
    if (FData) {
      Flush();
      return;
    }
    // The buffer keeps room for a piece's history before its samples.
    const size_t capacity = std::min(FMinimumStep, MaxStoreSamples - TSignalPiece::MaxHistory);
    void* buffer = std::malloc((TSignalPiece::MaxHistory + capacity) * sizeof(int16_t));
    if (!buffer) throw std::bad_alloc();
    FData = static_cast<int16_t*>(buffer) + TSignalPiece::MaxHistory;
    FCapacity = capacity;
    return;
  }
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

TSignalPiece TSignalSamples::Piece(int16_t* run, size_t count) noexcept {
  TSignalPiece piece;
  piece.First = FHanded;
  piece.Samples = run;
  piece.Count = count;
  piece.History = FTailCount;
  std::memcpy(run - FTailCount, FTail, FTailCount * sizeof(int16_t));
  // run[-FTailCount] ... run[count - 1] are consecutive: their last ones
  // are the next piece's history.
  const size_t kept = std::min(TSignalPiece::MaxHistory, FTailCount + count);
  std::memcpy(FTail, run + count - kept, kept * sizeof(int16_t));
  FTailCount = kept;
  FHanded += count;
  return piece;
}

void TSignalSamples::Flush() {
  if (!Pieces() || FCount == 0) return;
  const TSignalPiece piece = Piece(FData, FCount);
  FCount = 0;
  (*FConsumer)(&piece, 1);
}

void TSignalSamples::HandOver(int16_t* const* runs, const size_t* counts, size_t count) {
  Flush();
  TSignalPiece pieces[64];
  for (size_t done = 0; done < count;) {
    size_t n = 0;
    for (; n < 64 && done + n < count; ++n) pieces[n] = Piece(runs[done + n], counts[done + n]);
    (*FConsumer)(pieces, n);
    done += n;
  }
}

bool TSignalSamples::ReserveExactly(size_t capacity) noexcept {
  if (Pieces()) return false;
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
  std::free(Pieces() && FData ? FData - TSignalPiece::MaxHistory : FData);
  FHanded = 0;
  FTailCount = 0;
  FData = nullptr;
  FCapacity = 0;
  FCount = 0;
}

TSampleArray TSignalSamples::TakeExact() {
  if (FCount == 0 || Pieces()) {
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
size_t& SignalSampleLimit() {
  static size_t limit = 0;
  return limit;
}
size_t& SignalPieceRangeBytes() {
  static size_t bytes = 0;
  return bytes;
}
}  // namespace Seams

namespace {

struct TFormatName {
  TSampleFormat Format;
  const char* Name;
  size_t Bytes;
};
constexpr TFormatName FormatNames[] = {
    {TSampleFormat::Auto, "auto", 0},   {TSampleFormat::Text, "text", 0},
    {TSampleFormat::U8, "u8", 1},       {TSampleFormat::S8, "s8", 1},
    {TSampleFormat::S16LE, "s16le", 2}, {TSampleFormat::S16BE, "s16be", 2},
    {TSampleFormat::S24LE, "s24le", 3}, {TSampleFormat::S24BE, "s24be", 3},
    {TSampleFormat::S32LE, "s32le", 4}, {TSampleFormat::S32BE, "s32be", 4},
    {TSampleFormat::F32LE, "f32le", 4}, {TSampleFormat::F32BE, "f32be", 4},
    {TSampleFormat::F64LE, "f64le", 8}, {TSampleFormat::F64BE, "f64be", 8},
};

}  // namespace

const char* SampleFormatName(TSampleFormat format) noexcept {
  for (const TFormatName& entry : FormatNames)
    if (entry.Format == format) return entry.Name;
  return "auto";
}

bool SampleFormatFromName(const String& name, TSampleFormat& format) noexcept {
  for (const TFormatName& entry : FormatNames) {
    if (name == entry.Name) {
      format = entry.Format;
      return true;
    }
  }
  return false;
}

size_t SampleFormatBytes(TSampleFormat format) noexcept {
  for (const TFormatName& entry : FormatNames)
    if (entry.Format == format) return entry.Bytes;
  return 0;
}

std::vector<TSampleFormat> RawSampleFormats() {
  std::vector<TSampleFormat> formats;
  for (const TFormatName& entry : FormatNames)
    if (entry.Bytes > 0) formats.push_back(entry.Format);
  return formats;
}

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

void LayoutDoesNotFit(TSignalFileProgress* progress, const String& reason) noexcept {
  if (progress) {
    progress->LayoutMismatch = true;
    try {
      progress->Reason = reason;
    } catch (...) {
      // No memory for the words: the end still says what happened.
    }
  }
  ReportEnd(progress, TSignalReadEnd::Unreadable, 0);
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

// Clears what a reading reports of how it ended.
void ResetEnd(TSignalFileProgress* progress) noexcept {
  SignalFile::ReportEnd(progress, TSignalReadEnd::Whole, 0);
  if (!progress) return;
  progress->Reason.clear();
  progress->SampleRate = 0;
  progress->LayoutMismatch = false;
  progress->StopLine = 0;
  progress->StopText.clear();
  progress->SamplesGiven = 0;
  progress->SamplesPromised = 0;
  progress->TooManySamples = false;
  progress->SampleLimit = 0;
}

// The options with the test hook's sample limit, when it sets one; a
// reading in pieces has none (nor the hook's) unless one below the
// default is set.
TSignalFileOptions Limited(const TSignalFileOptions& options, const TSignalSamples& samples) noexcept {
  TSignalFileOptions limited = options;
  if (samples.Pieces() && limited.MaxSamples == TSignalFileOptions::DefaultMaxSamples) {
    limited.MaxSamples = SIZE_MAX;
    return limited;
  }
  if (const size_t hook = Seams::SignalSampleLimit(); hook > 0)
    limited.MaxSamples = std::min(limited.MaxSamples, hook);
  return limited;
}

bool IsRawLayout(const TSignalLayout& layout) noexcept {
  return SampleFormatBytes(layout.Format) > 0 ||
         (layout.Format == TSampleFormat::Auto && layout.HasRawSettings());
}

}  // namespace

void ReadSignalFile(const String& fileName, TSignalSamples& samples,
                    const TSignalFileOptions& givenOptions) noexcept {
  samples.Clear();
  const TSignalFileOptions options = Limited(givenOptions, samples);
  ResetEnd(options.Progress);
  std::uint64_t fileSize = 0;
  const SignalFile::TFileDescriptor file(OpenRegularFile(fileName, fileSize));
  if (file.Get() < 0) return;
  if (options.Progress) options.Progress->FileSize = fileSize;
  const TSignalLayout& layout = options.Layout;
  if (IsRawLayout(layout)) {
    SignalFile::ReadRawSignalFile(file.Get(), fileSize, samples, options);
    return;
  }
  if (layout.Format == TSampleFormat::Text) {
    SignalFile::ReadTextSignalFile(file.Get(), fileSize, samples, options);
    return;
  }
  // By content first: a sound file whatever its name.
  const bool rawName = HasRawName(fileName) && !layout.HasTextSettings();
  if (SignalFile::ReadSoundSignalFile(file.Get(), fileSize, rawName, samples, options)) return;
  if (rawName) {
    SignalFile::ReadRawSignalFile(file.Get(), fileSize, samples, options);
  } else {
    SignalFile::ReadTextSignalFile(file.Get(), fileSize, samples, options);
  }
}

void ReadSignalStream(int fd, TSignalSamples& samples, const TSignalFileOptions& givenOptions) noexcept {
  samples.Clear();
  const TSignalFileOptions options = Limited(givenOptions, samples);
  ResetEnd(options.Progress);
  if (IsRawLayout(options.Layout)) {
    SignalFile::ReadRawStream(fd, samples, options);
  } else {
    SignalFile::ReadTextStream(fd, samples, options);
  }
}
