// The program's sound: the --sound choice opened as a tone sequencer over
// ALSA, an audio file or nothing, owning its device. Program thread only.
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

namespace core {

// The console bell: 800 Hz for a quarter of a second.
inline constexpr int kBeepHertz = 800;
inline constexpr float kBeepTicks = 4.55f;

class SoundOutput final : public ToneSound {
 public:
  // clock, waiter and keyLine (may be null) must outlive this object.
  SoundOutput(std::unique_ptr<SoundSink> sink, Clock& clock, Waiter& waiter,
              KeyLineScheduler* keyLine, TimePoint epoch);
  // Ends the sound now (a file is completed up to now; a device plays out the
  // little it holds), the key line up if a tone held it, the device closed.
  // Never throws.
  ~SoundOutput() override;
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  void request(int hertz, Ticks duration, bool keyed = false) override {
    sequencer_.request(hertz, duration, keyed);
  }
  void drain() override { sequencer_.drain(); }
  // Waits for what is playing, then starts the bell's tone (never keyed)
  // and returns while it sounds.
  void beep();

  // From a sound's place on the timeline to when it is heard.
  Nanos latency() const { return sink_->latency(); }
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
                                             KeyLineScheduler* keyLine,
                                             NoticeSink& notices,
                                             const SoundStyle& style = {});
// The same with another PCM standing for the default device.
std::unique_ptr<SoundOutput> openSoundOutput(const SoundChoice& choice,
                                             Clock& clock, Waiter& waiter,
                                             KeyLineScheduler* keyLine,
                                             NoticeSink& notices,
                                             const std::string& defaultPcm,
                                             const SoundStyle& style = {});

}  // namespace core
