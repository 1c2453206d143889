// Opening the --sound choice: none and file keep the timeline, a failing
// default falls back to no sound with one line, a named device must open.
#include "core/system/clock_waiter.h"
#include "devices/sound_output.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/system/errors.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_sound.h"
#include "platform/key_edge_scheduler.h"

namespace {

using Kind = cwsuite::SoundChoice::Kind;
using cwsuite::Ticks;

// All tests share one manual clock, so waits cost no real time and tick counts can be checked
// closely.
class SoundOutputTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Runs after a failed assertion too. The variable belongs to the whole process, so leaving it
    // set would change the ALSA setup of later tests; an empty path means this test never set it.
    if (!alsaConfigDir_.empty()) {
      ::unsetenv("ALSA_CONFIG_PATH");
      std::filesystem::remove_all(alsaConfigDir_);
    }
  }
  // ALSA reads this configuration from now on in this process: its default
  // device is a card that is not there, as on a machine without sound.
  void useAlsaWithAnUnusableDefault() {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char dir[] = "/tmp/sound_output_test.XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    alsaConfigDir_ = dir;
    const std::string config = alsaConfigDir_ + "/asound.conf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // ALSA is pointed at it.
    std::ofstream(config) << "pcm.!default { type hw card 97 }\n"
                             "ctl.!default { type hw card 97 }\n";
    ::setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
  }

  // Declared first because members are initialised in order and the waiter and key line take it.
  cwsuite::ManualClock clock;
  cwsuite::ClockWaiter waiter{clock};
  test_support::RecordingKeyEdgeScheduler keyLine{clock, clock.now()};
  cwsuite::NoticeLog notices;

 private:
  std::string alsaConfigDir_;
};

TEST_F(SoundOutputTest, NoneKeepsTheTimingAndKeysTheLineOnTheTimeline) {
  auto out = cwsuite::openSoundOutput({Kind::kNone, "", true}, clock, waiter,
                                   &keyLine, notices);
  EXPECT_EQ(out->latency(), cwsuite::Nanos(0));
  const cwsuite::TimePoint start = clock.now();
  out->sequencer().request(600, Ticks(2), true);
  out->sequencer().request(cwsuite::kSilenceHertz, Ticks(3));
  // The second request returns when the tone ends, at tick 2, with its 3 ticks of silence still to
  // run; drain then waits them out, 2 + 3 = 5.
  EXPECT_NEAR(cwsuite::Ticks(clock.now() - start).count(), 2, 1e-6);
  ASSERT_EQ(keyLine.changes().size(), 2u);
  EXPECT_NEAR(keyLine.changes()[1].first, 2, 1e-6);
  out->sequencer().drain();
  EXPECT_NEAR(cwsuite::Ticks(clock.now() - start).count(), 5, 1e-6);
}

TEST_F(SoundOutputTest, AFailingDefaultSaysSoOnceAndGoesOnSilently) {
  useAlsaWithAnUnusableDefault();
  auto out = cwsuite::openSoundOutput({}, clock, waiter, &keyLine, notices);
  const std::string said = notices.text();
  EXPECT_NE(said.find("sound device default"), std::string::npos) << said;
  EXPECT_NE(said.find("going on without sound"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
  out->sequencer().request(600, Ticks(1), true);
  out->sequencer().request(600, Ticks(1), true);
  // Two keyed tones give a key-down and a key-up each.
  EXPECT_EQ(keyLine.changes().size(), 4u);
  EXPECT_EQ(notices.text(), said);
}

TEST_F(SoundOutputTest, ADeviceTheUserNamedMustOpen) {
  useAlsaWithAnUnusableDefault();
  // The second entry is the default device again, but with true as its last field it must throw
  // instead of falling back.
  const cwsuite::SoundChoice named[] = {{Kind::kAlsa, "no_such_pcm_here", true},
                                     {Kind::kDefault, "", true},
                                     {Kind::kFile, "/no/such/dir/x.wav", true}};
  for (const cwsuite::SoundChoice& choice : named) {
    SCOPED_TRACE(choice.name);
    EXPECT_THROW(
        cwsuite::openSoundOutput(choice, clock, waiter, &keyLine, notices),
        cwsuite::DeviceError);
  }
  EXPECT_EQ(notices.text(), "");
}

TEST_F(SoundOutputTest, TheFileEndsWhereTheOutputIsClosedAndTheLineIsReleased) {
  const std::string path =
      (std::filesystem::temp_directory_path() /
       ("sound_output_" + std::to_string(getpid()) + ".wav"))
          .string();
  {
    auto out = cwsuite::openSoundOutput({Kind::kFile, path, true}, clock, waiter,
                                     &keyLine, notices);
    out->sequencer().request(600, Ticks(18.2), true);  // one second, keyed
    clock.advance(std::chrono::milliseconds(500));
  }  // closed in the middle of the tone: it ends there
  SF_INFO info{};
  // libsndfile wants the format field zero when opening for reading, hence the cleared info.
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  sf_close(f);
  std::filesystem::remove(path);
  // Half a second gives 24000 frames, so 48000 per second; the uncut tone would give about 48000
  // and fail.
  EXPECT_NEAR(static_cast<double>(info.frames), 24000 + 121, 130);
  EXPECT_EQ(keyLine.releases(), 1);
  ASSERT_EQ(keyLine.changes().size(), 2u);
  // The key goes up at the close, half of 18.2 ticks, not at the tone's planned end.
  EXPECT_NEAR(keyLine.changes()[1].first, 9.1, 1e-6);
}

}  // namespace
