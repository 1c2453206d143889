// The program's sound: the --sound choice opened as a tone sequencer over
// ALSA, a PulseAudio server, an audio file or nothing. The output owns the
// device and the sequencer; the program hands sequencer() on as its
// ToneSound. Program thread only.
#pragma once

#include <memory>
#include <string>

#include "core/sound/sound_option.h"
#include "core/sound/sound_style.h"
#include "core/sound/tone_sequencer.h"
#include "core/system/notice_sink.h"
#include "platform/clock.h"
#include "platform/keying_line.h"
#include "platform/sound_sink.h"
#include "platform/tone_sound.h"
#include "platform/waiter.h"
#include "platform/key_edge_scheduler.h"

namespace cwsuite {

class SoundOutput final {
 public:
  // clock, waiter and keyLine (may be null) must outlive this object.
  SoundOutput(std::unique_ptr<SoundSink> sink, Clock& clock, Waiter& waiter,
              KeyEdgeScheduler* keyLine, TimePoint epoch);
  // Ends the sound now (a file is completed up to now; a device plays out the
  // little it holds), the key line up if a tone held it, the device closed.
  // Never throws.
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // From a sound's place on the timeline to when it is heard.
  Nanos latency() const { return sink_->latency(); }
  // How long the screen waits to show what was written: the latency, once a
  // tone has been laid (the screen follows the ear); nothing before, so the
  // first screens come at once while the device starts.
  Nanos screenDelay() const {
    return sequencer_.sounded() ? latency() : Nanos(0);
  }
  SoundSink& sink() { return *sink_; }
  ToneSequencer& sequencer() { return sequencer_; }

 private:
  std::unique_ptr<SoundSink> sink_;
  ToneSequencer sequencer_;
};

// Opens the choice. With no option given (kDefault, not named), a default
// device that cannot be opened is reported in one line on `notices` and the
// run goes on without sound, with the same timing. A device the user named
// that cannot be opened throws DeviceError naming it. Later failures of the
// device are reported on `notices` too; it must outlive the output.
// The tones sound as `style` asks (its seed settled here when none is given).
std::unique_ptr<SoundOutput> openSoundOutput(const SoundChoice& choice,
                                             Clock& clock, Waiter& waiter,
                                             KeyEdgeScheduler* keyLine,
                                             NoticeSink& notices,
                                             const SoundStyle& style = {});

}  // namespace cwsuite
