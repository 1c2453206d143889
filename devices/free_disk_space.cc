#include "devices/free_disk_space.h"

#include <filesystem>
#include <system_error>

namespace cwsuite {

std::optional<std::uintmax_t> freeDiskSpace(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  if (error) return std::nullopt;
  return space.available;
}

}  // namespace cwsuite
