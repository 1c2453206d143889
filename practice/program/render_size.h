// How long a rendered run sounds and how large its sound file grows, told
// before it starts: a random run's groups or minutes, or a practice file's
// size, at the run's speed. Estimates (a group counts as a word of PARIS);
// pure functions, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "practice/program/render_run.h"

namespace cwsuite::practice {

struct RenderSize {
  double seconds = 0;  // of sound
  double bytes = 0;    // of the sound file, about
};

// The size of `request`'s render; `sourceBytes` is the practice file's
// size. Nothing when there is no sound file or no speed to go by.
std::optional<RenderSize> renderSize(const RenderRequest& request,
                                     std::uintmax_t sourceBytes);

// The line that warns of a render larger than the `freeBytes` its disk
// has, naming its length and size; empty when it fits.
std::string renderSizeWarning(const RenderSize& size, const std::string& path,
                              std::uintmax_t freeBytes);

}  // namespace cwsuite::practice
