// Practice files read one byte at a time, and the time of day; both behind
// interfaces so tests can give them from memory.
#pragma once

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
  virtual std::unique_ptr<ByteStream> openForReading(const std::string& path) = 0;
};

// The real file system.
class DiskFileSystem final : public FileSystem {
 public:
  std::unique_ptr<ByteStream> openForReading(const std::string& path) override;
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

}  // namespace core
