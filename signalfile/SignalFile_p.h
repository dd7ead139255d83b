#pragma once
// Private to the signal file reader: what its readers of each kind share.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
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

// The reading of the open regular file fd of size bytes as raw samples
// of the layout's format (signed 16-bit little-endian for Auto), into
// samples (emptied first).
void ReadRawSignalFile(int fd, std::uint64_t size, TSignalSamples& samples,
                       const TSignalFileOptions& options) noexcept;

// ---- Delimited text (DelimitedText.cpp) ----

// The cell column (from 0) of the line [first, last) split at separator
// (TSignalLayout::Blanks: runs of blanks); false when the line has fewer.
bool FindCell(const char* first, const char* last, char separator, size_t column, const char*& cellFirst,
              const char*& cellLast) noexcept;
// The value of a cell that is a number (SignalLayout.h), with decimalMark.
bool CellNumber(const char* first, const char* last, char decimalMark, double& value) noexcept;
// value times scale as a sample: rounded, halves away from zero, clipped.
int16_t ScaledSample(double value, double scale) noexcept;
// What the text [first, last) says of its layout; complete when it is the
// whole text (else the text goes on after last).
TDelimitedPlan PlanDelimited(const char* first, const char* last, bool complete, const TSignalLayout& layout);
// Whether [first, last) holds nothing but blanks and line ends before its
// end or a NUL.
bool IsBlankText(const char* first, const char* last) noexcept;
// The line [first, last) cut to characters UTF-8 characters, control
// characters shown as '?'.
String CutLine(const char* first, const char* last, size_t characters);

// Reads the start of a text into head (grown as needed, up to PlanBytes)
// with readAt(to, most, offset) -> bytes (0 at the end, -1 on an error) and
// plans its delimited reading by options' layout into plan. False, with the
// reading's end reported (memory ran out, a read failed, the layout does
// not fit the text), when there is nothing to read.
bool PlanDelimitedReading(const std::function<ssize_t(char*, size_t, std::uint64_t)>& readAt,
                          const TSignalFileOptions& options, std::string& head,
                          TDelimitedPlan& plan) noexcept;

// The text reading of the stream fd as ReadSignalStream describes it.
void ReadTextStream(int fd, TSignalSamples& samples, const TSignalFileOptions& options) noexcept;

// The raw samples of the stream fd as ReadSignalStream describes them.
void ReadRawStream(int fd, TSignalSamples& samples, const TSignalFileOptions& options) noexcept;

// What a sound file's header says.
struct TSoundHeader {
  String Format;    // as libsndfile names the format ("WAV (Microsoft)")
  String Encoding;  // and its samples' encoding ("Signed 16 bit PCM")
  double SampleRate = 0;
  size_t Channels = 0;
  std::uint64_t Frames = 0;  // as the header promises
  String Error;              // a sound file that cannot be opened: why
};
// Reads the header of the open regular file fd of size bytes when it is a
// sound file; false when libsndfile does not recognise its content.
bool ReadSoundHeader(int fd, std::uint64_t size, TSoundHeader& header) noexcept;

// Ends a reading whose layout does not fit the file, for reason.
void LayoutDoesNotFit(TSignalFileProgress* progress, const String& reason) noexcept;

// The bytes of text the reader looks at to plan a delimited reading: the
// skipped lines and the header must lie within them.
constexpr size_t PlanBytes = 16 << 20;

}  // namespace SignalFile
