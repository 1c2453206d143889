// Sound files in every format and rate, with noise and fading, read back
// through libsndfile: lossy formats decode back to the text sent, edges sit
// on their exact samples at every rate, the noise has the asked-for ratio
// in 500 Hz around the tone, and a seed repeats it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/sound/sound_style.h"
#include "core/sound/tone_sequencer.h"
#include "core/system/clock_waiter.h"
#include "core/system/errors.h"
#include "devices/sound_file_sink.h"
#include "tests/support/international_codes.h"
#include "tests/support/manual_clock.h"
#include "tests/support/sound_file_read_back.h"

namespace {

using cwsuite::Ticks;
using test_support::crossingOnParity;
using test_support::ReadBack;
using test_support::readBack;

class SoundFileStyleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ =
        (std::filesystem::temp_directory_path() / "sound_style_XXXXXX")
            .string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir = templ;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string path(const std::string& name) { return (dir / name).string(); }

  // Sends `text` (letters and blanks) at 20 wpm on 700 Hz into `file`.
  void send(const std::string& file, const std::string& text,
            const cwsuite::SoundStyle& style) {
    cwsuite::SoundFileSink sink(file, notices, style);
    cwsuite::ToneSequencer seq(clock, waiter, sink, nullptr);
    const float dot = 1.092f;
    seq.request(cwsuite::kSilenceHertz, Ticks(10 * dot));
    for (char c : text) {
      if (c == ' ') {
        seq.request(cwsuite::kSilenceHertz, Ticks(6 * dot));
        continue;
      }
      for (char e : codeOf(c)) {
        seq.request(700, Ticks(e == '.' ? dot : 3 * dot), true);
        seq.request(cwsuite::kSilenceHertz, Ticks(dot));
      }
      seq.request(cwsuite::kSilenceHertz, Ticks(2 * dot));
    }
    seq.request(cwsuite::kSilenceHertz, Ticks(10 * dot));
    seq.drain();
  }

  static std::string codeOf(char letter) {
    // Every code of up to four elements, found by the independent tree walk.
    for (int length = 1; length <= 4; ++length) {
      for (int bits = 0; bits < (1 << length); ++bits) {
        std::string code;
        for (int i = length - 1; i >= 0; --i)
          code += (bits >> i & 1) ? '-' : '.';
        if (test_support::letterOf(code) == letter) return code;
      }
    }
    ADD_FAILURE() << "no code for " << letter;
    return "";
  }

  std::filesystem::path dir;
  cwsuite::ManualClock clock;
  cwsuite::ClockWaiter waiter{clock};
  cwsuite::NoticeLog notices;
};

// A plain envelope decoder: the level over 4 ms windows against half its
// peak, marks split into dots and dashes at two dots, gaps into element,
// letter and word gaps at two and five dots.
std::string decode(const std::vector<float>& s, int rate) {
  const int window = rate / 250;
  std::vector<bool> on;
  double peak = 0;
  std::vector<double> level;
  for (std::size_t at = 0; at + static_cast<std::size_t>(window) <= s.size();
       at += static_cast<std::size_t>(window)) {
    double sum = 0;
    for (int i = 0; i < window; ++i)
      sum += s[at + static_cast<std::size_t>(i)] *
             s[at + static_cast<std::size_t>(i)];
    level.push_back(std::sqrt(sum / window));
    peak = std::max(peak, level.back());
  }
  // Runs of equal state, in windows.
  std::vector<std::pair<bool, int>> runs;
  for (double l : level) {
    const bool mark = l > peak / 2;
    if (runs.empty() || runs.back().first != mark) runs.push_back({mark, 0});
    ++runs.back().second;
  }
  const double dotWindows = 0.060 * 250;  // 60 ms at 20 wpm
  std::string text, code;
  const auto endLetter = [&] {
    if (!code.empty()) text += test_support::letterOf(code);
    code.clear();
  };
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const auto [mark, length] = runs[i];
    if (mark) {
      code += length > 2 * dotWindows ? '-' : '.';
    } else if (i > 0 && i + 1 < runs.size()) {
      if (length > 2 * dotWindows) endLetter();
      if (length > 5 * dotWindows) text += ' ';
    }
  }
  endLetter();
  return text;
}

TEST_F(SoundFileStyleTest, LossyFormatsDecodeBackToTheText) {
  const std::string text = "CQ DE TEST MORSE";
  struct Case {
    const char* name;
    int rate;
  };
  for (const Case c :
       {Case{"a.ogg", 48000}, Case{"a.opus", 48000}, Case{"a.mp3", 48000},
        Case{"b.ogg", 22050}, Case{"b.opus", 16000}, Case{"b.mp3", 44100},
        Case{"c.mp3", 8000}}) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.rate));
    cwsuite::SoundStyle style;
    style.rate = c.rate;
    send(path(c.name), text, style);
    const ReadBack r = readBack(path(c.name));
    EXPECT_EQ(r.info.samplerate, c.rate);
    EXPECT_EQ(decode(r.samples, c.rate), text);
  }
  EXPECT_EQ(notices.text(), "");
}

TEST_F(SoundFileStyleTest, QualityTradesTheSizeOfALossyFile) {
  for (const char* ext : {".ogg", ".opus", ".mp3"}) {
    SCOPED_TRACE(ext);
    std::map<int, std::uintmax_t> size;
    for (int quality : {0, 10}) {
      cwsuite::SoundStyle style;
      style.quality = quality;
      style.noiseDb = 10;  // noise makes the encoder spend bits
      style.seed = 1;
      // Built in steps: GCC 12 warns falsely (-Wrestrict) about
      // "q" + std::string in Release builds.
      std::string name = "q";
      name += std::to_string(quality);
      name += ext;
      const std::string file = path(name);
      send(file, "PARIS PARIS", style);
      size[quality] = std::filesystem::file_size(file);
    }
    EXPECT_LT(size[0] * 2, size[10]);
  }
}

// Where a keyed tone's envelope (the RMS over 2 ms) rises past 0.65 and
// falls past 0.35 of its peak, in samples: the marks' edges of a file.
std::vector<std::size_t> envelopeEdges(const std::vector<float>& s, int rate) {
  const auto window = static_cast<std::size_t>(rate / 500);
  std::vector<double> level(s.size() < window ? 0 : s.size() - window + 1);
  double sum = 0, peak = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    sum += static_cast<double>(s[i]) * s[i];
    if (i >= window) sum -= static_cast<double>(s[i - window]) * s[i - window];
    if (i + 1 >= window) {
      level[i + 1 - window] = std::sqrt(std::max(0.0, sum) / window);
      peak = std::max(peak, level[i + 1 - window]);
    }
  }
  std::vector<std::size_t> edges;
  bool on = false;
  for (std::size_t i = 0; i < level.size(); ++i) {
    if (on != (level[i] > (on ? 0.35 : 0.65) * peak)) {
      on = !on;
      edges.push_back(i);
    }
  }
  return edges;
}

TEST_F(SoundFileStyleTest, OpusKeepsTheWavsMarksGapsAndLength) {
  // The encoder's delay is taken off in the file's header: every edge of
  // the decoded sound lies within a millisecond of the same edge of the
  // WAV (6.5 ms, the encoder's look-ahead, would be a header gone wrong).
  for (const int rate : {48000, 16000}) {
    SCOPED_TRACE(rate);
    cwsuite::SoundStyle style;
    style.rate = rate;
    std::string name = "k";  // in steps, as above
    name += std::to_string(rate);
    send(path(name + ".wav"), "PARIS CQ DE TEST", style);
    send(path(name + ".opus"), "PARIS CQ DE TEST", style);
    const ReadBack wav = readBack(path(name + ".wav"));
    const ReadBack opus = readBack(path(name + ".opus"));
    EXPECT_EQ(opus.info.format, SF_FORMAT_OGG | SF_FORMAT_OPUS);
    EXPECT_EQ(opus.info.samplerate, rate);
    EXPECT_EQ(opus.info.channels, 1);
    EXPECT_EQ(opus.info.frames, wav.info.frames);
    const auto expected = envelopeEdges(wav.samples, rate);
    const auto got = envelopeEdges(opus.samples, rate);
    // PARIS CQ DE TEST: 4+2+3+2+3 + 4+4 + 3+1 + 1+1+3+1 marks, a rise and a
    // fall each.
    ASSERT_EQ(expected.size(), 2u * 32);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(static_cast<double>(got[i]), static_cast<double>(expected[i]),
                  rate / 1000.0)
          << "edge " << i;
    }
  }
  EXPECT_EQ(notices.text(), "");
}

double crossing(const std::vector<float>& s, double near, bool rising) {
  const auto from = static_cast<std::size_t>(std::max(0.0, near - 100));
  return std::max(crossingOnParity(s, from, rising),
                  crossingOnParity(s, from + 1, rising));
}

TEST_F(SoundFileStyleTest, EdgesSitOnTheirExactSamplesAtEveryRateAndRise) {
  struct Case {
    int rate;
    double riseMs;
  };
  for (const Case c : {Case{8000, 5}, Case{12000, 1}, Case{44100, 10},
                       Case{48000, 2.5}, Case{96000, 5}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, rise " +
                 std::to_string(c.riseMs));
    cwsuite::SoundStyle style;
    style.rate = c.rate;
    style.riseSeconds = c.riseMs / 1000;
    std::string name = "e";  // in steps, as above
    name += std::to_string(c.rate);
    name += ".wav";
    const std::string file = path(name);
    std::vector<double> edges;  // seconds from the first tone's start
    double end = 0;
    {
      cwsuite::SoundFileSink sink(file, notices, style);
      cwsuite::ToneSequencer seq(clock, waiter, sink, nullptr);
      double t = 0;
      // 200 elements of a 27 wpm dot, so rounding would drift if it could.
      for (int i = 0; i < 200; ++i) {
        edges.push_back(t);
        seq.request(c.rate / 4, Ticks(0.8f), true);
        t += cwsuite::Ticks(0.8f).count() * 5 / 91;
        edges.push_back(t);
        seq.request(cwsuite::kSilenceHertz, Ticks(0.8f));
        t += cwsuite::Ticks(0.8f).count() * 5 / 91;
      }
      end = t;
    }
    const ReadBack r = readBack(file);
    ASSERT_EQ(r.info.samplerate, c.rate);
    const double lead =
        std::ceil(style.riseSeconds / 2 * c.rate) + 1;  // file starts there
    // The file ends with the last silence, to the sample.
    EXPECT_EQ(r.info.frames, std::llround(end * c.rate + lead));
    for (std::size_t i = 0; i < edges.size(); i += 37) {
      SCOPED_TRACE(i);
      const double expected = edges[i] * c.rate + lead;
      // 16-bit rounding moves the half-amplitude point by far less than a
      // sample; a renderer off by one sample is caught.
      EXPECT_NEAR(crossing(r.samples, expected, i % 2 == 0), expected, 0.1);
    }
  }
}

TEST_F(SoundFileStyleTest, AFormatThatCannotTakeTheRateIsRefusedByName) {
  cwsuite::SoundStyle style;
  style.rate = 44100;
  // A file already there is left as it was.
  std::FILE* before = std::fopen(path("a.opus").c_str(), "w");
  ASSERT_NE(before, nullptr);
  std::fputs("kept", before);
  std::fclose(before);
  try {
    cwsuite::SoundFileSink sink(path("a.opus"), notices, style);
    FAIL() << "opened";
  } catch (const cwsuite::DeviceError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("a.opus"), std::string::npos) << what;
    EXPECT_NE(what.find("48000"), std::string::npos) << what;
  }
  EXPECT_EQ(std::filesystem::file_size(path("a.opus")), 4u);
}

// Power of the one-sided spectrum line at `hertz` of s[from, from + n).
double linePower(const std::vector<float>& s, std::size_t from, std::size_t n,
                 double hertz, int rate) {
  const double w = 2 * std::numbers::pi * hertz / rate;
  const double c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double s0 = s[from + i] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double mag2 = s1 * s1 + s2 * s2 - c * s1 * s2;
  return 2 * mag2 / (static_cast<double>(n) * static_cast<double>(n));
}

TEST_F(SoundFileStyleTest,
       NoiseHasTheAskedRatioInFiveHundredHertzAroundTheTone) {
  const int rate = 48000;
  struct Case {
    double snr;
    int hertz;  // the band starts at 600 Hz and must follow the keyed tone
  };
  for (const Case c : {Case{0, 700}, Case{10, 1500}, Case{20, 400}}) {
    const double snr = c.snr;
    SCOPED_TRACE(std::to_string(snr) + " dB at " + std::to_string(c.hertz));
    cwsuite::SoundStyle style;
    style.noiseDb = snr;
    style.seed = 7;
    const std::string file = path("n.wav");
    {
      cwsuite::SoundFileSink sink(file, notices, style);
      cwsuite::ToneSequencer seq(clock, waiter, sink, nullptr);
      seq.request(c.hertz, Ticks(2 * 18.2f), true);  // 2 s of steady tone
      seq.request(cwsuite::kSilenceHertz, Ticks(5 * 18.2f));
    }
    const ReadBack r = readBack(file);
    ASSERT_GE(r.samples.size(), 7u * rate);
    // The tone's line over one second of its steady middle (1 Hz lines):
    // the noise in one line is 1/500 of the band's, too little to count.
    const double signal = linePower(r.samples, rate / 2, rate, c.hertz, rate);
    // The noise in the 500 Hz around the tone over four seconds of silence,
    // line by line.
    double noise = 0;
    const int seconds = 4;
    for (int k = 0; k < seconds; ++k) {
      for (int f = c.hertz - 249; f <= c.hertz + 250; ++f) {
        noise += linePower(r.samples, static_cast<std::size_t>((3 + k) * rate),
                           static_cast<std::size_t>(rate), f, rate);
      }
    }
    noise /= seconds;
    const double measured = 10 * std::log10(signal / noise);
    std::printf("--noise=%g at %d Hz: measured %.2f dB\n", snr, c.hertz,
                measured);
    EXPECT_NEAR(measured, snr, 0.5);
    // Peaks stay within full scale.
    float most = 0;
    for (float v : r.samples) most = std::max(most, std::abs(v));
    EXPECT_LT(most, 1.0f);
  }
}

TEST_F(SoundFileStyleTest, ASeedRepeatsNoiseAndFadingAndAnotherChangesThem) {
  const auto render = [&](std::uint64_t seed) {
    cwsuite::SoundStyle style;
    style.noiseDb = 15;
    style.fadeSeconds = 2;
    style.seed = seed;
    send(path("s.wav"), "TEST", style);
    return readBack(path("s.wav")).samples;
  };
  const auto first = render(11);
  EXPECT_EQ(render(11), first);
  EXPECT_NE(render(12), first);
}

}  // namespace
