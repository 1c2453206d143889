// Small files kept from run to run (the practice statistics), each read and
// replaced whole.
//
// Promises: replace() and update() never leave part of a file: after a crash
// at any moment the path holds the old content or the new, whole. A path
// that is a symbolic link is written through to the file it names.
// Implementations: devices/disk_state_store.h (files on disk) and
// tests/support/memory_state_store.h (in memory). Program thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace cwsuite {

class StateStore {
 public:
  virtual ~StateStore() = default;
  // The whole content of `path`; nullopt when there is no such file.
  // Throws RunTimeError when it exists and cannot be read.
  virtual std::optional<std::string> read(const std::string& path) = 0;
  // Puts `content` at `path` in one step; the folder must be there. Throws
  // RunTimeError when it cannot.
  virtual void replace(const std::string& path, const std::string& content) = 0;
  // Reads `path` (nullopt for none), hands it to `change` and puts what that
  // returns in its place, all under a lock that other stores of the same
  // path wait for: two updates at once each see the other's result. A throw
  // from `change` leaves the file as it was.
  virtual void update(
      const std::string& path,
      const std::function<std::string(const std::optional<std::string>&)>&
          change) = 0;
  // Throws RunTimeError naming `path` when replace() could not put a file
  // there now (its folder missing or closed, the file read-only).
  virtual void checkWritable(const std::string& path) = 0;
  // Makes `folder` and the missing folders above it, for this user only.
  virtual void makeFolders(const std::string& folder) = 0;
};

}  // namespace cwsuite
