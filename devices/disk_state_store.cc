#include "devices/disk_state_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/file_system.h"

namespace cwsuite {
namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path,
                       int error) {
  throw RunTimeError(what + " " + path + ": " + std::strerror(error));
}

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Makes `directory` and the folders above it that are missing.
void makeDirectories(const std::string& directory) {
  if (directory.empty() || directory == "." || directory == "/") return;
  struct stat info {};
  if (::stat(directory.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) fail("cannot use", directory, ENOTDIR);
    return;
  }
  // Parents first: for /a/b/c with only /a there, the calls climb to /a, then make /a/b and /a/b/c
  // on the way back.
  makeDirectories(directoryOf(directory));
  // Another process may make the folder between the stat and this call, so EEXIST is no failure.
  if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
    fail("cannot make", directory, errno);
}

void writeAll(int fd, const std::string& content, const std::string& path) {
  std::size_t done = 0;
  while (done < content.size()) {
    // A write may take only part of what is left; the next one goes on from there.
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write", path, errno);
    }
    done += static_cast<std::size_t>(n);
  }
}

// The file a path names: symbolic links followed to their target, so that
// a link stays a link and its target is what is written (made when it is
// not there yet, in a folder that is).
std::string resolved(const std::string& path, int depth = 0) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  constexpr int kMostLinks = 40;
  if (depth == kMostLinks) fail("cannot use", path, ELOOP);
  std::vector<char> target(PATH_MAX);
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  if (n < 0 || static_cast<std::size_t>(n) == target.size())
    fail("cannot follow", path, n < 0 ? errno : ENAMETOOLONG);
  std::string next(target.data(), static_cast<std::size_t>(n));
  if (next.front() != '/') next = directoryOf(path) + "/" + next;
  return resolved(next, depth + 1);
}

// Holds an exclusive lock on "PATH.lock" while it lives. The lock is on a
// file of its own: the statistics file is replaced by a rename, and a lock
// on it would be left behind on the old file.
class PathLock {
 public:
  explicit PathLock(const std::string& path) {
    const std::string lock = path + ".lock";
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) fail("cannot lock", lock, errno);
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd_);
      fail("cannot lock", lock, error);
    }
  }
  ~PathLock() { ::close(fd_); }
  PathLock(const PathLock&) = delete;
  PathLock& operator=(const PathLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

std::optional<std::string> DiskStateStore::read(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("cannot read", path, errno);
  }
  std::string content;
  std::vector<char> block(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept before the close, which may change errno.
      const int error = errno;
      ::close(fd);
      fail("cannot read", path, error);
    }
    if (n == 0) break;
    content.append(block.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

void DiskStateStore::replace(const std::string& given,
                             const std::string& content) {
  const std::string path = resolved(given);
  const std::string directory = directoryOf(path);
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) fail("cannot write", path, errno);
  try {
    writeAll(fd, content, temporary);
    if (::fsync(fd) != 0) fail("cannot write", temporary, errno);
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  ::close(fd);
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    fail("cannot write", path, error);
  }
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void DiskStateStore::update(
    const std::string& given,
    const std::function<std::string(const std::optional<std::string>&)>&
        change) {
  const std::string path = resolved(given);
  PathLock lock(path);
  replace(path, change(read(path)));
}

void DiskStateStore::checkWritable(const std::string& given) {
  const std::string path = resolved(given);
  // The new file is made beside the old one and renamed over it: the folder
  // must take a new file, and a file already there must be writable.
  const std::string directory = directoryOf(path);
  if (::access(directory.c_str(), W_OK | X_OK) != 0)
    fail("cannot write", path, errno);
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) fail("cannot write", path, EISDIR);
    if (::access(path.c_str(), W_OK) != 0) fail("cannot write", path, errno);
  } else if (errno != ENOENT) {
    fail("cannot write", path, errno);
  }
}

void DiskStateStore::makeFolders(const std::string& folder) {
  makeDirectories(folder);
}

std::string stateHome() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/state";
  return "";
}

}  // namespace cwsuite
