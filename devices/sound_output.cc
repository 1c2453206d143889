#include "devices/sound_output.h"

#include "core/sound/air_sound.h"
#include "core/sound/silent_sink.h"
#include "core/system/errors.h"
#include "devices/alsa_default_route.h"
#include "devices/paced_sink.h"
#include "devices/sound_file_sink.h"
#include "platform/key_edge_scheduler.h"

namespace cwsuite {
namespace {

// The default device: ALSA's, or the PulseAudio server it leads to spoken to
// directly (the same sink, through ALSA after all if that fails). A default
// the user did not name that cannot be opened is reported once and replaced
// by no sound.
std::unique_ptr<SoundSink> openDefaultDevice(const SoundChoice& choice,
                                             Clock& clock, TimePoint epoch,
                                             NoticeSink& notices,
                                             const SoundStyle& style) {
  if (const auto sink = pulseSinkBehindAlsaDefault()) {
    try {
      return openPulseSink(*sink, clock, epoch, notices, style,
                                         choice.latency);
    } catch (const DeviceError&) {
      // The plugin may still reach a server the client library does not.
    }
  }
  try {
    return openAlsaSink("default", clock, epoch, notices, style,
                                      choice.latency);
  } catch (const DeviceError& e) {
    if (choice.named) throw;
    notices.notice(std::string(e.what()) + "; going on without sound");
    return std::make_unique<SilentSink>();
  }
}

}  // namespace

SoundOutput::SoundOutput(std::unique_ptr<SoundSink> sink, Clock& clock,
                         Waiter& waiter, KeyEdgeScheduler* keyLine,
                         TimePoint epoch)
    : sink_(std::move(sink)),
      sequencer_(clock, waiter, *sink_, keyLine, epoch) {}

SoundOutput::~SoundOutput() {
  try {
    // Ends the timeline now; what is already on its way out is heard.
    sequencer_.request(kSilenceHertz, Ticks(0));
  } catch (...) {
    // The sink is closed by its own destructor below whatever happened here.
  }
}

std::unique_ptr<SoundOutput> openSoundOutput(const SoundChoice& choice,
                                             Clock& clock, Waiter& waiter,
                                             KeyEdgeScheduler* keyLine,
                                             NoticeSink& notices,
                                             const SoundStyle& wanted) {
  const SoundStyle style = settleSeed(wanted);
  const TimePoint epoch = clock.now();
  std::unique_ptr<SoundSink> sink;
  switch (choice.kind) {
    case SoundChoice::Kind::kNone:
      sink = std::make_unique<SilentSink>();
      break;
    case SoundChoice::Kind::kFile:
      sink = std::make_unique<SoundFileSink>(choice.name, notices, style,
                                             &clock, &waiter);
      break;
    case SoundChoice::Kind::kAlsa:
      sink = openAlsaSink(choice.name, clock, epoch, notices,
                                        style, choice.latency);
      break;
    case SoundChoice::Kind::kPulse:
      sink = openPulseSink(choice.name, clock, epoch, notices,
                                         style, choice.latency);
      break;
    case SoundChoice::Kind::kDefault:
      sink = openDefaultDevice(choice, clock, epoch, notices, style);
      break;
  }
  return std::make_unique<SoundOutput>(std::move(sink), clock, waiter, keyLine,
                                       epoch);
}

}  // namespace cwsuite
