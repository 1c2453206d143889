// Small files kept from run to run (the practice statistics), each read and
// replaced whole.
//
// Promises: replace() never leaves part of a file: after a crash at any
// moment the path holds the old content or the new, whole. Implementations:
// devices/disk_state_store.h (files on disk) and tests/support/
// memory_state_store.h (in memory). Program thread only.
#pragma once

#include <optional>
#include <string>

namespace core {

class StateStore {
 public:
  virtual ~StateStore() = default;
  // The whole content of `path`; nullopt when there is no such file.
  // Throws RunTimeError when it exists and cannot be read.
  virtual std::optional<std::string> read(const std::string& path) = 0;
  // Puts `content` at `path` in one step, making missing folders. Throws
  // RunTimeError when it cannot.
  virtual void replace(const std::string& path, const std::string& content) = 0;
};

}  // namespace core
