#include "devices/disk_file_system.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace cwsuite {
namespace {

constexpr unsigned char kEndOfText = 0x1A;

// The directory part of a path, "." when it names none.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool isDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

[[noreturn]] void throwOpenError(const std::string& path, int error) {
  switch (error) {
    case ENOENT:
      // A missing file in a directory that exists, or a missing directory.
      if (isDirectory(directoryOf(path))) throw FileNotFound();
      throw RunTimeError("Path not found");
    case ENOTDIR:
      throw RunTimeError("Path not found");
    case EACCES:
    case EPERM:
      throw RunTimeError("Permission denied");
    case EISDIR:
      throw RunTimeError("Is a directory");
    default:
      throw RunTimeError(std::strerror(error));
  }
}

// How a stream waits while its file has nothing to give: not at all (a
// plain file), or on the waiter in short steps.
struct IdleWait {
  Clock* clock = nullptr;
  Waiter* waiter = nullptr;
};

class DiskByteStream final : public ByteStream {
 public:
  DiskByteStream(int fd, std::size_t blockSize, IdleWait idle)
      : fd_(fd), block_(blockSize == 0 ? 1 : blockSize), idle_(idle) {}
  ~DiskByteStream() override { ::close(fd_); }
  DiskByteStream(const DiskByteStream&) = delete;
  DiskByteStream& operator=(const DiskByteStream&) = delete;

  bool atEnd() override {
    if (ended_) return true;
    if (position_ == filled_ && !refill()) ended_ = true;
    // The text ends at the first 0x1A; nothing after it is handled.
    else if (block_[position_] == kEndOfText)
      ended_ = true;
    return ended_;
  }

  unsigned char readByte() override {
    if (atEnd()) throw RunTimeError("Input past end");
    return block_[position_++];
  }

 private:
  // Reads the next block; false at the physical end.
  bool refill() {
    for (;;) {
      if (idle_.waiter != nullptr && !readable()) {
        idle_.waiter->waitUntil(idle_.clock->now() + DiskFileSystem::kIdleStep);
        continue;
      }
      const ssize_t got = ::read(fd_, block_.data(), block_.size());
      if (got > 0) {
        position_ = 0;
        filled_ = static_cast<std::size_t>(got);
        return true;
      }
      if (got == 0) return false;
      if (errno == EAGAIN && idle_.waiter != nullptr) continue;
      if (errno != EINTR) throw RunTimeError("Device I/O error");
    }
  }

  // Whether a read now gives bytes or the end. A FIFO whose writer has not
  // come yet reads as its end; poll() tells it apart (no event until then).
  bool readable() {
    pollfd watch{fd_, POLLIN, 0};
    int ready;
    do {
      ready = ::poll(&watch, 1, 0);
    } while (ready < 0 && errno == EINTR);
    // An error is for the read to tell.
    return ready != 0;
  }

  int fd_;
  std::vector<unsigned char> block_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  IdleWait idle_;
};

}  // namespace

std::unique_ptr<ByteStream> DiskFileSystem::openForReading(
    const std::string& path) {
  try {
    return open(path);
  } catch (const RunTimeError& report) {
    if (notices_ != nullptr)
      notices_->notice("practice file " + path + ": " + report.what());
    throw;
  }
}

std::unique_ptr<ByteStream> DiskFileSystem::open(const std::string& path) {
  int fd = -1;
  // Without blocking when there is a waiter: opening a FIFO waits for a
  // writer, and that wait would take no keys in.
  const int flags =
      O_RDONLY | O_CLOEXEC | (waiter_ != nullptr ? O_NONBLOCK : 0);
  do {
    fd = ::open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throwOpenError(path, errno);
  // open() succeeds on a directory; reading it would not.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    throwOpenError(path, error);
  }
  IdleWait idle;
  if (waiter_ != nullptr && !S_ISREG(info.st_mode)) {
    idle = {clock_, waiter_};
  } else if (waiter_ != nullptr) {
    // A plain file always has its bytes: read as before.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  return std::make_unique<DiskByteStream>(fd, blockSize_, idle);
}

}  // namespace cwsuite
