// The command line of the two practice programs: every option they take,
// parsed into one ProgramOptions value, and what follows from it (the render
// request, where the statistics go). Program thread only; nothing here
// touches a device.
#pragma once

#include <optional>
#include <string>

#include "core/keyline/key_line_option.h"
#include "core/options/option_parser.h"
#include "core/paddle/paddle_option.h"
#include "core/sound/sound_option.h"
#include "core/sound/sound_style.h"
#include "practice/edition.h"
#include "practice/pileup/pileup_options.h"
#include "practice/program/pileup_render.h"
#include "practice/program/render_run.h"
#include "practice/run_options.h"
#include "practice/send_practice.h"

namespace cwsuite::practice {

struct ProgramOptions {
  cwsuite::SoundChoice sound;
  cwsuite::SoundStyle style;
  bool rateGiven = false;
  cwsuite::KeyLineChoice keyLine = cwsuite::defaultKeyLineChoice();
  RunOptions run;
  PileupOptions pileup;
  // The sending drill (--send) on the hand key --paddle names.
  bool sending = false;
  std::optional<cwsuite::PaddleChoice> paddle;
  SendOptions send;
  bool render = false;
  // --progress: "" for the terminal, else an .svg or .html file to write.
  std::optional<std::string> progress;
  bool help = false;
  bool version = false;
};

// The program's options, each stored into `options` (which must outlive the
// parser) as it is parsed. An edition without a key line has no --key-line.
cwsuite::OptionParser programOptionParser(const char* program,
                                       const Edition& edition,
                                       ProgramOptions& options);

RenderRequest renderRequest(const ProgramOptions& options);
PileupRenderRequest pileupRenderRequest(const ProgramOptions& options);
// The pileup trainer's options, given only by an edition that offers it;
// pileup must outlive the parser.
void addPileupOptions(cwsuite::OptionParser& parser, PileupOptions& pileup);

// The checks between the sending options; throws cwsuite::UsageError.
void checkSendOptions(const ProgramOptions& options);

// Where the statistics go: the file given, with a Koch lesson the program's
// file under the state folder, else nowhere (""). Throws cwsuite::UsageError
// when a Koch lesson has no state folder to go to.
std::string statisticsPathOf(const char* program, const RunOptions& run);

}  // namespace cwsuite::practice
