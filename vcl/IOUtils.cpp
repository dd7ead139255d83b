#include "vcl/IOUtils.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QSaveFile>
#include <algorithm>
#include <system_error>

#include "vcl/FileWrite_p.h"
#include "vcl/Qt_p.h"

namespace {

[[noreturn]] void Fail(const String& path, const String& cause) {
  throw EFCreateError("Cannot create file \"" + QuotedForMessage(path) + "\". " + cause);
}

String ErrorText(int error) { return std::generic_category().message(error); }

// What a file of this mode is, for a message; empty for a regular file.
String KindOf(mode_t mode) {
  if (S_ISREG(mode)) return String();
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

// Only a regular file, or a name that does not exist yet, is saved over: the
// new file takes the old one's place, which for a FIFO, a device or a socket
// would silently put a regular file where the special one was. A symbolic
// link is followed, as Qt's save file follows it, so the link stays and the
// file it names is replaced.
void RefuseAnythingButARegularFile(const String& path) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) {
    // A name that does not exist (or a link to one) becomes a new file.
    if (errno == ENOENT) return;
    Fail(path, ErrorText(errno));
  }
  const String kind = KindOf(target.st_mode);
  if (kind.empty()) return;
  struct stat name {};
  if (::lstat(path.c_str(), &name) == 0 && S_ISLNK(name.st_mode)) {
    char resolved[PATH_MAX];
    const String to =
        ::realpath(path.c_str(), resolved) ? " (\"" + QuotedForMessage(resolved) + "\")" : String();
    Fail(path, "It is a symbolic link to " + kind + to +
                   ", not to a regular file; only a regular file can be saved over.");
  }
  Fail(path, "It is " + kind + ", not a regular file; only a regular file can be saved over.");
}

// Writes all bytes to the descriptor; 0, or the error that stopped it.
int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, std::min<std::size_t>(size, SSIZE_MAX));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

// The bytes under a temporary name in the file's folder, renamed over the
// file once they are all on the disk. The bytes are written to the
// temporary file's descriptor directly, not through Qt's buffer, so that a
// failure is seen with its cause (Qt reports a short write, as on a full
// disk, as "Unknown error") and never discovered only while the file is
// closed. There is no direct-write fallback: a folder that takes no new file
// fails the save, and the old file stays as it was.
void ReplaceWith(const String& path, const char* data, std::size_t size) {
  RefuseAnythingButARegularFile(path);
  QSaveFile file(vcl::ToQString(path));
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) {
    const String cause = vcl::FromQString(file.errorString());
    // Qt's cause alone would not say why a file that may be written was not.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) Fail(path, cause);
    Fail(path, "No new file can be made in its folder to write the save to (" + cause +
                   "); a save never writes over the old file in place, so the file was left as it was.");
  }
  const int fd = file.handle();
  int error = fd < 0 ? EBADF : WriteAll(fd, data, size);
  // A file system may report a failed write only when the data reaches the
  // disk; EINVAL says that this one cannot be asked.
  if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (error != 0) {
    file.cancelWriting();  // the temporary file is removed, the old one kept
    Fail(path, ErrorText(error));
  }
  if (!file.commit()) Fail(path, vcl::FromQString(file.errorString()));
}

}  // namespace

namespace vcl {

void WriteWholeFile(const String& path, const std::function<bool(QIODevice& device, String& cause)>& write) {
  if (path.empty()) Fail(path, "No file name was given.");
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  String cause;
  if (!write(buffer, cause)) Fail(path, cause.empty() ? String("The data could not be written.") : cause);
  buffer.close();
  ReplaceWith(path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace vcl

void TFile::WriteAllText(const String& Path, const String& Contents) {
  if (Path.empty()) Fail(Path, "No file name was given.");
  ReplaceWith(Path, Contents.data(), Contents.size());
}
