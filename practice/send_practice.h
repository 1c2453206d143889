// The sending practice run (--send): the drill of practice/send_drill.h over
// a hand key, at the speed and pitch the run options give, its record kept
// beside the receive statistics. Program thread only.
#pragma once

#include <functional>

#include "core/paddle/hand_key.h"
#include "platform/contact_input.h"
#include "platform/keying_line.h"
#include "practice/edition.h"
#include "practice/practice_loop.h"
#include "practice/practice_console.h"
#include "practice/practice_devices.h"
#include "practice/stepped_sound.h"
#include "practice/run_options.h"

namespace cwsuite::practice {

inline constexpr int kDefaultSendItems = 10;
inline constexpr float kDefaultSendSpeed = 20;

struct SendOptions {
  cwsuite::KeyerMode mode = cwsuite::KeyerMode::kIambicB;
  bool swap = false;
  cwsuite::Nanos debounce = std::chrono::milliseconds(5);
  // The line keyed with the side tone as heard, instead of at once.
  bool lineFollowsTone = false;
  // Characters per item; 1 drills single characters.
  int groupLength = 5;
};

// Runs the drill: items from the practice file given as --source, else the
// Koch lesson's characters (--koch), else the alphabet's letters and digits;
// --groups of them (default 10), at --wpm (default 20). `line` (null for
// none) is keyed by the hand key; it must have no other writer meanwhile.
// `present` (may be empty) brings the terminal up to date; it is called
// before each wait on the hand key, as the keyboard calls its idle hook.
// Returns the exit status as BreakHandler::run gives it.
int runSendPractice(const Edition& edition, PracticeDevices& devices, const RunOptions& options,
                    const SendOptions& send, cwsuite::ContactInput& paddle, cwsuite::KeyingLine* line,
                    const Statistics& history, PracticeRecord& record,
                    std::function<void()> present = {});

}  // namespace cwsuite::practice
