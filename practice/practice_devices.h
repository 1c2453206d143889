// The devices a practice run works with: the platform and the console model
// on it, borrowed by the engine for one run. Only the break handler holds the
// raw devices; the engine's parts get PracticeConsole and SteppedSound.
// Program thread only.
#pragma once

#include "core/console/keyboard.h"
#include "core/console/screen.h"
#include "platform/platform.h"

namespace cwsuite::practice {

// The platform and the console model on it (the screen the terminal mirrors,
// the keyboard fed from platform.keys), borrowed by the engine for one run;
// every device must outlive it.
struct PracticeDevices : cwsuite::Platform {
  cwsuite::Screen& screen;
  cwsuite::Keyboard& keyboard;
};

}  // namespace cwsuite::practice
