#pragma once
// Reading of a signal file, as the window's LoadSignalFile and sigmetra need
// it: a sound file that libsndfile reads, raw signed 16-bit little-endian
// samples, or text of one integer sample per line (ReadSignalFile says which
// applies). Every reading puts the samples straight into one buffer and
// never holds the file whole.
//
// The text reading's result is exactly that of the plain reading, reading the
// whole file into a TStringList with LoadFromFile and converting line 0, 1, 2
// and so on with StrToInt, keeping the low 16 bits of each value, until the
// first line that fails or the last line. In particular:
//   - lines end at CR, LF or CR LF (LF CR and CR CR leave an empty line, which
//     is invalid); the text ends at the first NUL byte;
//   - a line is valid by the syntax of TryStrToInt (vcl/SysUtils.h), and
//     reading ends quietly at the first invalid line; the samples before it
//     are the result;
//   - a file that cannot be opened or read yields no samples, and so does a
//     name that is not a regular file (a FIFO, device, socket or directory),
//     which is never read and never blocks.
// It differs from the plain reading where the plain reading cannot be lean:
//   - the file is read in chunks of a fixed size and each line is converted
//     straight from its chunk; neither the whole file nor a list of its lines
//     is ever held, and nothing is allocated per line;
//   - nothing after the line that ends reading is converted, so a read error
//     beyond it goes unnoticed;
//   - memory running out while samples are collected ends reading too, and
//     the samples collected so far remain (the plain reading would have none);
//   - reading stops after 2147483647 samples (the window's 32-bit count), as
//     if the next line were invalid.
//
// A large text file is read on every core the process may run on: the file is
// cut into byte ranges that each begin at a line start, the lines of every
// range are counted, and then each range is converted into its own place of
// one array of exactly the lines counted; the first range that ends before
// its last line (an invalid line, a NUL) ends the samples. The result is the
// same samples as reading the file from its start on one thread. Should
// anything of that fail (memory, a thread, a read), the file is read again on
// one thread, which keeps as many samples as memory holds.
//
// Qt-free: standard library and the run-time pieces only.

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "vcl/SysUtils.h"

// Releases a sample array taken from TSignalSamples (C library memory).
struct TSampleArrayDeleter {
  void operator()(int16_t* samples) const noexcept { std::free(samples); }
};
// An array of samples of exactly the size it was taken with; null for none.
using TSampleArray = std::unique_ptr<int16_t[], TSampleArrayDeleter>;

// Samples in file order, in one contiguous buffer grown with realloc. For
// large buffers the C library grows by remapping pages, so growing never
// holds the samples twice, and under an address-space limit only the growth
// itself counts. Growth is geometric (half the capacity, at least the
// minimum step given to the constructor); when a growth cannot be had it is
// retried with half as much, down to the minimum step, and when even that
// fails Add and Reserve throw std::bad_alloc and every sample held stays.
class TSignalSamples {
 public:
  static constexpr size_t DefaultBlockSize = 256 * 1024;  // minimum growth in samples (512 KiB)

  explicit TSignalSamples(size_t blockSize = DefaultBlockSize) noexcept
      : FMinimumStep(blockSize ? blockSize : 1) {}
  TSignalSamples(const TSignalSamples&) = delete;
  TSignalSamples& operator=(const TSignalSamples&) = delete;
  ~TSignalSamples() { Clear(); }

  size_t Count() const noexcept { return FCount; }
  // Writes the Count() samples in order to out.
  void CopyTo(int16_t* out) const noexcept;

  void Add(int16_t sample) {
    if (FCount == FCapacity) Grow();
    FData[FCount++] = sample;
  }
  // Room for appending in place: the free places after the samples (grown
  // first when there are none; std::bad_alloc as for Add). Commit(n) then
  // takes the first n of them as samples.
  size_t Reserve(int16_t*& places) {
    if (FCount == FCapacity) Grow();
    places = FData + FCount;
    return FCapacity - FCount;
  }
  void Commit(size_t n) noexcept { FCount += n; }
  // Replaces the buffer, emptied, by one with room for exactly capacity
  // samples, whose places Places() gives; false (and no buffer) when memory
  // cannot be had.
  bool ReserveExactly(size_t capacity) noexcept;
  int16_t* Places() noexcept { return FData; }
  // Releases the buffer.
  void Clear() noexcept;
  // Hands over the samples in an array of exactly Count() of them (the
  // buffer shrunk in place) and leaves the store empty; null when there are
  // none. When the shrunk buffer cannot be had it throws std::bad_alloc and
  // the store keeps its samples.
  TSampleArray TakeExact();

 private:
  // Makes room for at least one more sample, or throws std::bad_alloc.
  void Grow();

  size_t FMinimumStep;
  int16_t* FData = nullptr;
  size_t FCapacity = 0;  // samples the buffer has room for
  size_t FCount = 0;
};

// How a reading ended. Whole is every end that the reading rules give the
// samples by: the file's end, the first invalid line, a NUL byte, the sample
// limit, a sound file's last frame. Every other end shortens the signal: the
// samples read before it remain, and the caller must say so.
enum class TSignalReadEnd : int {
  Whole,
  Cancelled,     // Cancel was set
  MemoryRanOut,  // room for more samples could not be had
  ReadFailed,    // a read of the file failed (ReadError holds the error number)
  FileShrank,    // the file ended before the size it had when it was opened
  Unreadable,    // the content cannot be read at all (Reason says why)
};

// Progress and cancellation of a load that runs on another thread.
struct TSignalFileProgress {
  std::atomic<std::uint64_t> FileSize{0};  // set once the file is open
  // Updated after every chunk. A text file read on several threads is read
  // twice (its lines counted, then converted): this is half the bytes of
  // both, so it still runs from 0 to FileSize.
  std::atomic<std::uint64_t> BytesRead{0};
  // Set by another thread: reading ends before the next chunk, as if the
  // next line were invalid; the samples kept are the file's first ones.
  std::atomic<bool> Cancel{false};
  // The error number of the first read of the file that failed, 0 while
  // none has. The samples are then what the reading keeps of such a file:
  // none of a text file, those before the failed read of raw samples or a
  // sound file.
  std::atomic<int> ReadError{0};
  // Set by the reading as it ends: how it ended, and how many bytes of the
  // file the samples kept were read from (for text, up to the start of the
  // line after the last sample kept; for sound and raw files, up to the end
  // of the last sample kept, header included).
  std::atomic<TSignalReadEnd> End{TSignalReadEnd::Whole};
  std::atomic<std::uint64_t> BytesKept{0};
  // Set by the reading of a sound file once it is open: its frames per
  // second, as its header gives them; 0 for text, raw samples and a header
  // without a rate.
  std::atomic<std::uint32_t> SampleRate{0};
  // With End Unreadable: why, in the decoder's words. Written by the
  // reading before it ends; read only after it has.
  String Reason;
};

struct TSignalFileOptions {
  static constexpr size_t DefaultMaxSamples = 2147483647;
  static constexpr size_t DefaultChunkSize = 256 * 1024;

  size_t ChunkSize = DefaultChunkSize;  // bytes read and converted at a time, per thread
  size_t MaxSamples = DefaultMaxSamples;
  // Threads that read a text file, or the samples of a raw file or of a
  // 16-bit PCM WAV, W64 or RF64 file: 0 chooses (one for a file of less than
  // 16 MiB, else one per core the process may run on, each range at least
  // 4 MiB); any other number is used as given, up to MaxThreads.
  unsigned Threads = 0;
  static constexpr unsigned MaxThreads = 64;
  // Where the reading reports its progress and looks for Cancel; none when
  // null. With Cancel set, the samples read so far remain the result.
  TSignalFileProgress* Progress = nullptr;
};

// A floating-point sample of full scale -1 to 1 as a 16-bit one: times
// 32768, the inverse of libsndfile's float reading of 16-bit samples (so a
// 16-bit recording stored as floats reads back exactly), rounded, clipped
// to the 16-bit range; not a number reads as 0.
inline int16_t FromFullScale(double value) noexcept {
  const double scaled = value * 32768.0;
  if (!(scaled == scaled)) return 0;
  if (scaled >= 32767.0) return 32767;
  if (scaled <= -32768.0) return -32768;
  return static_cast<int16_t>(std::lrint(scaled));
}

// Replaces samples with those of the signal file fileName: the one entry
// point for every kind of file. Which reading applies is decided by the
// file's content first, then by its name:
//   - a sound file that libsndfile recognises by its header (WAV, RF64, W64,
//     AIFF, FLAC, Ogg, MP3 ... whatever the installed library reads), whatever
//     its name: its samples as libsndfile's 16-bit reading gives them (16-bit
//     PCM exactly, other formats converted by libsndfile), the first channel
//     of several; a damaged file gives the samples before the damage, and
//     one that gives none is Unreadable, with libsndfile's reason;
//   - else a name ending in .raw or .pcm (in any case): signed 16-bit
//     little-endian samples, one channel, an odd last byte ignored (also
//     where libsndfile takes the content for a sound file it cannot open);
//   - else the text reading above.
// Only a regular file is ever read. Progress, Cancel, the sample limit and
// memory running out work alike for all three: the samples read so far
// remain. Reports, in the progress, how the reading ended and a read that
// failed (ReadError): a file that is missing, or text that is malformed,
// just yields fewer samples or none, with End Whole.
void ReadSignalFile(const String& fileName, TSignalSamples& samples,
                    const TSignalFileOptions& options = {}) noexcept;

// Replaces samples with those of the text that the stream fd gives from
// where it stands (standard input, a pipe, a regular file at its offset),
// read as it comes, chunk by chunk, by the text reading's rules: to its end,
// its first invalid line or its first NUL byte, nothing beyond. Only the
// samples are kept, never the text. A read that fails ends the reading with
// the samples before it, End ReadFailed and ReadError set; FileSize stays
// 0, BytesRead counts the bytes taken from the stream.
void ReadSignalStream(int fd, TSignalSamples& samples, const TSignalFileOptions& options = {}) noexcept;

// The file name extensions of the sound formats that the installed
// libsndfile reads (without the dot, raw samples left out), for the open
// dialog's entry.
std::vector<String> SoundFileExtensions();
