// The program's thread laying, cutting and stopping sounds while the ALSA
// render thread reads them (null PCM), clean and with noise whose band
// follows each new pitch, and other stations keyed into the mix meanwhile:
// run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include "core/keyline/no_key_line.h"
#include "core/sound/tone_sequencer.h"
#include "core/sound/voice_mixer.h"
#include "core/system/clock_waiter.h"
#include "devices/paced_sink.h"
#include "devices/key_line_thread.h"
#include "devices/monotonic_clock.h"

namespace {

// Passes when no request fails and no notice is logged under a stream of interruptions; the order
// in which the threads meet is left to chance, so the sound itself is not compared.
TEST(AlsaSinkThreadTest, RequestsCutsAndStopsRaceTheRenderThreadSafely) {
  cwsuite::SoundStyle noisy;
  noisy.noiseDb = 10;
  noisy.fadeSeconds = 2;
  noisy.riseSeconds = 0.002;
  noisy.seed = 1;
  // The clean style goes first, then the noisy one, each with its own clock, sink and sequencer.
  for (const cwsuite::SoundStyle& style : {cwsuite::SoundStyle{}, noisy}) {
    SCOPED_TRACE(style.noiseDb ? "with noise" : "clean");
    cwsuite::MonotonicClock clock;
    cwsuite::ClockWaiter waiter(clock);
    cwsuite::NoKeyLine line;
    cwsuite::KeyLineThread keyLine(line, clock, cwsuite::initKeyingLine(line));
    cwsuite::NoticeLog notices;
    const cwsuite::TimePoint epoch = clock.now();
    auto sink = cwsuite::openAlsaSink("null", clock, epoch, notices, style);
    // Declared last and so destroyed first, while the sink and the key line it was given still
    // exist. It shares the sink's epoch, so both count the timeline from the same moment.
    cwsuite::ToneSequencer seq(clock, waiter, *sink, &keyLine, epoch);
    // The pitch climbs from 600 to 749 Hz, a new one each turn. Zero-length requests break in at
    // different periods, every third turn with a pitch and every seventh with silence, so at i =
    // 0, 21, 42 and so on both come back to back.
    for (int i = 0; i < 150; ++i) {
      seq.request(600 + i, cwsuite::Ticks(0.05f), true);
      if (i % 3 == 0) seq.request(600, cwsuite::Ticks(0));
      if (i % 7 == 0) seq.request(cwsuite::kSilenceHertz, cwsuite::Ticks(0));
      seq.request(cwsuite::kSilenceHertz, cwsuite::Ticks(0.02f));
    }
    seq.drain();
    const cwsuite::SoundCounters stats = sink->stats();
    EXPECT_FALSE(stats.failed);
    EXPECT_GT(stats.framesWritten, 0);
    EXPECT_EQ(notices.text(), "");
  }
}

TEST(AlsaSinkThreadTest, StationsKeyedWhileTheRenderThreadMixesThemAreSafe) {
  cwsuite::MonotonicClock clock;
  cwsuite::ClockWaiter waiter(clock);
  cwsuite::NoticeLog notices;
  cwsuite::SoundStyle style;
  style.noiseDb = 15;
  style.seed = 2;
  // The test keeps this shared pointer after the sink is opened with the style, and adds and keys
  // stations through it.
  style.voices = std::make_shared<cwsuite::VoiceMixer>();
  const cwsuite::TimePoint epoch = clock.now();
  auto sink = cwsuite::openAlsaSink("null", clock, epoch, notices, style);
  cwsuite::ToneSequencer seq(clock, waiter, *sink, nullptr, epoch);
  std::vector<std::size_t> voices;
  // Added after the sink is open, at 400, 460 and so on up to 820 Hz.
  for (int v = 0; v < 8; ++v) {
    cwsuite::VoiceStyle voice;
    voice.hertz = 400 + 60 * v;
    voice.fadeSeconds = 3;
    voices.push_back(style.voices->addVoice(voice));
  }
  // Stations keyed a little ahead of now while the user's tones are laid.
  for (int i = 0; i < 60; ++i) {
    // The clock's time as a position on the sequencer's timeline, which the marks are given in:
    // each starts 0.2 s ahead of it and lasts 0.4 s.
    const cwsuite::Ticks now = seq.positionAt(clock.now());
    const cwsuite::KeyedMark mark[] = {{now + cwsuite::Ticks(0.2), now + cwsuite::Ticks(0.6)}};
    style.voices->key(voices[static_cast<std::size_t>(i) % voices.size()], mark);
    seq.request(700, cwsuite::Ticks(0.1f), true);
    seq.request(cwsuite::kSilenceHertz, cwsuite::Ticks(0.1f));
  }
  seq.drain();
  EXPECT_GT(style.voices->lastSample(), 0);
  EXPECT_FALSE(sink->stats().failed);
  EXPECT_EQ(notices.text(), "");
}

}  // namespace
