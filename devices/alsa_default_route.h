// Where ALSA's default PCM leads. When it is PulseAudio's plugin on the
// server's own defaults (Debian makes it so while a server runs), the
// programs speak to that server directly: the same sink, without the
// plugin's thread and buffer. Reads ALSA's configuration, its hooks
// included; any thread.
#pragma once

#include <optional>
#include <string>

namespace cwsuite {

// The sink ALSA's default device plays to through PulseAudio's plugin ("" for
// the server's default sink), or nothing when the default is anything else:
// another plugin or card, the pulse plugin on a server of its own, or no
// configuration ALSA can read.
std::optional<std::string> pulseSinkBehindAlsaDefault();

}  // namespace cwsuite
