// The pileup at the keyboard, on the virtual platform: a contest played by
// the function keys, logged as the station sent it; the key line keyed by
// the user's own sending exactly and never by a station; Esc stopping a
// message at once; typed text sent key by key, Backspace taking back what
// is not sent yet.
#include "practice/pileup/pileup_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "core/console/keyboard.h"
#include "core/console/screen.h"
#include "core/sound/voice_mixer.h"
#include "cwdrill/cwdrill_edition.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_sound.h"
#include "tests/support/scripted_key_input.h"

namespace {

using namespace std::chrono_literals;

class PileupSessionTest : public ::testing::Test {
 protected:
  PileupSessionTest()
      : keys(clock),
        keyboard(clock, keys),
        sound(clock, keyboard),
        field(cwsuite::cwdrill::cwdrillEdition().alphabet(), makeOptions(), 600, 0.5, 7) {
    mixer.open(48000);
    field.openVoices(mixer);
  }
  static cwsuite::practice::PileupOptions makeOptions() {
    cwsuite::practice::PileupOptions o;
    o.callers = 1;
    o.singleCall = true;
    o.slowestWpm = o.fastestWpm = 40;
    o.myCall = "TE5T";
    return o;
  }
  cwsuite::TimePoint at(cwsuite::Nanos t) { return start + t; }
  void run() {
    cwsuite::practice::PileupSession session({clock, keyboard, screen, sound.sequencer()},
                                    cwsuite::cwdrill::cwdrillEdition().alphabet(), field,
                                    makeOptions(), 40, 600);
    session.run(std::nullopt);
    logged = session.contest().logged();
  }

  cwsuite::ManualClock clock;
  cwsuite::TimePoint start = clock.now();
  test_support::ScriptedKeyInput keys;
  cwsuite::Keyboard keyboard;
  test_support::RecordingSound sound;
  cwsuite::Screen screen;
  cwsuite::VoiceMixer mixer;
  cwsuite::practice::PileupField field;
  std::vector<cwsuite::practice::LoggedQso> logged;
};

TEST_F(PileupSessionTest, AContestByTheFunctionKeysIsLoggedAsTheStationSentIt) {
  const cwsuite::practice::PileupStation station = field.stations()[0];
  keys.at(at(100ms), cwsuite::scanKey(0x3B));  // F1: CQ TEST TE5T
  keys.textAt(at(6s), station.call);
  keys.at(at(6100ms), cwsuite::scanKey(0x3C));  // F2: CALL 599 001
  keys.textAt(at(14s), " " + station.number());
  keys.at(at(14100ms), cwsuite::scanKey(0x3D));  // F3: logs, TU TE5T
  keys.at(at(20s), cwsuite::scanKey(0x44));  // F10
  run();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].call, station.call);
  EXPECT_EQ(logged[0].exchange, station.number());
  EXPECT_FALSE(logged[0].busted());
  // He called after the CQ and sent his exchange after ours.
  const auto& sent = field.transcript();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0].text.substr(0, station.call.size()), station.call);
  bool exchanged = false;
  for (const auto& s : sent) exchanged = exchanged || s.text == station.exchange();
  EXPECT_TRUE(exchanged);
  EXPECT_GT(mixer.lastSample(), 0);

  // The line: on exactly while the user's own tones sound, each edge the
  // tone's; the stations' sending (in the mix) never moves it.
  const auto& tones = sound.sounds();
  const auto& line = sound.keyLineChanges();
  std::size_t edge = 0;
  for (const auto& tone : tones) {
    if (!tone.keyed) continue;
    ASSERT_LT(edge + 1, line.size());
    // To the nanosecond the line thread is handed its times in.
    EXPECT_NEAR(line[edge].first, tone.startTicks, 1e-7);
    EXPECT_TRUE(line[edge].second);
    EXPECT_NEAR(line[edge + 1].first, tone.endTicks, 1e-7);
    EXPECT_FALSE(line[edge + 1].second);
    edge += 2;
  }
  EXPECT_EQ(edge, line.size());
  EXPECT_GT(edge, 40u);  // CQ TEST TE5T, the call and exchange, TU TE5T
}

TEST_F(PileupSessionTest, EscapeStopsTheMessageAtOnceAndReleasesTheLine) {
  keys.at(at(100ms), cwsuite::scanKey(0x3B));  // F1
  keys.at(at(700ms), cwsuite::PcKey(1, 27));   // Esc, inside "CQ"
  keys.at(at(5s), cwsuite::scanKey(0x44));
  run();
  const double stop = cwsuite::Ticks(700ms).count();
  double lastTone = 0;
  for (const auto& tone : sound.sounds()) {
    if (tone.keyed) lastTone = std::max(lastTone, tone.endTicks);
  }
  // The key is seen after the character sounding (C, 14 units of 30 ms at
  // 40 wpm); the rest of "CQ TEST TE5T", 2.5 s more, is never sent.
  EXPECT_LE(lastTone, stop + cwsuite::Ticks(450ms).count());
  EXPECT_GE(sound.sink().cuts(), 1);
  ASSERT_FALSE(sound.keyLineChanges().empty());
  EXPECT_FALSE(sound.keyLineChanges().back().second);
  EXPECT_TRUE(logged.empty());
}

// The keyed tones of the user's sending, each as units of a dot at 40 wpm
// (30 ms), and when each starts.
struct Keyed {
  std::vector<long> units;
  std::vector<double> starts;  // seconds
};
Keyed keyedOf(const std::vector<test_support::RecordedSound>& sounds) {
  Keyed k;
  const double tick = cwsuite::Ticks(1s).count();
  for (const auto& tone : sounds) {
    if (!tone.keyed) continue;
    k.units.push_back(std::lround((tone.endTicks - tone.startTicks) / tick / 0.030));
    k.starts.push_back(tone.startTicks / tick);
  }
  return k;
}

TEST_F(PileupSessionTest, TypedTextGoesOutKeyByKeyAndBackspaceTakesBackWhatIsNotSent) {
  keys.at(at(100ms), cwsuite::PcKey(1, 11));  // Ctrl-K
  keys.textAt(at(150ms), "TES");
  // T sounds (90 ms and its gap) while E and S wait: X joins them and is
  // taken back before its turn.
  keys.textAt(at(160ms), "X");
  keys.at(at(170ms), cwsuite::PcKey(1, 8));
  keys.textAt(at(180ms), "T");
  // Long after the rest has gone out: sent at once, not at Enter.
  keys.textAt(at(3s), "E");
  keys.at(at(4s), cwsuite::PcKey(1, 13));
  keys.at(at(6s), cwsuite::scanKey(0x44));
  run();
  const Keyed k = keyedOf(sound.sounds());
  // T E S T E: dah, dit, dit dit dit, dah, dit; no X (dah dit dit dah).
  EXPECT_EQ(k.units, (std::vector<long>{3, 1, 1, 1, 1, 3, 1}));
  ASSERT_EQ(k.starts.size(), 7u);
  EXPECT_GE(k.starts[0], 0.150);
  EXPECT_LT(k.starts[0], 0.200);
  EXPECT_GE(k.starts[6], 3.0);
  EXPECT_LT(k.starts[6], 3.1);
  // The line follows the typed sending as it follows a message.
  ASSERT_EQ(sound.keyLineChanges().size(), 14u);
  EXPECT_FALSE(sound.keyLineChanges().back().second);
  EXPECT_TRUE(logged.empty());
}

// Eight E's typed at once, then at 400 ms (inside them) Esc or F4.
TEST_F(PileupSessionTest, EscapeDropsTheTypedTextNotSentYet) {
  keys.at(at(100ms), cwsuite::PcKey(1, 11));
  keys.textAt(at(150ms), "EEEEEEEE");
  keys.at(at(400ms), cwsuite::PcKey(1, 27));
  keys.at(at(5s), cwsuite::scanKey(0x44));
  run();
  const Keyed k = keyedOf(sound.sounds());
  // An E and its gap take 120 ms: two or three have gone out, the one
  // sounding ends, the rest never comes.
  EXPECT_GE(k.units.size(), 2u);
  EXPECT_LE(k.units.size(), 4u);
  EXPECT_LE(k.starts.back(), 0.400 + 0.120);
  ASSERT_FALSE(sound.keyLineChanges().empty());
  EXPECT_FALSE(sound.keyLineChanges().back().second);
}

TEST_F(PileupSessionTest, AFunctionKeyWhileTypingSendsItsMessageAfterTheTypedText) {
  keys.at(at(100ms), cwsuite::PcKey(1, 11));
  keys.textAt(at(150ms), "EEEEEEEE");
  keys.at(at(400ms), cwsuite::scanKey(0x3E));  // F4: TE5T
  keys.at(at(8s), cwsuite::scanKey(0x44));
  run();
  // All eight E's, then T E 5 T.
  EXPECT_EQ(keyedOf(sound.sounds()).units,
            (std::vector<long>{1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 3}));
}

}  // namespace
