// The real file system: files on disk, read in blocks. Owned by the program's
// entry; program thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "core/system/notice_sink.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/waiter.h"

namespace cwsuite {

// Streams read the file in blocks of `blockSize` bytes, so memory stays flat
// whatever the file's size.
//
// A FIFO, a terminal or another device may have nothing to give for as long
// as it likes. With a waiter, such a file is opened without blocking and,
// while it has nothing, the stream waits on `waiter` in short steps, so key
// presses and signals are taken in (Ctrl-Break and SIGTERM end the wait by
// the waiter's exception). Without one it is read as a plain file.
class DiskFileSystem final : public FileSystem {
 public:
  static constexpr std::size_t kDefaultBlockSize = 64 * 1024;
  // How long a stream waits on the waiter before it looks at the file again.
  static constexpr std::chrono::milliseconds kIdleStep{10};

  explicit DiskFileSystem(std::size_t blockSize = kDefaultBlockSize)
      : blockSize_(blockSize) {}
  // clock and waiter must outlive the file system and its streams. With
  // `notices`, a file that cannot be opened is also reported there, naming
  // it ("practice file NAME: File not found").
  DiskFileSystem(Clock& clock, Waiter& waiter, NoticeSink* notices = nullptr,
                 std::size_t blockSize = kDefaultBlockSize)
      : blockSize_(blockSize),
        clock_(&clock),
        waiter_(&waiter),
        notices_(notices) {}
  // Also "Permission denied", "Is a directory", or the system's own text.
  std::unique_ptr<ByteStream> openForReading(const std::string& path) override;

 private:
  std::unique_ptr<ByteStream> open(const std::string& path);

  std::size_t blockSize_;
  Clock* clock_ = nullptr;
  Waiter* waiter_ = nullptr;
  NoticeSink* notices_ = nullptr;
};

}  // namespace cwsuite
