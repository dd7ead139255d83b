/*
 * Forks and execs a program with its standard streams redirected, then talks to it through pipe
 * ends that the parent keeps. The constructor sets up the descriptors and starts the processes,
 * Pump moves whatever arrives into two growing strings, and ReadUntil and Wait are Pump with
 * different stopping rules. A descriptor or process id of -1 means closed or already reaped, which
 * lets cleanup be repeated without harm.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace {

void ClosePipe(int& fd) {
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  // The size test comes first because the unsigned subtraction would wrap around for a text
  // shorter than the suffix.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& path, Input input, OutputTo output,
                           const std::string& inputFile, const std::vector<std::string>& arguments) {
  // The array borrows the strings' own storage, which outlives the execv call; the path doubles as
  // argv[0].
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // Writing to a child that has ended must not kill the test.
  std::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // A pipe nobody reads: its read end is gone before the child starts.
  if (output == OutputTo::BrokenPipe) {
    ClosePipe(out[0]);
  }
  const int full = output == OutputTo::FullDevice ? open("/dev/full", O_WRONLY | O_CLOEXEC) : -1;
  if (output == OutputTo::FullDevice && full < 0) {
    throw std::runtime_error("cannot open /dev/full");
  }
  const int file = input == Input::File ? open(inputFile.c_str(), O_RDONLY | O_CLOEXEC) : -1;
  if (input == Input::File && file < 0) {
    throw std::runtime_error("cannot open " + inputFile);
  }
  if (input == Input::Endless) {
    feeder_ = fork();
    if (feeder_ < 0) {
      throw std::runtime_error("fork failed");
    }
    if (feeder_ == 0) {
      // If the feeder kept in[0], the pipe would still have a reader after the child ended and the
      // write would never fail with EPIPE. Keeping out[1] or err[1] would hold back end of file
      // from the parent.
      for (int fd : {in[0], out[0], out[1], err[0], err[1], full, file}) {
        if (fd >= 0) close(fd);
      }
      std::string answers;
      // 2048 answers of two bytes make 4096 bytes per write.
      for (int i = 0; i < 2048; ++i) answers += "1\n";
      // Ends when the reader has gone (SIGPIPE is ignored, so EPIPE).
      while (write(in[1], answers.data(), answers.size()) > 0 || errno == EINTR) {
      }
      _exit(0);
    }
  }
  pid_ = fork();
  if (pid_ < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    // The child inherits the ignored SIGPIPE only where a test asks for it.
    if (output != OutputTo::BrokenPipe) {
      std::signal(SIGPIPE, SIG_DFL);
    }
    if (input == Input::Closed) {
      close(STDIN_FILENO);
    } else if (input == Input::File) {
      dup2(file, STDIN_FILENO);
    } else {
      dup2(in[0], STDIN_FILENO);
    }
    dup2(err[1], STDERR_FILENO);
    switch (output) {
      case OutputTo::Pipe:
      case OutputTo::BrokenPipe:
        dup2(out[1], STDOUT_FILENO);
        break;
      case OutputTo::FullDevice:
        dup2(full, STDOUT_FILENO);
        break;
      case OutputTo::Closed:
        close(STDOUT_FILENO);
        break;
    }
    // The dup2 copies stay open. A leftover in[1] would make the child a writer of its own input,
    // so it would never see end of file.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      if (fd >= 0) close(fd);
    }
    execv(path.c_str(), argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  if (full >= 0) close(full);
  if (file >= 0) close(file);
  // The parent drops the child's ends, since its own copy of out[1] or err[1] would keep Pump from
  // ever reading end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  input_ = in[1];
  output_fd_ = out[0];
  errors_fd_ = err[0];
  if (input != Input::Pipe) {
    ClosePipe(input_);
  }
}

ChildProcess::~ChildProcess() {
  ClosePipe(input_);
  ClosePipe(output_fd_);
  ClosePipe(errors_fd_);
  for (int* pid : {&pid_, &feeder_}) {
    // A child reaped by Wait has pid_ -1 and is skipped, so a reused process id is not killed.
    if (*pid > 0) {
      kill(*pid, SIGKILL);
      waitpid(*pid, nullptr, 0);
    }
  }
}

void ChildProcess::Write(const std::string& text) {
  std::size_t done = 0;
  while (input_ >= 0 && done < text.size()) {
    const ssize_t n = write(input_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      ClosePipe(input_);  // the child stopped reading
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

void ChildProcess::CloseInput() { ClosePipe(input_); }

// Drains both streams together, so a child filling the error pipe cannot block while the parent
// waits for output.
bool ChildProcess::Pump(std::chrono::steady_clock::time_point deadline, bool untilEnd,
                        const std::string& suffix) {
  char buffer[4096];
  while (output_fd_ >= 0 || errors_fd_ >= 0) {
    // Only the very end of the collected output counts: "ab? " matches "? ", but "ab? c" does not.
    if (!untilEnd && EndsWith(output_, suffix)) {
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return false;
    }
    // poll ignores an entry whose descriptor is -1, so one stream may end before the other.
    pollfd fds[2] = {{output_fd_, POLLIN, 0}, {errors_fd_, POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) {
      return false;
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up also leads to read, which returns 0 once the pipe is empty and closes that
      // stream.
      if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
        continue;
      }
      int& fd = i == 0 ? output_fd_ : errors_fd_;
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? output_ : errors_).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ClosePipe(fd);
      }
    }
  }
  return untilEnd || EndsWith(output_, suffix);
}

bool ChildProcess::ReadUntil(const std::string& suffix, std::chrono::milliseconds timeout) {
  return Pump(std::chrono::steady_clock::now() + timeout, false, suffix);
}

bool ChildProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  if (!Pump(deadline, true, "")) {
    return false;
  }
  // End of file on both pipes can precede the exit itself, so the status is polled every
  // millisecond under the same deadline.
  while (true) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    usleep(1000);
  }
}
