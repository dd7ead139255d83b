/*
 * Refills a stream's get area from a descriptor whenever it runs dry, passing on what one
 * successful read delivers.
 */
#include "console/InputBuffer.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

InputBuffer::int_type InputBuffer::underflow() {
  if (gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  ssize_t n = 0;
  do {
    n = read(fd_, buffer_, sizeof buffer_);
  } while (n < 0 && errno == EINTR);
  // A closed standard input (EBADF) has nothing to give: its end.
  if (n < 0 && errno != EBADF) {
    throw std::system_error(errno, std::generic_category(), "read");
  }
  if (n <= 0) {
    return traits_type::eof();
  }
  // The end follows n, not the array size: after 5 bytes, the sixth character calls underflow
  // again.
  setg(buffer_, buffer_, buffer_ + n);
  return traits_type::to_int_type(*gptr());
}
