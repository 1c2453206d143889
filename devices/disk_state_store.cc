/*
 * Reads a state file whole, replaces one by way of a temporary file in the same folder, and finds
 * the base folder for such files. A replace runs in a fixed order: make the folder, write and
 * flush the temporary file, rename it, flush the folder. Errors up to the rename leave as
 * RunTimeError with the path and the system's text, while a file missing on read is an empty
 * optional.
 */
#include "devices/disk_state_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/file_system.h"

namespace core {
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

void DiskStateStore::replace(const std::string& path,
                             const std::string& content) {
  const std::string directory = directoryOf(path);
  makeDirectories(directory);
  // In the same folder, so the rename stays within one file system. mkstemp writes the real name
  // over the X's, and the later calls use that name.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) fail("cannot write", path, errno);
  try {
    writeAll(fd, content, temporary);
    // Flushed before the rename; otherwise a crash could leave the final name on content that
    // never reached the disk.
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

std::string stateHome() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/state";
  return "";
}

}  // namespace core
