// How much a file at a path could grow to: the space free to this user on
// the file system that holds the path's folder. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cwsuite {

// The bytes free for `path` (a file that may not exist yet), or nothing
// when its folder cannot be looked at.
std::optional<std::uintmax_t> freeDiskSpace(const std::string& path);

}  // namespace cwsuite
