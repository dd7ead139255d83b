#include "cli/SignalInput.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "cli/StreamedSound.h"

namespace {

std::string Reason(int cause) { return std::strerror(cause); }

// 303214388 as "303,214,388".
std::string GroupedNumber(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

}  // namespace

bool ReadingWasWhole(const TSignalFileProgress& progress, const std::string& shownName, std::uint64_t size,
                     std::size_t count, std::string& error) {
  const int cause = progress.ReadError;
  switch (progress.End.load()) {
    case TSignalReadEnd::Whole:
      // A reading that reports only the failed read still ends short.
      if (cause == 0) return true;
      error = "cannot read " + shownName + ": " + Reason(cause);
      return false;
    case TSignalReadEnd::MemoryRanOut: {
      error = "not enough memory to read " + shownName + ": it stopped ";
      if (size > 0) {
        const std::uint64_t kept = std::min<std::uint64_t>(progress.BytesKept, size);
        error += "at " +
                 std::to_string(
                     static_cast<unsigned>(static_cast<double>(kept) * 100.0 / static_cast<double>(size))) +
                 " % of the file (";
      } else {
        error += "after " + GroupedNumber(progress.BytesKept) + " bytes (";
      }
      error += GroupedNumber(count) + (count == 1 ? " sample)" : " samples)");
      return false;
    }
    case TSignalReadEnd::ReadFailed:
      error = cause == ENOMEM ? "not enough memory to read " + shownName
                              : "cannot read " + shownName + ": " + Reason(cause != 0 ? cause : EIO);
      return false;
    case TSignalReadEnd::FileShrank:
      error = shownName + " shrank while it was read";
      return false;
    case TSignalReadEnd::Unreadable:
      if (progress.LayoutMismatch) {
        error = shownName + ": " + progress.Reason;
        return false;
      }
      error = "cannot read " + shownName + ": " +
              (progress.Reason.empty() ? std::string("its content cannot be read")
                                       : QuotedForMessage(progress.Reason));
      return false;
    case TSignalReadEnd::Cancelled:
      break;
  }
  error = "the reading of " + shownName + " was cancelled";
  return false;
}

namespace {

// Reads the signal file at path by name; false with the reason when it
// was not read whole.
// The layout and the notes of the reading in hand.
struct TReadingContext {
  const TSignalLayout& Layout;
  TInputReading& Reading;
};

// Whether the reading that progress followed was whole, as ReadingWasWhole
// says, with its notes and a layout that does not fit kept in context.
bool Judge(const TSignalFileProgress& progress, const std::string& shownName, std::uint64_t size,
           TSignalSamples& samples, TReadingContext& context) {
  TInputReading& reading = context.Reading;
  reading.SampleRate = progress.SampleRate > 0 ? static_cast<std::uint32_t>(progress.SampleRate) : 0;
  if (!ReadingWasWhole(progress, shownName, size, samples.Count(), reading.Error)) {
    reading.LayoutMismatch = progress.End == TSignalReadEnd::Unreadable && progress.LayoutMismatch;
    samples.Clear();
    return false;
  }
  for (const String& note : ReadingNotes(progress)) reading.Notes.push_back(note);
  reading.TooManySamples = progress.TooManySamples;
  return true;
}

bool ReadFile(const std::string& path, const std::string& shownName, TSignalSamples& samples,
              TReadingContext& context) {
  TSignalFileProgress progress;
  TSignalFileOptions options;
  options.Progress = &progress;
  options.Layout = context.Layout;
  ReadSignalFile(path, samples, options);
  return Judge(progress, shownName, progress.FileSize, samples, context);
}

// The text of standard input read from descriptor fd, which gives it from
// its start (size bytes of it, 0 when not known).
bool ReadTextStream(int fd, std::uint64_t size, TSignalSamples& samples, TReadingContext& context) {
  TSignalFileProgress progress;
  TSignalFileOptions options;
  options.Progress = &progress;
  options.Layout = context.Layout;
  ReadSignalStream(fd, samples, options);
  return Judge(progress, "standard input", size, samples, context);
}

// Hands a stream on through a pipe, on a thread of its own: first the
// bytes already taken from it (its head), then the rest as it comes. The
// text reading reads the pipe as it would the stream itself; once it has
// stopped (at an invalid line or a NUL, long before the end perhaps), the
// relay stops too, even while it waits for input that may never come.
class TRelay {
 public:
  TRelay() = default;
  TRelay(const TRelay&) = delete;
  TRelay& operator=(const TRelay&) = delete;
  ~TRelay() { Stop(); }

  // Starts relaying head and then the rest of from; false with the reason
  // when no pipe or thread can be had.
  bool Start(const std::vector<char>& head, int from, std::string& error) {
    int data[2];
    int stop[2];
    if (pipe2(data, O_CLOEXEC) != 0) {
      error = "cannot read standard input: " + Reason(errno);
      return false;
    }
    FReadEnd = data[0];
    FWriteEnd = data[1];
    if (pipe2(stop, O_CLOEXEC) != 0) {
      error = "cannot read standard input: " + Reason(errno);
      return false;
    }
    FStopRead = stop[0];
    FStopWrite = stop[1];
    try {
      FThread = std::thread([this, &head, from] { Relay(head, from); });
    } catch (...) {
      error = "not enough memory to read standard input";
      return false;
    }
    return true;
  }
  int ReadEnd() const { return FReadEnd; }
  // Stops the relay and waits for it; the error number of a read of the
  // stream that failed, 0 when none did.
  int Stop() {
    // The write end fails with EPIPE once nobody reads; the stop pipe wakes
    // a relay that waits for input.
    CloseDescriptor(FReadEnd);
    if (FStopWrite >= 0) {
      const char wake = 0;
      while (write(FStopWrite, &wake, 1) < 0 && errno == EINTR) {
      }
    }
    if (FThread.joinable()) FThread.join();
    CloseDescriptor(FWriteEnd);
    CloseDescriptor(FStopRead);
    CloseDescriptor(FStopWrite);
    return FError;
  }

 private:
  static void CloseDescriptor(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  // Writes all of [text, text + size) to the pipe; false once nobody reads.
  bool Put(const char* text, std::size_t size) const {
    while (size > 0) {
      const ssize_t put = write(FWriteEnd, text, size);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      text += put;
      size -= static_cast<std::size_t>(put);
    }
    return true;
  }
  void Relay(const std::vector<char>& head, int from) {
    // A write to a pipe whose reader has gone raises SIGPIPE on the writing
    // thread: here it only ends the relay.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    if (Put(head.data(), head.size())) {
      char buffer[65536];
      for (;;) {
        pollfd ready[2] = {{from, POLLIN, 0}, {FStopRead, POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) {
          if (errno == EINTR) continue;
          FError = errno;
          break;
        }
        if (ready[1].revents != 0) break;
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
          if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
          FError = errno;
          break;
        }
        if (!Put(buffer, static_cast<std::size_t>(got))) break;
      }
    }
    // The end of the stream, or of its relay: the reading sees the end.
    CloseDescriptor(FWriteEnd);
  }

  int FReadEnd = -1;
  int FWriteEnd = -1;
  int FStopRead = -1;
  int FStopWrite = -1;
  int FError = 0;
  std::thread FThread;
};

// Takes the first line of the stream fd into head as it comes: up to its
// line end, a NUL byte, the stream's end, or more bytes than a number's
// line holds. True when it is a number's line: then the stream is text, told
// at once, while a writer may still be writing; no sound file's header
// begins so. False with error set when the stream cannot be read.
bool TakeFirstLine(int fd, std::vector<char>& head, int& error) {
  constexpr std::size_t kMostBytes = 64;
  char byte = 0;
  while (head.size() < kMostBytes) {
    const ssize_t got = read(fd, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      return false;
    }
    if (got == 0) break;
    head.push_back(byte);
    if (byte == '\r' || byte == '\n' || byte == '\0') break;
  }
  std::size_t length = head.size();
  if (length > 0 && (head[length - 1] == '\r' || head[length - 1] == '\n' || head[length - 1] == '\0')) {
    --length;
  } else if (length == kMostBytes) {
    return false;
  }
  std::int32_t value = 0;
  return length > 0 && TryStrToInt(head.data(), head.data() + length, value);
}

// Standard input as it stands: a regular file from the descriptor's offset,
// anything else as it comes; a sound file by its content, else text.
bool ReadStandardInput(TSignalSamples& samples, TReadingContext& context) {
  std::string& error = context.Reading.Error;
  const std::string shownName = "standard input";
  const TSignalLayout& layout = context.Layout;
  // Raw samples and text by the options: read as they are, never probed.
  if (SampleFormatBytes(layout.Format) > 0 || layout.Format == TSampleFormat::Text ||
      (layout.Format == TSampleFormat::Auto && layout.HasRawSettings()))
    return ReadTextStream(STDIN_FILENO, 0, samples, context);
  struct stat status;
  if (fstat(STDIN_FILENO, &status) != 0) {
    error = "cannot read standard input: " + Reason(errno);
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    error = "cannot read standard input: " + Reason(EISDIR);
    return false;
  }
  TSignalFileProgress progress;
  if (S_ISREG(status.st_mode)) {
    const off_t offset = lseek(STDIN_FILENO, 0, SEEK_CUR);
    if (offset < 0) {
      error = "cannot read standard input: " + Reason(errno);
      return false;
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    const auto start = static_cast<std::uint64_t>(offset);
    const std::uint64_t rest = size > start ? size - start : 0;
    // Read by position: the descriptor stays where it stands.
    TSoundStream sound(STDIN_FILENO, start, size);
    if (ReadSoundStream(sound, samples, progress, layout))
      return Judge(progress, shownName, rest, samples, context);
    if (sound.Error() != 0) {
      error = "cannot read standard input: " + Reason(sound.Error());
      return false;
    }
    return ReadTextStream(STDIN_FILENO, rest, samples, context);
  }
  std::vector<char> firstLine;
  int cause = 0;
  const bool text = TakeFirstLine(STDIN_FILENO, firstLine, cause);
  if (cause != 0) {
    error = "cannot read standard input: " + Reason(cause);
    return false;
  }
  TSoundStream sound(STDIN_FILENO, std::move(firstLine));
  if (!text && ReadSoundStream(sound, samples, progress, layout))
    return Judge(progress, shownName, 0, samples, context);
  if (sound.Error() != 0) {
    error = sound.Error() == ENOMEM ? "not enough memory to read standard input"
                                    : "cannot read standard input: " + Reason(sound.Error());
    return false;
  }
  // Not a sound: the bytes taken to tell are read again as the text's start.
  TRelay relay;
  if (!relay.Start(sound.Head(), STDIN_FILENO, error)) return false;
  const bool read = ReadTextStream(relay.ReadEnd(), 0, samples, context);
  cause = relay.Stop();
  if (read && cause != 0) {
    samples.Clear();
    error = "cannot read standard input: " + Reason(cause);
    return false;
  }
  return read;
}

}  // namespace

bool ReadSignalInput(const std::string& name, TSignalSamples& samples, std::string& error) {
  TInputReading reading;
  const bool read = ReadSignalInput(name, TSignalLayout(), samples, reading);
  error = reading.Error;
  return read;
}

bool ReadSignalInput(const std::string& name, const TSignalLayout& layout, TSignalSamples& samples,
                     TInputReading& reading) {
  samples.Clear();
  TReadingContext context{layout, reading};
  std::string& error = reading.Error;
  if (name == "-") return ReadStandardInput(samples, context);
  const std::string shownName = QuotedForMessage(name);
  // The reader says nothing of why a file gives no samples: look first.
  const int file = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) {
    error = "cannot read " + shownName + ": " + Reason(errno);
    return false;
  }
  struct stat status;
  const bool statted = fstat(file, &status) == 0;
  const int cause = errno;
  close(file);
  if (!statted) {
    error = "cannot read " + shownName + ": " + Reason(cause);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = "cannot read " + shownName + ": " +
            (S_ISDIR(status.st_mode) ? Reason(EISDIR)
                                     : std::string("not a regular file (- reads standard input)"));
    return false;
  }
  return ReadFile(name, shownName, samples, context);
}
