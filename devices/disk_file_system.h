// The real file system: files on disk, read in blocks. Owned by the program's
// entry; program thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace core {

// Streams read the file in blocks of `blockSize` bytes, so memory stays flat
// whatever the file's size.
class DiskFileSystem final : public FileSystem {
 public:
  static constexpr std::size_t kDefaultBlockSize = 64 * 1024;
  explicit DiskFileSystem(std::size_t blockSize = kDefaultBlockSize)
      : blockSize_(blockSize) {}
  // Also "Permission denied", "Is a directory", or the system's own text.
  std::unique_ptr<ByteStream> openForReading(const std::string& path) override;

 private:
  std::size_t blockSize_;
};

}  // namespace core
