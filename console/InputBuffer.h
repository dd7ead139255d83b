#pragma once

#include <streambuf>

// The input side of a stream over a file descriptor, read with read(2). A
// read that fails (a directory, an I/O error) throws std::system_error with
// its errno, so that the stream is told a failure apart from the end of the
// input, which read(2) reports as 0 bytes. A descriptor that is not open
// (EBADF: the program was started without standard input) is an input that
// has ended.
class InputBuffer : public std::streambuf {
 public:
  explicit InputBuffer(int fd) : fd_(fd) {}

 protected:
  int_type underflow() override;

 private:
  int fd_;
  char buffer_[4096];
};
