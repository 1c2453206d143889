// The response drill: a character is sent again and again until the student
// types it; a wrong key is answered by a high tone. Program thread only.
#pragma once

#include <string>

#include "core/morse/morse_sender.h"
#include "platform/key_input.h"
#include "practice/practice_console.h"
#include "practice/practice_devices.h"
#include "practice/stepped_sound.h"
#include "practice/statistics.h"

namespace cwsuite::practice {

// The polls after a sending: each that finds no key waits 5 ms, so the
// student has one second to answer.
inline constexpr int kResponsePollLimit = 200;

// All references must outlive this object.
class ResponseDrill {
 public:
  ResponseDrill(PracticeConsole& console, cwsuite::ToneSound& sound,
                cwsuite::MorseSender& sender, const cwsuite::SendParameters& now)
      : console_(console), sound_(sound), sender_(sender), now_(now) {}

  // Sends the character of `row` until `character` is typed (a lower-case
  // letter counts as its capital) and tells how it went: right at the first
  // try only when typed before the first repeat, the answer time from the
  // heard end of the first sending to the first key. Throws cwsuite::InputEnded
  // once a redirected input has ended without the answer.
  Trial drill(int row, const std::string& character);

  // The trial of the last drill as far as it went: after a drill that ended
  // by a throw (Ctrl-Break, the end of input), its wrong keys so far.
  const Trial& lastTrial() const { return trial_; }

  // The last answer taken, capitalised as compared; "" before any.
  const cwsuite::PcKey& typedKey() const { return typedKey_; }

 private:
  PracticeConsole& console_;
  cwsuite::ToneSound& sound_;
  cwsuite::MorseSender& sender_;
  const cwsuite::SendParameters& now_;
  cwsuite::PcKey typedKey_;
  Trial trial_;
};

}  // namespace cwsuite::practice
