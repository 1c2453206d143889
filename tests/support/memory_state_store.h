// The statistics files of the tests, in memory. Program thread only.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/file_system.h"
#include "platform/state_store.h"

namespace test_support {

// Keeps contents in a map by path, which a test can preset or inspect directly through the public
// members. Both ways of writing end in replace(), which asks checkWritable() first, so a refused
// write is neither counted nor stored.
class MemoryStateStore final : public cwsuite::StateStore {
 public:
  std::optional<std::string> read(const std::string& path) override {
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  void replace(const std::string& path, const std::string& content) override {
    checkWritable(path);
    ++replacements;
    files[path] = content;
  }
  void update(const std::string& path,
              const std::function<std::string(const std::optional<std::string>&)>&
                  change) override {
    // The change runs before the write check, so for a read-only path it is still called and then
    // replace() throws. A missing file reaches it as nullopt, and one update counts as one
    // replacement.
    replace(path, change(read(path)));
  }
  void checkWritable(const std::string& path) override {
    if (readOnly.count(path) != 0)
      throw cwsuite::RunTimeError("cannot write " + path + ": Permission denied");
  }
  void makeFolders(const std::string& folder) override { folders.insert(folder); }

  std::map<std::string, std::string> files;
  // Paths that cannot be written.
  std::set<std::string> readOnly;
  std::set<std::string> folders;
  int replacements = 0;
};

}  // namespace test_support
