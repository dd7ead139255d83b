#pragma once
// Runs the real sigmetra as a child process the way a shell would with
// `ulimit -v` and a redirection: its address space limited (RLIMIT_AS, set in
// the child before exec), its standard input a descriptor the test opened
// and placed (a file at an offset, a device) or a pipe fed by a process of
// its own (some bytes, then NUL bytes for as long as they are read). Output,
// messages, the exit status or the signal that ended it, all within a
// deadline, after which the child is killed.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

struct TLimitedRun {
  bool Ended = false;  // false: killed at the deadline
  int Status = -1;     // the exit status, -1 when a signal ended it
  int Signal = 0;      // the signal that ended it, 0 when it exited
  std::string Out;
  std::string Err;
};

struct TLimitedInput {
  int Fd = -1;        // standard input as it stands; -1 and no Pipe: /dev/null
  bool Pipe = false;  // a pipe fed with Bytes, then with NULs while EndlessNul
  std::string Bytes;
  bool EndlessNul = false;
};

inline TLimitedRun RunLimited(const std::string& program, const std::vector<std::string>& arguments,
                              std::size_t addressSpace, const TLimitedInput& input,
                              std::chrono::milliseconds timeout) {
  TLimitedRun run;
  int out[2], err[2], in[2] = {-1, -1};
  if (pipe(out) != 0 || pipe(err) != 0 || (input.Pipe && pipe(in) != 0)) return run;
  pid_t feeder = -1;
  if (input.Pipe) {
    feeder = fork();
    if (feeder == 0) {
      signal(SIGPIPE, SIG_IGN);
      // Only the pipe's write end: the test must see the child's output end.
      for (int fd : {out[0], out[1], err[0], err[1], in[0]}) close(fd);
      const char* p = input.Bytes.data();
      std::size_t left = input.Bytes.size();
      while (left > 0) {
        const ssize_t put = write(in[1], p, left);
        if (put <= 0) _exit(0);
        p += put;
        left -= static_cast<std::size_t>(put);
      }
      static char zeros[65536];
      while (input.EndlessNul && write(in[1], zeros, sizeof zeros) > 0) {
      }
      _exit(0);
    }
  }
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int stdinFd = input.Pipe ? in[0] : input.Fd >= 0 ? input.Fd : open("/dev/null", O_RDONLY);
    dup2(stdinFd, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    for (int fd : {out[0], out[1], err[0], err[1], in[0], in[1]})
      if (fd > STDERR_FILENO) close(fd);
    if (addressSpace > 0) {
      const rlimit limit{addressSpace, addressSpace};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  if (input.Pipe) {
    close(in[0]);
    close(in[1]);
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool outOpen = true, errOpen = true;
  char buffer[65536];
  while (outOpen || errOpen) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        (i == 0 ? outOpen : errOpen) = false;
      } else {
        (i == 0 ? run.Out : run.Err).append(buffer, static_cast<std::size_t>(got));
      }
    }
  }
  if (outOpen || errOpen) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (feeder > 0) {
    kill(feeder, SIGKILL);
    waitpid(feeder, nullptr, 0);
  }
  close(out[0]);
  close(err[0]);
  run.Ended = !(outOpen || errOpen);
  if (WIFEXITED(status)) run.Status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.Signal = WTERMSIG(status);
  return run;
}
