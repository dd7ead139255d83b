#include "cli/SignalInput.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

std::string Reason(int cause) { return std::strerror(cause); }

// Reads the signal file at path into samples; false with the reason when a
// read of it failed, which the reader would otherwise take for the file's
// end.
bool ReadFile(const std::string& path, const std::string& shownName, TSignalSamples& samples,
              std::string& error) {
  TSignalFileProgress progress;
  TSignalFileOptions options;
  options.Progress = &progress;
  ReadSignalFile(path, samples, options);
  if (const int cause = progress.ReadError; cause != 0) {
    samples.Clear();
    error = "cannot read " + shownName + ": " + Reason(cause);
    return false;
  }
  return true;
}

// Copies all of standard input, a pipe or terminal, into an anonymous
// regular file in memory, so that the reader, which reads regular files
// only, can read it by name. Returns its descriptor, or -1 with error set.
int CopyInputToMemory(std::string& error) {
  const int copy = memfd_create("sigmetra-input", MFD_CLOEXEC);
  if (copy < 0) {
    error = "cannot hold standard input: " + Reason(errno);
    return -1;
  }
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer.data(), buffer.size());
    if (got == 0) return copy;
    if (got < 0) {
      if (errno == EINTR) continue;
      error = "cannot read standard input: " + Reason(errno);
      close(copy);
      return -1;
    }
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = write(copy, buffer.data() + written, static_cast<std::size_t>(got - written));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        error = "cannot hold standard input: " + Reason(put < 0 ? errno : ENOSPC);
        close(copy);
        return -1;
      }
      written += put;
    }
  }
}

}  // namespace

bool ReadSignalInput(const std::string& name, TSignalSamples& samples, std::string& error) {
  samples.Clear();
  if (name == "-") {
    struct stat status;
    if (fstat(STDIN_FILENO, &status) != 0) {
      error = "cannot read standard input: " + Reason(errno);
      return false;
    }
    if (S_ISDIR(status.st_mode)) {
      error = "cannot read standard input: " + Reason(EISDIR);
      return false;
    }
    if (S_ISREG(status.st_mode)) return ReadFile("/proc/self/fd/0", "standard input", samples, error);
    const int copy = CopyInputToMemory(error);
    if (copy < 0) return false;
    const bool read = ReadFile("/proc/self/fd/" + std::to_string(copy), "standard input", samples, error);
    close(copy);
    return read;
  }
  // The reader says nothing of why a file gives no samples: look first.
  const int file = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) {
    error = "cannot read " + name + ": " + Reason(errno);
    return false;
  }
  struct stat status;
  const bool statted = fstat(file, &status) == 0;
  const int cause = errno;
  close(file);
  if (!statted) {
    error = "cannot read " + name + ": " + Reason(cause);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = "cannot read " + name + ": " +
            (S_ISDIR(status.st_mode) ? Reason(EISDIR)
                                     : std::string("not a regular file (- reads standard input)"));
    return false;
  }
  return ReadFile(name, name, samples, error);
}
