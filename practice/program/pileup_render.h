// --render --pileup: the stations of a pileup calling, round after round as
// after a CQ, with nobody answering, into a sound file on the render clock;
// the stations and each round's callers listed on standard output. Program
// thread only.
#pragma once

#include "core/sound/sound_option.h"
#include "core/sound/sound_style.h"
#include "core/system/notice_sink.h"
#include "practice/edition.h"
#include <vector>

#include "practice/pileup/pileup_field.h"
#include "practice/pileup/pileup_options.h"
#include "practice/run_options.h"

namespace cwsuite::practice {

struct PileupRenderRequest {
  cwsuite::SoundChoice sound;
  cwsuite::SoundStyle style;
  PileupOptions pileup;
  RunOptions run;
};

// Throws cwsuite::UsageError when the pileup cannot be rendered: no --minutes,
// or an output other than a file or none; --stereo without a file.
void checkPileupRenderable(const PileupRenderRequest& request);

// Renders it; returns 0, or 1 when the sound file could not be written.
// The stations that called are put in `stations` when it is given.
int renderPileup(const Edition& edition, const PileupRenderRequest& request,
                 cwsuite::NoticeLog& notices,
                 std::vector<PileupStation>* stations = nullptr);

}  // namespace cwsuite::practice
