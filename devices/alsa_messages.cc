/*
 * Replaces ALSA's error handler with one that does nothing.
 */
#include "devices/alsa_messages.h"

#include <alsa/asoundlib.h>

namespace cwsuite {
namespace {

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void silenceAlsaMessages() {
  // The comma drops the setter's result; the static makes the call happen once.
  static const bool quiet = (snd_lib_error_set_handler(quietAlsa), true);
  (void)quiet;
}

}  // namespace cwsuite
