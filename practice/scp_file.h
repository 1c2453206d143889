// A super-check-partial file, the list of active callsigns contest loggers
// use: one call per line, lines starting with '#' are comments, blank lines
// are passed over. Read whole through a cwsuite::FileSystem; values only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace cwsuite::practice {

class ScpFile {
 public:
  // Throws cwsuite::RunTimeError naming `name` when a line is not a callsign
  // (a damaged file, or not one of this kind) or no call is there at all.
  static ScpFile parse(std::string_view text, const std::string& name);
  // The file at `path`; a file that cannot be opened throws
  // cwsuite::RunTimeError naming it too.
  static ScpFile read(cwsuite::FileSystem& files, const std::string& path);

  // The calls in the file's order, upper case.
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  std::vector<std::string> calls_;
};

}  // namespace cwsuite::practice
