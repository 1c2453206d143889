// ALSA's own messages go to stderr, beside ours and over the screen; the
// errors its calls return say the same, and the program reports those once,
// in its own words. Any thread.
#pragma once

namespace cwsuite {

// From the first call on, ALSA prints nothing itself.
void silenceAlsaMessages();

}  // namespace cwsuite
