/*
 * Serves reads from byte strings held in maps. Opening a path logs it, then looks for an injected
 * error, then for a file, and hands out a stream with its own copy of the bytes. The streams and
 * the file system share one counter, which a stream raises when made and lowers when destroyed.
 */
#include "tests/support/memory_file_system.h"

#include <utility>

namespace test_support {
namespace {

class MemoryByteStream final : public cwsuite::ByteStream {
 public:
  MemoryByteStream(std::string bytes, std::shared_ptr<int> openCount)
      : bytes_(std::move(bytes)), openCount_(std::move(openCount)) {
    ++*openCount_;
  }
  ~MemoryByteStream() override { --*openCount_; }

  // The text ends at the physical end or at the first byte 0x1A.
  bool atEnd() override {
    // The position stays on the 0x1A, so the answer remains true however often it is asked.
    return position_ >= bytes_.size() || bytes_[position_] == '\x1A';
  }
  unsigned char readByte() override {
    // Past the last byte, at() throws std::out_of_range.
    return static_cast<unsigned char>(bytes_.at(position_++));
  }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
  std::shared_ptr<int> openCount_;
};

}  // namespace

void MemoryFileSystem::add(std::string path, std::string bytes) {
  files_[std::move(path)] = std::move(bytes);
}

void MemoryFileSystem::failWith(std::string path, std::string message) {
  errors_[std::move(path)] = std::move(message);
}

std::unique_ptr<cwsuite::ByteStream> MemoryFileSystem::openForReading(
    const std::string& path) {
  opened_.push_back(path);
  // An injected error wins over a file added under the same path.
  if (auto error = errors_.find(path); error != errors_.end()) {
    throw cwsuite::RunTimeError(error->second);
  }
  auto file = files_.find(path);
  if (file == files_.end()) throw cwsuite::FileNotFound();
  return std::make_unique<MemoryByteStream>(file->second, openStreams_);
}

}  // namespace test_support
