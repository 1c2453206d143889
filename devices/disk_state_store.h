// Statistics files on disk: read whole, replaced by a new file renamed over
// the old one, updated under a lock beside them. Owned by the program's entry; program thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/state_store.h"

namespace cwsuite {

class DiskStateStore final : public StateStore {
 public:
  std::optional<std::string> read(const std::string& path) override;
  // The new content goes to a new file beside `path` ("PATH.XXXXXX"),
  // flushed to the disk, then renamed over `path`, and the folder flushed:
  // a crash leaves the old content or the new, and at worst a stray new
  // file, never a mix.
  void replace(const std::string& path, const std::string& content) override;
  // The lock is flock(2) on "PATH.lock" beside the file, left in place.
  void update(const std::string& path,
              const std::function<std::string(const std::optional<std::string>&)>&
                  change) override;
  void checkWritable(const std::string& path) override;
  void makeFolders(const std::string& folder) override;
};

// Where programs keep their state: $XDG_STATE_HOME when it is an absolute
// path, else $HOME/.local/state; "" when neither is known.
std::string stateHome();

}  // namespace cwsuite
