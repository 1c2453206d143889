// The sound output on the render clock (the --render program as a whole is
// tests/render/render_run_test.cc), with a sound file and a traced key line: the
// audio equals, sample for sample, that of the same run on the manual clock,
// and every key-line edge in the trace sits on the WAV's tone edge, in the
// run's own time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/keyline/render_key_line.h"
#include "core/system/clock_waiter.h"
#include "core/system/notice_sink.h"
#include "core/system/render_clock.h"
#include "devices/sound_output.h"
#include "devices/trace_key_line.h"
#include "tests/support/manual_clock.h"
#include "tests/support/sound_file_read_back.h"

namespace {

using cwsuite::Ticks;
using test_support::crossingOnParity;
using test_support::samplesOf;

class RenderClockOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ =
        (std::filesystem::temp_directory_path() / "render_run_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir = templ;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string path(const std::string& name) { return (dir / name).string(); }

  // "PARIS" three times at 20 wpm on `hertz`, the program late after each
  // word as a slow one would be.
  static void send(cwsuite::ToneSound& sound, cwsuite::Clock& clock, int hertz) {
    const float dot = 1.092f;
    const char* codes[] = {".--.", ".-", ".-.", "..", "..."};
    for (int word = 0; word < 3; ++word) {
      for (const char* code : codes) {
        for (const char* e = code; *e; ++e) {
          sound.request(hertz, Ticks(*e == '.' ? dot : 3 * dot), true);
          sound.request(cwsuite::kSilenceHertz, Ticks(dot));
        }
        sound.request(cwsuite::kSilenceHertz, Ticks(2 * dot));
      }
      sound.request(cwsuite::kSilenceHertz, Ticks(6 * dot));
      sound.drain();
      clock.sleepUntil(clock.now() + std::chrono::milliseconds(300));
    }
  }

  // The run on the render clock, its key line traced to `trace`.
  void render(const std::string& file, const std::string& trace,
              const cwsuite::SoundStyle& style, int hertz) {
    cwsuite::RenderClock clock;
    cwsuite::ClockWaiter waiter(clock);
    cwsuite::TraceKeyLine line(trace, clock, notices);
    cwsuite::RenderKeyLine keyLine(line, cwsuite::initKeyingLine(line), clock);
    auto out =
        cwsuite::openSoundOutput({cwsuite::SoundChoice::Kind::kFile, file, true},
                              clock, waiter, &keyLine, notices, style);
    send(out->sequencer(), clock, hertz);
  }

  std::filesystem::path dir;
  cwsuite::NoticeLog notices;
};

TEST_F(RenderClockOutputTest, RenderedAudioEqualsTheManualClockRunsSampleForSample) {
  for (const char* ext : {".wav", ".flac"}) {
    SCOPED_TRACE(ext);
    cwsuite::SoundStyle style;
    style.riseSeconds = 0.003;
    style.noiseDb = 20;
    style.fadeSeconds = 3;
    style.seed = 5;
    const std::string live = path(std::string("live") + ext);
    {
      cwsuite::ManualClock clock;
      cwsuite::ClockWaiter waiter(clock);
      auto out =
          cwsuite::openSoundOutput({cwsuite::SoundChoice::Kind::kFile, live, true},
                                clock, waiter, nullptr, notices, style);
      send(out->sequencer(), clock, 900);
    }
    const std::string rendered = path(std::string("render") + ext);
    render(rendered, path("trace.txt"), style, 900);
    const std::vector<float> a = samplesOf(live), b = samplesOf(rendered);
    EXPECT_GT(a.size(), 48000u * 4);
    EXPECT_TRUE(a == b) << a.size() << " and " << b.size() << " samples";
  }
  EXPECT_EQ(notices.text(), "");
}

TEST_F(RenderClockOutputTest, TheTracesEdgesAreTheWavsEdgesInTheRunsOwnTime) {
  const std::string wav = path("edges.wav"), trace = path("edges.txt");
  render(wav, trace, cwsuite::SoundStyle{}, 12000);
  const std::vector<float> s = samplesOf(wav);
  std::ifstream in(trace);
  double ms = 0;
  std::string state;
  int edges = 0;
  double last = -1;
  // The file's first sample is the first tone's nominal start (time 0 of
  // the run) less the rising edge's lead.
  const double lead = std::ceil(0.0025 * 48000) + 1;
  while (in >> ms >> state) {
    SCOPED_TRACE(std::to_string(ms) + " " + state);
    const bool on = state == "on";
    EXPECT_EQ(on, edges % 2 == 0);
    const double expected = ms / 1000 * 48000 + lead;
    const auto from = static_cast<std::size_t>(std::max(0.0, expected - 60));
    const double found = std::max(crossingOnParity(s, from, on),
                                  crossingOnParity(s, from + 1, on));
    // Within a tenth of a sample: the trace's microseconds and 16 bits.
    EXPECT_NEAR(found, expected, 0.1);
    EXPECT_GT(ms, last);
    last = ms;
    ++edges;
  }
  // Three words of PARIS: 14 elements each, two edges an element.
  EXPECT_EQ(edges, 3 * 14 * 2);
  // The run's own time: its first tone starts it.
  std::ifstream again(trace);
  again >> ms;
  EXPECT_EQ(ms, 0.0);
}

}  // namespace
