#pragma once
// Reading of a signal file: one integer sample per line, as the window's
// LoadSignalFile needs it, streamed.
//
// The result is exactly that of the plain reading, reading the whole file
// into a TStringList with LoadFromFile and converting line 0, 1, 2 and so on
// with StrToInt, keeping the low 16 bits of each value, until the first line
// that fails or the last line. In particular:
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
//   - nothing after the line that ends reading is read, so a read error
//     beyond it goes unnoticed;
//   - memory running out while samples are collected ends reading too, and
//     the samples collected so far remain (the plain reading would have none);
//   - reading stops after 2147483647 samples (the window's 32-bit count), as
//     if the next line were invalid.
// Qt-free: standard library and the run-time pieces only.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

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
      : minimumStep_(blockSize ? blockSize : 1) {}
  TSignalSamples(const TSignalSamples&) = delete;
  TSignalSamples& operator=(const TSignalSamples&) = delete;
  ~TSignalSamples() { Clear(); }

  size_t Count() const noexcept { return count_; }
  // Writes the Count() samples in order to out.
  void CopyTo(int16_t* out) const noexcept;

  void Add(int16_t sample) {
    if (count_ == capacity_) Grow();
    data_[count_++] = sample;
  }
  // Room for appending in place: the free places after the samples (grown
  // first when there are none; std::bad_alloc as for Add). Commit(n) then
  // takes the first n of them as samples.
  size_t Reserve(int16_t*& places) {
    if (count_ == capacity_) Grow();
    places = data_ + count_;
    return capacity_ - count_;
  }
  void Commit(size_t n) noexcept { count_ += n; }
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

  size_t minimumStep_;
  int16_t* data_ = nullptr;
  size_t capacity_ = 0;  // samples the buffer has room for
  size_t count_ = 0;
};

// Progress and cancellation of a load that runs on another thread.
struct TSignalFileProgress {
  std::atomic<std::uint64_t> FileSize{0};   // set once the file is open
  std::atomic<std::uint64_t> BytesRead{0};  // updated after every chunk
  std::atomic<bool> Cancel{
      false};  // set by another thread: reading ends before the next chunk, as if the next line were invalid
};

struct TSignalFileOptions {
  static constexpr size_t DefaultMaxSamples = 2147483647;

  size_t ChunkSize = 1024 * 1024;  // bytes read and converted at a time
  size_t MaxSamples = DefaultMaxSamples;
  // Where the reading reports its progress and looks for Cancel; none when
  // null. With Cancel set, the samples read so far remain the result.
  TSignalFileProgress* Progress = nullptr;
  // Called on the reading thread after every chunk with the bytes read so
  // far; empty in the program (a test makes a load slow with it).
  std::function<void(std::uint64_t bytesRead)> OnChunk;
};

// Replaces samples with those of the signal file fileName, by the rules
// above. Reports nothing: a file that is missing, unreadable or malformed
// just yields fewer samples or none.
void ReadSignalFile(const String& fileName, TSignalSamples& samples,
                    const TSignalFileOptions& options = {}) noexcept;
