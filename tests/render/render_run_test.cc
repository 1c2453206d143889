// --render against the same run on the virtual platform: the rendered WAV
// and FLAC equal, sample for sample, the audio of the run on the manual
// clock; the rendered trace's edges are the WAV's; and runs that would wait
// for a key or a device are refused with the reason.
#include "practice/program/render_run.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/console/keyboard.h"
#include "core/console/screen.h"
#include "core/system/errors.h"
#include "cwdrill/cwdrill_edition.h"
#include "devices/sound_output.h"
#include "practice/practice_engine.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/scripted_key_input.h"
#include "tests/support/sound_file_read_back.h"

namespace {

using test_support::crossingOnParity;
using test_support::samplesOf;

// Both sides of the comparison play this text: SetUp writes it to disk for the render, and live()
// puts it into the memory file system. The edge count in the trace test is worked out from it by
// hand, so a change here means counting again.
const std::string kText = "CQ CQ DE PARIS = 73 AR\r\nTEST 12345?\r\n";

// Plays one request in two ways: renderPractice writes a sound file directly, while live() sends
// the same run and style through runPractice on a manual clock into a second file. The tests
// compare the two files, the trace with the file, and the refusals with their reasons.
class RenderRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ =
        (std::filesystem::temp_directory_path() / "render_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir = templ;
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test reads it.
    std::ofstream(path("P.TXT"), std::ios::binary) << kText;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string path(const std::string& name) { return (dir / name).string(); }

  // Takes a bare path and adds the file: prefix itself. The response drill is turned off because a
  // render refuses it, and the fixed seed travels in the style, which live() uses too.
  cwsuite::practice::RenderRequest request(const std::string& sound) {
    cwsuite::practice::RenderRequest r;
    r.sound = cwsuite::parseSoundOption("file:" + sound);
    cwsuite::practice::setSource(r.run, path("P.TXT"));
    cwsuite::practice::setWordsPerMinute(r.run, "20");
    cwsuite::practice::setResponse(r.run, "no");
    r.style.seed = 3;
    return r;
  }

  // The same run live on the manual clock: keys scripted (none), the file
  // from memory, the sound into `sound`.
  int live(const cwsuite::practice::RenderRequest& r, const std::string& sound) {
    // The clock comes first because the keys, the keyboard and the sound output are built on it.
    // Locals go in reverse order, so the output is destroyed before them, and before the caller
    // reads its file.
    cwsuite::ManualClock clock;
    test_support::ScriptedKeyInput keys(clock);
    cwsuite::Keyboard keyboard(clock, keys);
    cwsuite::Screen screen;
    test_support::MemoryFileSystem files;
    // The run names its source by the path on disk, so the memory file must carry the same path.
    files.add(path("P.TXT"), kText);
    test_support::FixedTimeOfDay timeOfDay{"12:00:00"};
    // Of the request, live() uses the run and the style. The sound goes to the path passed in, not
    // to r.sound, which would overwrite the rendered file.
    auto out =
        cwsuite::openSoundOutput(cwsuite::parseSoundOption("file:" + sound), clock,
                              keyboard, nullptr, notices, r.style);
    cwsuite::practice::PracticeDevices devices{
        {clock, keys, out->sequencer(), files, timeOfDay, nullptr, true, true},
        screen,
        keyboard};
    return cwsuite::practice::runPractice(cwsuite::cwdrill::cwdrillEdition(), devices, r.run);
  }

  std::filesystem::path dir;
  // Shared by the render and the live run, so one check at the end of a test covers the notices of
  // both.
  cwsuite::NoticeLog notices;
};

TEST_F(RenderRunTest, RenderedWavAndFlacEqualTheVirtualClocksRun) {
  for (const char* ext : {".wav", ".flac"}) {
    SCOPED_TRACE(ext);
    for (bool air : {false, true}) {
      SCOPED_TRACE(air ? "with noise and fading" : "clean");
      cwsuite::practice::RenderRequest r = request(path(std::string("r") + ext));
      if (air) {
        // Noise and fading make the equality stricter: both ways of playing must apply them alike
        // at every sample.
        r.style.noiseDb = 15;
        r.style.fadeSeconds = 4;
        r.style.riseSeconds = 0.002;
      }
      ASSERT_NO_THROW(cwsuite::practice::checkRenderable(cwsuite::cwdrill::cwdrillEdition(), r));
      EXPECT_EQ(cwsuite::practice::renderPractice(cwsuite::cwdrill::cwdrillEdition(), r, notices),
                0);
      const std::string livePath = path(std::string("l") + ext);
      EXPECT_EQ(live(r, livePath), 0);
      const auto rendered = samplesOf(r.sound.name);
      const auto onClock = samplesOf(livePath);
      // The text is several seconds of sound.
      EXPECT_GT(rendered.size(), 48000u * 10);
      // Exact equality with no tolerance; the sizes are printed because a difference in length is
      // the first thing to rule out.
      EXPECT_TRUE(rendered == onClock)
          << rendered.size() << " and " << onClock.size() << " samples";
    }
  }
  EXPECT_EQ(notices.text(), "");
}

TEST_F(RenderRunTest, TheTracesEdgesAreTheRenderedWavsEdges) {
  cwsuite::practice::RenderRequest r = request(path("e.wav"));
  // At 48000 samples a second this tone has four samples a cycle. Every second sample then has the
  // same size and alternating sign while the strength is steady, so a change in size shows the
  // edge itself and not the wave.
  cwsuite::practice::setToneFrequency(r.run, "12000");
  r.keyLine = cwsuite::parseKeyLineOption("trace:" + path("e.txt"));
  ASSERT_EQ(cwsuite::practice::renderPractice(cwsuite::cwdrill::cwdrillEdition(), r, notices), 0);
  const auto s = samplesOf(path("e.wav"));
  std::ifstream trace(path("e.txt"));
  // 0.0025 s is 120 samples, and one more makes 121.
  const double lead = std::ceil(0.0025 * 48000) + 1;  // before time 0
  double ms = 0;
  std::string state;
  int edges = 0;
  // Each entry is a time in milliseconds and a state; the loop ends when no further pair can be
  // read.
  while (trace >> ms >> state) {
    SCOPED_TRACE(std::to_string(ms) + " " + state);
    const bool on = state == "on";
    // The edges must alternate, beginning with on: those with an even index are on, those with an
    // odd index off.
    EXPECT_EQ(on, edges % 2 == 0);
    // An edge at 60 ms is expected at 2880 + 121 = sample 3001, and one at 0 ms at sample 121.
    const double expected = ms / 1000 * 48000 + lead;
    // The search starts 60 samples, or 1.25 ms, ahead of the expected place: for sample 3001 at
    // 2941. The bound at zero keeps a negative number out of the unsigned conversion.
    const auto from = static_cast<std::size_t>(std::max(0.0, expected - 60));
    // Both parities are searched and the larger result counts. A tenth of a sample is about 2
    // microseconds.
    EXPECT_NEAR(std::max(crossingOnParity(s, from, on),
                         crossingOnParity(s, from + 1, on)),
                expected, 0.1);
    // Also guards against a missing or empty trace, which would skip the loop: the final count
    // must come to 182.
    ++edges;
  }
  // Every element of the text, two edges each: CQ CQ DE PARIS = 73 AR has
  // 54 elements, TEST 12345? 37.
  EXPECT_EQ(edges, 2 * (54 + 37));
}

TEST_F(RenderRunTest, RunsThatWouldWaitOrKeyADeviceAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*change)(cwsuite::practice::RenderRequest&);
    const char* reason;
  };
  const Case cases[] = {
      {"no source", [](cwsuite::practice::RenderRequest& r) { r.run.source.reset(); },
       "--render needs --source"},
      {"no speed",
       [](cwsuite::practice::RenderRequest& r) { r.run.wordsPerMinute.reset(); },
       "--render needs --wpm"},
      {"the keyboard",
       [](cwsuite::practice::RenderRequest& r) {
         // Replaces the text file that request() had set as the source.
         cwsuite::practice::setSource(r.run, "keyboard");
       },
       "cannot wait for the keyboard"},
      {"the response drill",
       [](cwsuite::practice::RenderRequest& r) { cwsuite::practice::setResponse(r.run, "yes"); },
       "cannot run the response drill"},
      {"a Koch lesson",
       [](cwsuite::practice::RenderRequest& r) { cwsuite::practice::setKochLesson(r.run, "2"); },
       "cannot run a Koch lesson"},
      {"endless random groups",
       [](cwsuite::practice::RenderRequest& r) { cwsuite::practice::setSource(r.run, "random"); },
       "--groups or --minutes"},
      {"the default sound device",
       [](cwsuite::practice::RenderRequest& r) { r.sound = cwsuite::SoundChoice{}; },
       "--sound=file:PATH or --sound=none"},
      {"a named sound device",
       [](cwsuite::practice::RenderRequest& r) {
         r.sound = cwsuite::parseSoundOption("alsa:null");
       },
       "--sound=file:PATH or --sound=none"},
      {"a serial port",
       [](cwsuite::practice::RenderRequest& r) {
         r.keyLine = cwsuite::parseKeyLineOption("dtr:/dev/ttyS0");
       },
       "keys no serial port"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new request for every case, so that one change does not carry over into the next and the
    // expected reason belongs to this change alone.
    cwsuite::practice::RenderRequest r = request(path("x.wav"));
    c.change(r);
    try {
      cwsuite::practice::checkRenderable(cwsuite::cwdrill::cwdrillEdition(), r);
      ADD_FAILURE() << "taken";
    } catch (const cwsuite::UsageError& e) {
      // Looks for a part of the message, so the wording around the reason is free to change.
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
          << e.what();
    }
  }
  // Taken: random groups with a bound, no sound, a trace or no key line.
  cwsuite::practice::RenderRequest r = request(path("x.wav"));
  cwsuite::practice::setSource(r.run, "random");
  // This bound is what separates the request from the endless random groups refused above.
  cwsuite::practice::setGroups(r.run, "3");
  r.sound = cwsuite::parseSoundOption("none");
  r.keyLine = cwsuite::parseKeyLineOption("none");
  EXPECT_NO_THROW(cwsuite::practice::checkRenderable(cwsuite::cwdrill::cwdrillEdition(), r));
  // Goes on from the same request, still random and without sound, now with minutes and a trace.
  cwsuite::practice::setMinutes(r.run, "2");
  r.keyLine = cwsuite::parseKeyLineOption("trace:" + path("t.txt"));
  EXPECT_NO_THROW(cwsuite::practice::checkRenderable(cwsuite::cwdrill::cwdrillEdition(), r));
}

}  // namespace
