// What a program is given to run with: the devices of the machine, opened by
// its entry (main) from devices/, or in tests their virtual twins from
// tests/support. Every device is borrowed and must outlive the run. Used from
// the program's thread only, except where a device's own header allows more
// (the clock and the key-line scheduler may be called from any thread).
#pragma once

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/key_input.h"
#include "platform/keying_line.h"
#include "platform/time_of_day.h"
#include "platform/tone_sound.h"
#include "platform/key_edge_scheduler.h"

namespace cwsuite {

struct Platform {
  Clock& clock;
  KeyInput& keys;
  // Tones and silences; the key line follows its keyed tones.
  ToneSound& sound;
  FileSystem& files;
  TimeOfDay& timeOfDay;
  // The key line's timing, released at once when Ctrl-Break ends a run; null
  // when there is no key line.
  KeyEdgeScheduler* keyLineScheduler = nullptr;
  // Standard input or output is not a terminal.
  bool inputRedirected = false;
  bool outputRedirected = false;
};

}  // namespace cwsuite
