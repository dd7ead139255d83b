#pragma once

// Runs a program as a child process with pipes on its standard input, output
// and error, for driving it like a user at a terminal would. Every wait has
// a deadline, so a program that hangs fails a test instead of hanging it.

#include <chrono>
#include <string>
#include <vector>

class ChildProcess {
 public:
  // Pipe: written by Write. Closed: no standard input at all. Endless: a
  // process of its own writes "1\n" into it for as long as it is read, as
  // `yes 1` would. File: the file named by inputFile, opened for reading by
  // the test before the child starts (so /proc/self/mem is the test's).
  enum class Input { Pipe, Closed, Endless, File };
  // Pipe: read into Output(). BrokenPipe: a pipe nobody reads, with SIGPIPE
  // ignored in the child, so a write fails with EPIPE. FullDevice: /dev/full,
  // where every write fails with ENOSPC. Closed: no standard output at all.
  enum class OutputTo { Pipe, BrokenPipe, FullDevice, Closed };

  // The program gets arguments after its name (none by default).
  ChildProcess(const std::string& path, Input input, OutputTo output = OutputTo::Pipe,
               const std::string& inputFile = "", const std::vector<std::string>& arguments = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes all of text to the child's standard input (ignores a child that
  // has stopped reading).
  void Write(const std::string& text);
  // Ends the child's standard input.
  void CloseInput();
  // Reads standard output until it ends with suffix or the deadline passes;
  // returns whether the suffix arrived.
  bool ReadUntil(const std::string& suffix, std::chrono::milliseconds timeout);
  // Collects the rest of the output and the exit status; returns false if
  // the child did not end before the deadline (it is then killed).
  bool Wait(std::chrono::milliseconds timeout);

  const std::string& Output() const { return output_; }
  const std::string& Errors() const { return errors_; }
  // The exit status, or -1 if the child did not exit normally.
  int ExitStatus() const { return exitStatus_; }

 private:
  bool Pump(std::chrono::steady_clock::time_point deadline, bool untilEnd, const std::string& suffix);

  int pid_ = -1;
  int feeder_ = -1;  // the writer of endless input
  int input_ = -1;
  int output_fd_ = -1;
  int errors_fd_ = -1;
  std::string output_;
  std::string errors_;
  int exitStatus_ = -1;
};
