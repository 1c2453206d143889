// --render: the practice run on its own clock, as fast as the machine
// allows, into a sound file (or no sound) and a traced key line, with the
// text as a plain stream. Program thread only.
#pragma once

#include "core/keyline/key_line_option.h"
#include "core/sound/sound_option.h"
#include "core/sound/sound_style.h"
#include "core/system/notice_sink.h"
#include "practice/edition.h"
#include "practice/run_options.h"

namespace cwsuite::practice {

struct RenderRequest {
  cwsuite::SoundChoice sound;
  cwsuite::SoundStyle style;
  cwsuite::KeyLineChoice keyLine;
  RunOptions run;
};

// Throws cwsuite::UsageError, saying why, when the run cannot be rendered: a
// source that waits for the keyboard (none given, the keyboard, the
// response drill or a Koch lesson, a random run without --groups or
// --minutes), no --wpm, a
// live sound device, or a serial key line.
void checkRenderable(const Edition& edition, const RenderRequest& request);

// Runs it and returns the exit status as runPractice() does (128 + signal
// after SIGTERM/SIGHUP); a response question the options leave open is
// answered no. REQUIRES: checkRenderable() passed.
// A run whose output was lost (a full disk) ends at its next wait with 1.
int renderPractice(const Edition& edition, const RenderRequest& request,
                   cwsuite::NoticeLog& notices);

}  // namespace cwsuite::practice
