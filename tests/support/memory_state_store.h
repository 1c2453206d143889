// The statistics files of the tests, in memory. Program thread only.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/state_store.h"

namespace test_support {

class MemoryStateStore final : public core::StateStore {
 public:
  std::optional<std::string> read(const std::string& path) override {
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  void replace(const std::string& path, const std::string& content) override {
    ++replacements;
    files[path] = content;
  }

  std::map<std::string, std::string> files;
  int replacements = 0;
};

}  // namespace test_support
