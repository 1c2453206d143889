// The transmitter's faults and the band's crashes in ordinary practice,
// rendered and measured in the file: a drift moves the pitch by the amount
// asked, a chirp starts each mark off the pitch, clicks are hard edges,
// crashes come at about the rate asked, stereo places the tone by its pitch;
// and each at zero renders exactly the file of none.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/sound/sound_style_option.h"
#include "core/system/errors.h"
#include "cwdrill/cwdrill_edition.h"
#include "practice/program/render_run.h"
#include "tests/support/sound_file_read_back.h"

namespace {

constexpr double kRate = 48000;

class SoundStyleRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ =
        (std::filesystem::temp_directory_path() / "style_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir = templ;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string path(const std::string& name) { return (dir / name).string(); }

  // Random groups at 20 wpm on `tone` hertz for `minutes`: the groups, the
  // drift's phase and the crashes from seed 7.
  cwsuite::practice::RenderRequest request(const std::string& name,
                                           const char* minutes = "0.5",
                                           const char* tone = "600") {
    cwsuite::practice::RenderRequest r;
    r.sound = cwsuite::parseSoundOption("file:" + path(name));
    cwsuite::practice::setSource(r.run, "random");
    cwsuite::practice::setMinutes(r.run, minutes);
    cwsuite::practice::setWordsPerMinute(r.run, "20");
    cwsuite::practice::setToneFrequency(r.run, tone);
    cwsuite::practice::setResponse(r.run, "no");
    // The same groups in every render, whatever the time of day.
    cwsuite::parseSeedOption("7", r.style);
    r.run.groupSeed = r.style.seed;
    return r;
  }

  std::vector<float> render(const cwsuite::practice::RenderRequest& r) {
    const auto& edition = cwsuite::cwdrill::cwdrillEdition();
    cwsuite::practice::checkRenderable(edition, r);
    EXPECT_EQ(cwsuite::practice::renderPractice(edition, r, notices), 0);
    return test_support::samplesOf(r.sound.name);
  }

  std::filesystem::path dir;
  cwsuite::NoticeLog notices;
};

// A mark: a run of samples with no millisecond of silence inside it.
struct Mark {
  std::size_t first;
  std::size_t end;
};

std::vector<Mark> marksOf(const std::vector<float>& s) {
  std::vector<Mark> marks;
  std::size_t silent = 1'000'000;
  for (std::size_t n = 0; n < s.size(); ++n) {
    if (s[n] == 0.0f) {
      if (++silent == 48 && !marks.empty()) marks.back().end = n - 47;
      continue;
    }
    if (silent >= 48) marks.push_back({n, s.size()});
    silent = 0;
  }
  return marks;
}

// Upward zero crossings in [from, to), each at its interpolated place.
std::vector<double> crossings(const std::vector<float>& s, std::size_t from,
                              std::size_t to) {
  std::vector<double> at;
  for (std::size_t n = from; n + 1 < to; ++n) {
    if (s[n] < 0 && s[n + 1] >= 0) {
      at.push_back(static_cast<double>(n) + s[n] / (s[n] - s[n + 1]));
    }
  }
  return at;
}

// The pitch over [from, to): whole cycles between the first and last
// upward crossing.
double pitchIn(const std::vector<float>& s, std::size_t from, std::size_t to) {
  const std::vector<double> at = crossings(s, from, to);
  if (at.size() < 2) return 0;
  return kRate * static_cast<double>(at.size() - 1) / (at.back() - at.front());
}

TEST_F(SoundStyleRenderTest, EachAtZeroRendersTheFileOfNone) {
  const std::vector<float> none = render(request("none.wav"));
  ASSERT_GT(none.size(), 48000u * 20);
  struct Row {
    const char* name;
    void (*set)(cwsuite::SoundStyle&);
  };
  const Row rows[] = {
      {"--drift=0", [](cwsuite::SoundStyle& s) { cwsuite::parseDriftOption("0", s); }},
      {"--chirp=0", [](cwsuite::SoundStyle& s) { cwsuite::parseChirpOption("0", s); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cwsuite::practice::RenderRequest r = request("zero.wav");
    row.set(r.style);
    EXPECT_TRUE(render(r) == none);
  }
  EXPECT_EQ(notices.text(), "");
}

TEST_F(SoundStyleRenderTest, ADriftMovesThePitchByTheAmountAsked) {
  // Two periods of the drift and more: its whole swing is heard.
  for (const double drift : {0.0, 8.0, 30.0}) {
    SCOPED_TRACE(drift);
    cwsuite::practice::RenderRequest r = request("drift.wav", "1.5");
    cwsuite::parseDriftOption(std::to_string(drift), r.style);
    const std::vector<float> s = render(r);
    double lowest = 1e9, highest = 0;
    int measured = 0;
    for (const Mark& m : marksOf(s)) {
      // Dahs only (180 ms), their edges left out.
      if (m.end - m.first < 6000) continue;
      const double hertz = pitchIn(s, m.first + 480, m.end - 480);
      lowest = std::min(lowest, hertz);
      highest = std::max(highest, hertz);
      ++measured;
    }
    ASSERT_GT(measured, 100);
    EXPECT_NEAR((lowest + highest) / 2, 600, 0.05 * drift + 0.1);
    EXPECT_LE(highest - lowest, 2 * drift + 0.1);
    EXPECT_GE(highest - lowest, 0.95 * 2 * drift);
  }
}

TEST_F(SoundStyleRenderTest, AChirpStartsEachMarkOffThePitchAndSettles) {
  for (const double chirp : {0.0, 120.0, -80.0}) {
    SCOPED_TRACE(chirp);
    cwsuite::practice::RenderRequest r = request("chirp.wav");
    cwsuite::parseChirpOption(std::to_string(chirp), r.style);
    const std::vector<float> s = render(r);
    int measured = 0;
    for (const Mark& m : marksOf(s)) {
      if (m.end - m.first < 6000) continue;
      // The first 4 ms after the rise's first millisecond, against the
      // pitch once settled (5 settling times on).
      const double early = pitchIn(s, m.first + 48, m.first + 240);
      const double settled = pitchIn(s, m.first + 2880, m.end - 480);
      EXPECT_NEAR(settled, 600, 0.5);
      // The chirp decays by e every 12 ms: above 70 % of it in the window.
      if (chirp == 0) {
        EXPECT_NEAR(early, 600, 2);
      } else {
        EXPECT_GT((early - 600) / chirp, 0.7) << early;
        EXPECT_LT((early - 600) / chirp, 1.0) << early;
      }
      ++measured;
    }
    EXPECT_GT(measured, 20);
  }
}

TEST_F(SoundStyleRenderTest, ClicksAreHardEdges) {
  for (const bool clicks : {false, true}) {
    SCOPED_TRACE(clicks ? "--clicks" : "edges");
    cwsuite::practice::RenderRequest r = request("clicks.wav");
    r.style.clicks = clicks;
    const std::vector<float> s = render(r);
    const std::vector<Mark> marks = marksOf(s);
    ASSERT_GT(marks.size(), 100u);
    for (const Mark& m : marks) {
      // The loudest of the first and the last half millisecond: full
      // strength at once when hard keyed, a small part of it on an edge.
      float rise = 0, fall = 0;
      for (std::size_t n = m.first; n < m.first + 24; ++n) rise = std::max(rise, std::abs(s[n]));
      for (std::size_t n = m.end - 24; n < m.end; ++n) fall = std::max(fall, std::abs(s[n]));
      if (clicks) {
        EXPECT_GT(rise, 0.3f);
        EXPECT_GT(fall, 0.3f);
      } else {
        EXPECT_LT(rise, 0.05f);
        EXPECT_LT(fall, 0.05f);
      }
    }
  }
}

// The crashes alone: the same run with and without them, one subtracted
// from the other. A crash starts sharply: a millisecond at least four times
// as loud as the one before, above 1 % of the loudest a crash may be.
TEST_F(SoundStyleRenderTest, CrashesComeAtAboutTheRateAsked) {
  const std::vector<float> clean = render(request("clean.wav", "2"));
  for (const double rate : {6.0, 30.0}) {
    SCOPED_TRACE(rate);
    cwsuite::practice::RenderRequest r = request("crashes.wav", "2");
    cwsuite::parseCrashesOption(std::to_string(rate), r.style);
    const std::vector<float> s = render(r);
    ASSERT_EQ(s.size(), clean.size());
    const double threshold = 0.01 * 0.6 * 0.5;
    int crashes = 0;
    float before = 0;
    for (std::size_t block = 0; block + 48 <= s.size(); block += 48) {
      float peak = 0;
      for (std::size_t n = block; n < block + 48; ++n) {
        peak = std::max(peak, std::abs(s[n] - clean[n]));
      }
      if (peak > threshold && peak > 4 * before) ++crashes;
      before = peak;
    }
    // Of the crashes, 90 % pass the threshold (their peak is the square
    // of an even draw); two minutes of them.
    const double expected = 0.9 * rate * 2;
    EXPECT_GT(crashes, 0.7 * expected);
    EXPECT_LT(crashes, 1.3 * expected);
  }
  cwsuite::practice::RenderRequest bad = request("bad.wav");
  for (const char* value : {"0", "601", "x", "-3"}) {
    SCOPED_TRACE(value);
    try {
      cwsuite::parseCrashesOption(value, bad.style);
      ADD_FAILURE() << "not refused";
    } catch (const cwsuite::UsageError& e) {
      EXPECT_NE(std::string(e.what()).find("--crashes="), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("1 to 600"), std::string::npos) << e.what();
    }
  }
}

TEST_F(SoundStyleRenderTest, StereoPlacesTheToneByItsPitch) {
  struct Row {
    const char* tone;
    double leftOverRight;  // energy
  };
  // 300 Hz is wholly left, 900 Hz wholly right, 600 Hz in the middle; in
  // between the far ear gets the rest of a linear pan.
  const Row rows[] = {{"400", 9.0}, {"600", 1.0}, {"800", 1.0 / 9}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tone);
    cwsuite::practice::RenderRequest r = request("stereo.wav", "0.2", row.tone);
    r.style.stereo = true;
    render(r);
    const test_support::ReadBack back = test_support::readBack(r.sound.name);
    ASSERT_EQ(back.info.channels, 2);
    double left = 0, right = 0;
    for (std::size_t i = 0; i + 1 < back.samples.size(); i += 2) {
      left += static_cast<double>(back.samples[i]) * back.samples[i];
      right += static_cast<double>(back.samples[i + 1]) * back.samples[i + 1];
    }
    ASSERT_GT(left + right, 0);
    EXPECT_NEAR(left / right, row.leftOverRight, 0.02 * row.leftOverRight);
  }
}

}  // namespace
