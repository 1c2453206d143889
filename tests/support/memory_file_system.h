// Files and the time of day from memory, for tests: a FileSystem of named
// byte strings with injected open errors, and a TimeOfDay that says what it
// is told. Owned by the test; program thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/time_of_day.h"

namespace test_support {

// Streams stay valid after the file system is gone (they share the count of
// open streams only).
class MemoryFileSystem final : public cwsuite::FileSystem {
 public:
  // The file `path` holds `bytes` (0x1A and NUL included as given).
  void add(std::string path, std::string bytes);
  // Opening `path` throws cwsuite::RunTimeError(message), e.g. "Path not found".
  void failWith(std::string path, std::string message);

  // An unknown path throws cwsuite::FileNotFound.
  std::unique_ptr<cwsuite::ByteStream> openForReading(
      const std::string& path) override;

  // Every path asked for, in order, failed ones included.
  const std::vector<std::string>& opened() const { return opened_; }
  // Streams handed out and not yet destroyed.
  int openStreams() const { return *openStreams_; }

 private:
  std::map<std::string, std::string> files_;
  std::map<std::string, std::string> errors_;
  std::vector<std::string> opened_;
  std::shared_ptr<int> openStreams_ = std::make_shared<int>(0);
};

class FixedTimeOfDay final : public cwsuite::TimeOfDay {
 public:
  explicit FixedTimeOfDay(std::string text = "12:00:00")
      : text_(std::move(text)) {}
  void set(std::string text) { text_ = std::move(text); }
  std::string now() override {
    ++calls_;
    return text_;
  }
  int calls() const { return calls_; }

 private:
  std::string text_;
  int calls_ = 0;
};

}  // namespace test_support
