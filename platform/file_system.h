// Practice files, read one byte at a time.
//
// Promises: a stream gives the file's bytes in order up to its physical end
// or its first byte 0x1A. Implementations: devices/disk_file_system.h (the
// disk) and tests/support/memory_file_system.h (files held in memory). The opener
// owns each stream it returns; the file system and its streams are used from
// the program's thread only.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace cwsuite {

// A run-time report that ends the program (a file that cannot be opened).
// what() is the report's text, e.g. "File not found".
class RunTimeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The report for a file that is not there (its directory is).
class FileNotFound : public RunTimeError {
 public:
  FileNotFound() : RunTimeError("File not found") {}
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
  // Throws FileNotFound for a missing file, RunTimeError "Path not found"
  // for a missing directory, and a clear message for other causes.
  virtual std::unique_ptr<ByteStream> openForReading(
      const std::string& path) = 0;
};

}  // namespace cwsuite
