// Practice files read one byte at a time, and the time of day; both behind
// interfaces so tests can give them from memory.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

namespace core {

// A run-time report that ends the program (a file that cannot be opened).
// what() is the report's text, e.g. "File not found".
class RunTimeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file open for sequential reading. Owned by its opener; program thread only.
class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // True at the physical end or at the first byte 0x1A.
  virtual bool atEnd() = 0;
  // REQUIRES: !atEnd().
  virtual unsigned char readByte() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Throws RunTimeError: "File not found" for a missing file, "Path not found"
  // for a missing directory, and a clear message for other causes.
  virtual std::unique_ptr<ByteStream> openForReading(
      const std::string& path) = 0;
};

// The real file system. Streams read the file in blocks of `blockSize`
// bytes, so memory stays flat whatever the file's size.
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

class TimeOfDay {
 public:
  virtual ~TimeOfDay() = default;
  // "HH:MM:SS", rounded to the nearest second.
  virtual std::string now() = 0;
};

// The local time of the machine.
class SystemTimeOfDay final : public TimeOfDay {
 public:
  std::string now() override;
};

// "HH:MM:SS" of a time of day rounded to the nearest second: hundredths of 50
// or more add one second, carrying into the minutes and hours; 23:59:59.50
// and later wrap to "00:00:00". REQUIRES: fields in their ranges.
std::string roundedTimeOfDay(int hours, int minutes, int seconds,
                             int hundredths);

}  // namespace core
