// --render --pileup: every station of the rendered mix, received alone on
// its own pitch, decodes to its callsign; the same seed renders the same
// file; and what cannot be rendered is refused.
#include "practice/program/pileup_render.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/sound/sound_style_option.h"
#include "core/system/errors.h"
#include "cwdrill/cwdrill_edition.h"
#include "tests/support/carrier_decoder.h"
#include "tests/support/sound_file_read_back.h"

namespace {

// Each test renders into a fresh temporary directory, reads the file back and holds it against the
// list of stations that renderPileup fills in: the list says which pitch, speed and callsign to
// listen for, and the samples must bear it out. The directory and its files go again in TearDown.
class PileupRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ =
        (std::filesystem::temp_directory_path() / "pileup_XXXXXX").string();
    // mkdtemp writes the unique name over the six X's in place, so it needs the string's own
    // buffer; dir takes the name only once the directory exists.
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir = templ;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string path(const std::string& name) { return (dir / name).string(); }

  // Callers, minutes and seed go in as text through the option setters. The run lasts one minute,
  // which the sample counts expected below rely on.
  cwsuite::practice::PileupRenderRequest request(const std::string& sound, int callers,
                                        const char* seed) {
    cwsuite::practice::PileupRenderRequest r;
    r.sound = cwsuite::parseSoundOption(sound);
    cwsuite::practice::setPileupCallers(r.pileup, std::to_string(callers));
    cwsuite::practice::setMinutes(r.run, "1");
    cwsuite::parseSeedOption(seed, r.style);
    return r;
  }

  std::filesystem::path dir;
};

std::vector<std::string> wordsOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

TEST_F(PileupRenderTest, EveryCarrierReceivedAloneDecodesToItsCallsign) {
  struct Row {
    const char* name;
    int callers;
    const char* seed;
    const char* noise;  // nullptr: none
  };
  const Row rows[] = {{"six callers", 6, "5", nullptr},
                      {"eight callers", 8, "21", nullptr},
                      {"eight callers in noise", 8, "33", "25"}};
  const cwsuite::MorseAlphabet& alphabet = cwsuite::cwdrill::cwdrillEdition().alphabet();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row writes the same p.wav, so its samples must be read back before the next row
    // starts.
    cwsuite::practice::PileupRenderRequest r =
        request("file:" + path("p.wav"), row.callers, row.seed);
    if (row.noise) cwsuite::parseNoiseOption(row.noise, r.style);
    cwsuite::NoticeLog notices;
    std::vector<cwsuite::practice::PileupStation> stations;
    // The stations handed back drive the checks below. Two callers may be absent from them: at
    // least 4 of six, or 6 of eight, must be there.
    ASSERT_EQ(cwsuite::practice::renderPileup(cwsuite::cwdrill::cwdrillEdition(), r, notices,
                                     &stations),
              0);
    // Most of them called in that minute.
    ASSERT_GE(stations.size(), static_cast<std::size_t>(row.callers) - 2);
    const std::vector<float> samples = test_support::samplesOf(path("p.wav"));
    // A minute of calling: each station called several times.
    ASSERT_GT(samples.size(), 48000u * 60);
    for (const cwsuite::practice::PileupStation& s : stations) {
      SCOPED_TRACE(s.call);
      // The decoder needs the length of a dot at this station's own speed, 1.2 s over the words
      // per minute: at 20 wpm 0.06 s, or 2880 samples. It splits dots from dashes at two such
      // units.
      const std::string text = test_support::decodeCarrier(
          samples, 48000, s.voice.hertz, 1.2 / s.fist.wordsPerMinute, alphabet);
      const std::vector<std::string> words = wordsOf(text);
      // Without this an empty text would pass, as the loop below would have nothing to compare.
      ASSERT_GE(words.size(), 2u) << text;
      // The decoder writes an asterisk for a code it does not know, so one garbled character is
      // enough to fail the word.
      for (const std::string& w : words) EXPECT_EQ(w, s.call) << text;
    }
  }
}

TEST_F(PileupRenderTest, TheSameSeedRendersTheSameFileAndAnotherSeedAnother) {
  cwsuite::NoticeLog notices;
  const auto edition = cwsuite::cwdrill::cwdrillEdition();
  ASSERT_EQ(cwsuite::practice::renderPileup(edition, request("file:" + path("a.wav"), 5, "9"),
                                   notices), 0) << notices.text();
  // The same request as for a.wav but for the file name; c.wav below differs in the seed as well.
  ASSERT_EQ(cwsuite::practice::renderPileup(edition, request("file:" + path("b.wav"), 5, "9"),
                                   notices), 0) << notices.text();
  ASSERT_EQ(cwsuite::practice::renderPileup(edition, request("file:" + path("c.wav"), 5, "10"),
                                   notices), 0) << notices.text();
  const std::vector<float> a = test_support::samplesOf(path("a.wav"));
  const std::vector<float> b = test_support::samplesOf(path("b.wav"));
  const std::vector<float> c = test_support::samplesOf(path("c.wav"));
  // Should they ever differ, where: the sizes and the first sample apart.
  const auto firstApart = [](const std::vector<float>& x, const std::vector<float>& y) {
    // Stops at the first unequal sample or at the end of the shorter file. For two equal files it
    // gives their common size, which is what a failure of the last check would print.
    std::size_t n = 0;
    while (n < x.size() && n < y.size() && x[n] == y[n]) ++n;
    return std::to_string(x.size()) + " and " + std::to_string(y.size()) +
           " samples, the first apart at " + std::to_string(n);
  };
  // Two empty files would also be equal, so the length is checked first.
  ASSERT_GT(a.size(), 48000u * 60);
  EXPECT_TRUE(a == b) << firstApart(a, b);
  EXPECT_FALSE(a == c) << firstApart(a, c);
}

TEST_F(PileupRenderTest, StereoPutsEachCallerOnItsSideAndRefusesALiveDevice) {
  cwsuite::practice::PileupRenderRequest r = request("file:" + path("s.wav"), 4, "3");
  r.style.stereo = true;
  cwsuite::NoticeLog notices;
  std::vector<cwsuite::practice::PileupStation> stations;
  ASSERT_EQ(cwsuite::practice::renderPileup(cwsuite::cwdrill::cwdrillEdition(), r, notices, &stations), 0);
  // libsndfile wants the format field zero when a file is opened for reading.
  SF_INFO info{};
  SNDFILE* file = sf_open(path("s.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(info.channels, 2);
  // A frame holds one sample for each channel, so the buffer is twice the frame count, while
  // sf_readf_float counts in frames. The check for two channels has to come before this.
  std::vector<float> frames(static_cast<std::size_t>(info.frames) * 2);
  sf_readf_float(file, frames.data(), info.frames);
  sf_close(file);
  // Each caller, received in each ear: louder on its own side.
  const cwsuite::MorseAlphabet& alphabet = cwsuite::cwdrill::cwdrillEdition().alphabet();
  for (const cwsuite::practice::PileupStation& s : stations) {
    SCOPED_TRACE(s.call);
    std::vector<float> ear[2];
    // The samples are interleaved, left first: even places go to ear[0], odd ones to ear[1].
    for (std::size_t i = 0; i < frames.size(); ++i) ear[i % 2].push_back(frames[i]);
    // Goertzel's recurrence: the energy of the whole recording at the station's pitch alone. At
    // 600 Hz k is about 1.9938. As the result is a squared magnitude, the factor 1.2 below is
    // about 1.095 in amplitude.
    const auto level = [&](const std::vector<float>& x) {
      const double k = 2 * std::cos(2 * 3.14159265358979 * s.voice.hertz / 48000);
      double s1 = 0, s2 = 0;
      for (float v : x) {
        const double s0 = v + k * s1 - s2;
        s2 = s1;
        s1 = s0;
      }
      return s1 * s1 + s2 * s2 - k * s1 * s2;
    };
    const double left = level(ear[0]), right = level(ear[1]);
    // Pitches from 580 to 620 Hz are close to the middle and are not judged for side.
    if (s.voice.hertz > 620) {
      EXPECT_GT(right, 1.2 * left);
    }
    if (s.voice.hertz < 580) {
      EXPECT_GT(left, 1.2 * right);
    }
    // And each ear still carries the call.
    const std::string text = test_support::decodeCarrier(
        ear[s.voice.hertz > 600 ? 1 : 0], 48000, s.voice.hertz,
        1.2 / s.fist.wordsPerMinute, alphabet);
    // The text comes from the ear on the station's own side, the right one above 600 Hz and the
    // left one otherwise. Finding the call anywhere in it is enough.
    EXPECT_NE(text.find(s.call), std::string::npos) << text;
  }

  struct Refused {
    const char* name;
    const char* sound;
    bool stereo;
    bool minutes;
    const char* says;
  };
  // Each row has one thing wrong, so the option named in the message can be put down to it.
  const Refused refused[] = {
      {"no end", "file:x.wav", false, false, "--minutes"},
      {"live device", "alsa:null", false, true, "--sound=file:PATH"},
      {"stereo without a file", "none", true, true, "--stereo"},
  };
  for (const Refused& row : refused) {
    SCOPED_TRACE(row.name);
    cwsuite::practice::PileupRenderRequest bad = request(row.sound, 4, "1");
    bad.style.stereo = row.stereo;
    // request() always sets a minute, so the row without an end has to take it away again.
    if (!row.minutes) bad.run.minutes.reset();
    try {
      cwsuite::practice::checkPileupRenderable(bad);
      // Reached only when nothing was thrown; an exception of another type passes the catch and
      // fails the test in GoogleTest.
      ADD_FAILURE() << "not refused";
    } catch (const cwsuite::UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(row.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
