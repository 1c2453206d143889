/*
 * Lays rounds of callers one after another along a running time counted from the start of the
 * sound. answerCq is given that time and returns the round's end, and a random pause after the end
 * gives the next start. When the rounds are done, the timeline is filled with silence up to that
 * time and the render clock is moved to it. checkPileupRenderable has to pass first, since the
 * minutes are read without a test.
 */
#include "practice/program/pileup_render.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/sound/air_noise.h"
#include "core/sound/air_sound.h"
#include "core/sound/voice_mixer.h"
#include "core/system/clock_waiter.h"
#include "core/system/errors.h"
#include "core/system/render_clock.h"
#include "devices/disk_file_system.h"
#include "devices/sound_output.h"
#include "practice/pileup/pileup_calling.h"
#include "practice/pileup/pileup_field.h"
#include "practice/pileup/pileup_sound.h"

namespace cwsuite::practice {
namespace {

cwsuite::Ticks seconds(double s) {
  return std::chrono::duration_cast<cwsuite::Ticks>(std::chrono::duration<double>(s));
}

double secondsOf(cwsuite::Ticks t) { return std::chrono::duration<double>(t).count(); }

// "1:02.5"
std::string clockText(cwsuite::Ticks at) {
  // 62.5 s gives 1 whole minute and a rest of 2.5, padded to four characters as 02.5.
  const double s = secondsOf(at);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%04.1f", static_cast<int>(s / 60),
                std::fmod(s, 60.0));
  return text;
}

}  // namespace

void checkPileupRenderable(const PileupRenderRequest& request) {
  if (!request.run.minutes) {
    throw cwsuite::UsageError("--render --pileup needs --minutes to end");
  }
  using Sound = cwsuite::SoundChoice::Kind;
  if (request.sound.kind != Sound::kFile && request.sound.kind != Sound::kNone) {
    throw cwsuite::UsageError(
        "--render writes a sound file: give --sound=file:PATH or --sound=none");
  }
  // Only a file or none gets this far, so this refuses --stereo with --sound=none.
  if (request.style.stereo && request.sound.kind != Sound::kFile) {
    throw cwsuite::UsageError("--stereo places the callers in a sound file: give "
                           "--sound=file:PATH");
  }
}

int renderPileup(const Edition& edition, const PileupRenderRequest& request,
                 cwsuite::NoticeLog& notices,
                 std::vector<PileupStation>* stations) {
  const double centre = request.run.toneFrequency.value_or(edition.startPitch);
  PileupSound sound = pileupSound(request.style, request.pileup, centre);
  // The calls of --scp, read before anything starts.
  cwsuite::DiskFileSystem disk;
  PileupField field(edition.alphabet(), sound.pileup, centre, sound.loudest,
                    *sound.style.seed, knownCalls(request.pileup, disk));
  cwsuite::RenderClock clock;
  cwsuite::ClockWaiter waiter(clock);
  std::unique_ptr<cwsuite::SoundOutput> output = cwsuite::openSoundOutput(
      request.sound, clock, waiter, nullptr, notices, sound.style);
  // A rate of 0 means that opening the output has not opened the mix; the field needs it open
  // before it takes its voices.
  if (sound.style.voices->rate() == 0) sound.style.voices->open(request.style.rate);
  field.openVoices(*sound.style.voices);

  std::printf("Pileup of %zu stations around %.0f Hz, %g min:\n",
              field.stations().size(), centre, *request.run.minutes);
  for (const PileupStation& s : field.stations()) {
    // Levels are measured against the loudest: half its amplitude prints as -6.0 dB, the full
    // amplitude as 0.0.
    std::printf("  %-10s %-8s %4.0f Hz  %2.0f wpm  %5.1f dB%s%s%s%s\n", s.call.c_str(),
                s.exchange().c_str(),
                s.voice.hertz, static_cast<double>(s.fist.wordsPerMinute),
                20 * std::log10(s.voice.amplitude / sound.loudest),
                s.voice.chirpHertz != 0 ? "  chirp" : "",
                s.voice.driftHertz != 0 ? "  drift" : "",
                s.voice.edgeSeconds == 0 ? "  clicks" : "",
                s.voice.fadeSeconds ? "  qsb" : "");
  }
  const cwsuite::Ticks end = seconds(*request.run.minutes * 60);
  const std::vector<bool> everyone(field.stations().size(), true);
  // Seconds from a round's end to the next start. They are drawn from the field's own generator,
  // so an added draw there shifts the later pauses.
  std::uniform_real_distribution<double> pause(1.5, 3.5);
  cwsuite::Ticks at = seconds(0.5);
  // The end limits when a round may start, not when it stops: with 1 minute asked, a round
  // starting at 59 s is still laid in full and the sound runs past the minute.
  while (at < end) {
    const CallRound round =
        answerCq(field, at, sound.pileup.singleCall, everyone);
    std::printf("  %s ", clockText(at).c_str());
    for (const PileupCall& call : round.calls) {
      std::printf(" %s", field.stations()[call.station].call.c_str());
    }
    std::printf("\n");
    // The run station answers one of them, as the next CQ would come.
    at = round.end + seconds(pause(field.random()));
  }
  // The time now stands one pause after the last round: an end at 61 s and a pause of 2 s make it
  // 63 s.
  field.keepQrmTo(at);
  if (stations != nullptr) {
    // Those that called at least once.
    for (const PileupStation& s : field.stations()) {
      // The break adds a station once however often it sent, and the list keeps the field's order.
      for (const SentText& sent : field.transcript()) {
        if (sent.call == s.call) {
          stations->push_back(s);
          break;
        }
      }
    }
  }
  // The file runs on to where the next CQ would have come.
  cwsuite::ToneSequencer& timeline = output->sequencer();
  // This is the timeline's one request, so the silence spans the whole sound and timeAt(at) is its
  // end.
  timeline.request(cwsuite::kSilenceHertz, at);
  clock.sleepUntil(timeline.timeAt(at));
  std::fflush(stdout);
  // Closed before the notices are read, because output lost while closing the file is known only
  // then.
  output.reset();
  return notices.lost() ? 1 : 0;
}

}  // namespace cwsuite::practice
