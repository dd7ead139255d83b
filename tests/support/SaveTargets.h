#pragma once
// Places where a save must fail and leave what was there: a small file
// system that is full, a folder that takes no new file while its old file
// may still be written, and names that are not regular files. Each place
// says in Missing() why this machine cannot make it (empty when it could),
// for GTEST_SKIP.
//
// The full file system is a tmpfs mounted in a mount namespace of the
// calling thread's own (unshare), so nothing outside the test sees it and it
// goes with the test, also when the test dies. The folder without new files
// is a folder of mode 0555: as root, whom permission bits do not stop, the
// calling thread checks file access as the user nobody (setfsuid) while the
// folder lives. Both hold for the calling thread only: the save under test
// runs on it.

#include <fcntl.h>
#include <sched.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestFolder.h"

namespace save_targets {

inline std::string ErrorText(int error) { return std::strerror(error); }

// The names in a folder, sorted.
inline std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace save_targets

// A tmpfs of 64 KiB holding one file, `name` with `bytes`, and a filler file
// that takes every block left; it still takes new (empty) files.
class FullFileSystem {
 public:
  FullFileSystem(const std::string& name, const std::string& bytes) {
    ownNamespace_ = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    if (ownNamespace_ < 0) {
      missing_ = "the thread's mount namespace cannot be opened: " + save_targets::ErrorText(errno);
      return;
    }
    if (::unshare(CLONE_NEWNS) != 0) {
      missing_ = "no mount namespace of the test's own (unshare needs CAP_SYS_ADMIN): " +
                 save_targets::ErrorText(errno);
      return;
    }
    unshared_ = true;
    // Mounts made here stay here.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr) != 0) {
      missing_ = "mounts cannot be kept private: " + save_targets::ErrorText(errno);
      return;
    }
    if (::mount("sigmetra-full", folder_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=64k,mode=0755") != 0) {
      missing_ = "no tmpfs can be mounted: " + save_targets::ErrorText(errno);
      return;
    }
    mounted_ = true;
    oldFile_ = folder_.Write(name, bytes);
    const int filler = ::open(folder_.PathOf("filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string block(4096, 'f');
    int error = 0;
    for (std::size_t size = block.size(); size > 0 && filler >= 0;) {
      const ssize_t written = ::write(filler, block.data(), size);
      if (written < 0) {
        error = errno;
        break;
      }
      if (written < static_cast<ssize_t>(size)) size = 1;  // the last blocks one byte at a time
    }
    if (filler >= 0) ::close(filler);
    if (error != ENOSPC) missing_ = "the tmpfs did not fill up: " + save_targets::ErrorText(error);
  }
  ~FullFileSystem() {
    if (mounted_) ::umount2(folder_.Path().c_str(), MNT_DETACH);
    if (unshared_) ::setns(ownNamespace_, CLONE_NEWNS);
    if (ownNamespace_ >= 0) ::close(ownNamespace_);
  }
  FullFileSystem(const FullFileSystem&) = delete;
  FullFileSystem& operator=(const FullFileSystem&) = delete;

  const std::string& Missing() const { return missing_; }
  const std::string& Path() const { return folder_.Path(); }
  const std::string& OldFile() const { return oldFile_; }

 private:
  TestFolder folder_;
  int ownNamespace_ = -1;
  bool unshared_ = false;
  bool mounted_ = false;
  std::string oldFile_;
  std::string missing_;
};

// Makes the folder of an existing file take no new file while the file
// itself may still be written, for as long as the object lives.
class FolderWithoutNewFiles {
 public:
  static constexpr uid_t kNobody = 65534;

  explicit FolderWithoutNewFiles(const std::string& oldFile)
      : folder_(std::filesystem::path(oldFile).parent_path().string()) {
    asNobody_ = ::geteuid() == 0;
    if (asNobody_ &&
        (::chown(oldFile.c_str(), kNobody, kNobody) != 0 || ::chmod(oldFile.c_str(), 0644) != 0)) {
      missing_ = "the file cannot be given to the user nobody: " + save_targets::ErrorText(errno);
      asNobody_ = false;
      return;
    }
    ::chmod(folder_.c_str(), 0555);
    if (asNobody_) {
      ::setfsuid(kNobody);
      ::setfsgid(kNobody);
      if (static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) != kNobody) {
        missing_ = "file access cannot be checked as the user nobody (setfsuid needs CAP_SETUID)";
        Restore();
        return;
      }
    }
    const int writable = ::open(oldFile.c_str(), O_WRONLY | O_CLOEXEC);
    if (writable < 0) {
      missing_ = "the old file cannot be written: " + save_targets::ErrorText(errno);
      return;
    }
    ::close(writable);
    const std::string probe = folder_ + "/probe";
    const int created = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (created >= 0) {
      ::close(created);
      ::unlink(probe.c_str());
      missing_ = "permission bits do not keep this user from making files";
    }
  }
  ~FolderWithoutNewFiles() {
    Restore();
    ::chmod(folder_.c_str(), 0755);
  }
  FolderWithoutNewFiles(const FolderWithoutNewFiles&) = delete;
  FolderWithoutNewFiles& operator=(const FolderWithoutNewFiles&) = delete;

  const std::string& Missing() const { return missing_; }

 private:
  void Restore() {
    if (!asNobody_) return;
    ::setfsuid(0);
    ::setfsgid(0);
    asNobody_ = false;
  }

  std::string folder_;
  bool asNobody_ = false;
  std::string missing_;
};

// Names that exist and are not regular files, made in a folder of the
// test's own. Device nodes are made there too (as the null and the full
// device), so that a save that wrongly replaced one could never replace the
// system's; where no node can be made, the system's /dev/null and /dev/full
// stand in, which a user who cannot make nodes cannot replace either.
struct SpecialTarget {
  std::string what;  // the row's name
  std::string path;
  std::string kind;  // as the refusal names it
};

class SpecialTargets {
 public:
  explicit SpecialTargets(const std::string& ending) {
    const std::string fifo = folder_.PathOf("fifo" + ending);
    if (::mkfifo(fifo.c_str(), 0644) == 0) Add("a FIFO", fifo, "a FIFO (named pipe)");
    Add("a device", Node("null-device" + ending, 3, "/dev/null"), "a character device");
    const std::string full = folder_.PathOf("link-to-full" + ending);
    if (::symlink(Node("full-device", 7, "/dev/full").c_str(), full.c_str()) == 0)
      Add("a link to the full device", full, "a symbolic link to a character device");
    const std::string socketPath = folder_.PathOf("socket" + ending);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket >= 0 && socketPath.size() < sizeof(address.sun_path)) {
      std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
      if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        Add("a socket", socketPath, "a socket");
    }
    if (socket >= 0) ::close(socket);
    const std::string folder = folder_.PathOf("folder" + ending);
    if (::mkdir(folder.c_str(), 0755) == 0) Add("a folder", folder, "a folder");
    const std::string folderLink = folder_.PathOf("link-to-folder" + ending);
    if (::symlink(folder.c_str(), folderLink.c_str()) == 0)
      Add("a link to a folder", folderLink, "a symbolic link to a folder");
  }

  const std::vector<SpecialTarget>& All() const { return targets_; }
  const std::string& Folder() const { return folder_.Path(); }

  // What a name is: its type, device and link target, to compare after a
  // save.
  static std::string Identity(const std::string& path) {
    struct stat name {};
    if (::lstat(path.c_str(), &name) != 0) return "missing";
    std::string identity = std::to_string(name.st_mode & S_IFMT) + " " + std::to_string(name.st_rdev);
    if (S_ISLNK(name.st_mode)) {
      char target[4096];
      const ssize_t size = ::readlink(path.c_str(), target, sizeof(target));
      identity += " -> " + std::string(target, size > 0 ? static_cast<std::size_t>(size) : 0) + " " +
                  Identity(std::string(target, size > 0 ? static_cast<std::size_t>(size) : 0));
    }
    return identity;
  }

 private:
  void Add(const std::string& what, const std::string& path, const std::string& kind) {
    targets_.push_back({what, path, kind});
  }
  std::string Node(const std::string& name, unsigned minor, const std::string& system) {
    const std::string path = folder_.PathOf(name);
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) return path;
    return system;
  }

  TestFolder folder_;
  std::vector<SpecialTarget> targets_;
};
