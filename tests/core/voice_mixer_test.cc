// Several voices at once: each station's elements on their exact samples in
// the mix, the mix the sum of its voices, stations keyed at their own speed
// and weighting, the transmitter faults (chirp, drift, clicks), stereo
// placement and static crashes that render the same in any blocks.
#include "core/sound/voice_mixer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/morse/station_keyer.h"
#include "core/sound/samples.h"
#include "tests/support/letters_and_digits.h"

namespace {

using cwsuite::KeyedMark;
using cwsuite::Ticks;

constexpr int kRate = 48000;
constexpr double kPi = std::numbers::pi;

double seconds(Ticks t) { return std::chrono::duration<double>(t).count(); }

// The raised-cosine envelope of one mark with edges of `edge` samples, its
// half-amplitude points on the mark's exact start and end.
double reference(const KeyedMark& mark, double edgeSamples, double n) {
  const double s = cwsuite::samplePosition(mark.start, kRate);
  const double e = cwsuite::samplePosition(mark.end, kRate);
  const double edge = std::min(edgeSamples, e - s);
  auto rc = [](double x) {
    return x <= 0 ? 0.0 : x >= 1 ? 1.0 : 0.5 - 0.5 * std::cos(kPi * x);
  };
  return rc((n - s) / edge + 0.5) * rc((e - n) / edge + 0.5);
}

std::vector<float> renderInBlocks(cwsuite::VoiceMixer& mixer, std::int64_t count,
                                  std::int64_t block) {
  std::vector<float> out(static_cast<std::size_t>(count), 0.0f);
  for (std::int64_t at = 0; at < count; at += block) {
    const auto n = std::min(block, count - at);
    mixer.addTo(at, std::span<float>(out).subspan(static_cast<std::size_t>(at),
                                                  static_cast<std::size_t>(n)));
  }
  return out;
}

struct Station {
  const char* name;
  const char* text;
  float wpm;
  double weighting;
  double hertz;
  double amplitude;
  double edgeSeconds;
};

const Station kStations[] = {
    {"slow heavy", "DL1ABC", 18, 62, 480, 0.12, 0.005},
    {"fast light", "K3LR 599 12", 37, 40, 655, 0.08, 0.004},
    {"contest", "JA1XYZ", 44, 50, 812, 0.10, 0.002},
    {"clicky", "OH2BH", 25, 50, 560, 0.09, 0.0},
};

TEST(VoiceMixerTest, EveryVoiceInTheMixSoundsItsElementsOnTheirExactSamples) {
  cwsuite::VoiceMixer mixer;
  mixer.open(kRate);
  std::vector<std::vector<KeyedMark>> marks;
  for (const Station& s : kStations) {
    cwsuite::VoiceStyle style;
    style.hertz = s.hertz;
    style.amplitude = s.amplitude;
    style.edgeSeconds = s.edgeSeconds;
    const std::size_t voice = mixer.addVoice(style);
    cwsuite::StationKeyer keyer(test_support::lettersAndDigits(),
                             {s.wpm, s.weighting, 0, 1});
    marks.emplace_back();
    // Starting at uneven times, so no two voices share an edge.
    keyer.key(s.text, Ticks(0.37 * static_cast<double>(voice) + 0.11),
              marks.back());
    mixer.key(voice, marks.back());
  }
  const auto count = static_cast<std::int64_t>(6.0 * kRate);
  // In blocks of 240 and of 4800 alike: block edges must not show.
  const std::vector<float> small = renderInBlocks(mixer, count, 240);
  const std::vector<float> large = renderInBlocks(mixer, count, 4800);
  double worst = 0;
  double worstBlocks = 0;
  for (std::int64_t n = 0; n < count; ++n) {
    double want = 0;
    for (std::size_t v = 0; v < std::size(kStations); ++v) {
      const Station& s = kStations[v];
      double env = 0;
      for (const KeyedMark& m : marks[v]) {
        if (s.edgeSeconds > 0) {
          env += reference(m, s.edgeSeconds * kRate, static_cast<double>(n));
        } else if (n >= cwsuite::sampleAt(m.start, kRate) &&
                   n < cwsuite::sampleAt(m.end, kRate)) {
          env += 1;  // hard keyed: the rounded span, full strength
        }
      }
      want += s.amplitude * env *
              std::sin(2 * kPi * s.hertz * static_cast<double>(n) / kRate);
    }
    const auto i = static_cast<std::size_t>(n);
    worst = std::max(worst, std::abs(small[i] - want));
    worstBlocks = std::max(worstBlocks, static_cast<double>(std::abs(small[i] - large[i])));
  }
  EXPECT_LT(worst, 1e-5);
  EXPECT_LT(worstBlocks, 1e-7);
}

// A voice at a quarter of the rate: every odd sample is +-amplitude x the
// envelope, so the half-amplitude crossing is read off directly.
double halfCrossing(const std::vector<float>& s, double amplitude,
                    std::int64_t from, std::int64_t to) {
  const double half = amplitude / 2;
  for (std::int64_t n = from | 1; n + 2 < to; n += 2) {
    const double a = std::abs(s[static_cast<std::size_t>(n)]);
    const double b = std::abs(s[static_cast<std::size_t>(n + 2)]);
    if ((a - half) * (b - half) <= 0 && a != b)
      return (static_cast<double>(n) + 2 * (half - a) / (b - a)) / kRate;
  }
  return -1;
}

TEST(VoiceMixerTest, StationsKeyAtTheirOwnSpeedAndWeightingToTheSample) {
  struct Row {
    const char* name;
    float wpm;
    double weighting;
  };
  const Row rows[] = {{"20 wpm", 20, 50}, {"33 wpm heavy", 33, 65},
                      {"45 wpm light", 45, 35}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cwsuite::StationKeyer keyer(test_support::lettersAndDigits(),
                             {row.wpm, row.weighting, 0, 7});
    std::vector<KeyedMark> marks;
    // PARIS is 50 units, whatever the weighting: it moves time from the
    // silences into the marks.
    const Ticks end = keyer.key("PARIS ", Ticks(1.0), marks);
    ASSERT_EQ(marks.size(), 14u);
    EXPECT_NEAR(seconds(end - Ticks(1.0)), 60.0 / row.wpm, 1e-9);
    const double unit = 1.2 / row.wpm;
    const double heavier = unit * (row.weighting - 50) / 50;
    EXPECT_NEAR(seconds(marks[0].end - marks[0].start), unit + heavier, 1e-9);
    EXPECT_NEAR(seconds(marks[1].end - marks[1].start), 3 * unit + heavier, 1e-9);
    EXPECT_NEAR(seconds(marks[1].start - marks[0].end), unit - heavier, 1e-9);
    // A character gap of three units from the end of P's last silence.
    EXPECT_NEAR(seconds(marks[4].start - marks[3].end),
                unit - heavier + 2 * unit, 1e-9);

    cwsuite::VoiceMixer mixer;
    mixer.open(kRate);
    cwsuite::VoiceStyle style;
    style.hertz = kRate / 4.0;
    style.amplitude = 0.2;
    mixer.key(mixer.addVoice(style), marks);
    const auto count = mixer.lastSample() + 10;
    const std::vector<float> out = renderInBlocks(mixer, count, 512);
    const auto window = static_cast<std::int64_t>(0.004 * kRate);
    for (const KeyedMark& m : marks) {
      const double start = seconds(m.start);
      const double stop = seconds(m.end);
      const auto s0 = static_cast<std::int64_t>(start * kRate);
      const auto e0 = static_cast<std::int64_t>(stop * kRate);
      // Within a twentieth of a sample of the mark's exact edges.
      EXPECT_NEAR(halfCrossing(out, 0.2, s0 - window, s0 + window), start,
                  1.0 / kRate / 20);
      EXPECT_NEAR(halfCrossing(out, 0.2, e0 - window, e0 + window), stop,
                  1.0 / kRate / 20);
    }
  }
}

TEST(VoiceMixerTest, AHandSentFistSpreadsItsLengthsButNotBeyondTheJitter) {
  cwsuite::StationKeyer exact(test_support::lettersAndDigits(), {25, 50, 0, 3});
  cwsuite::StationKeyer hand(test_support::lettersAndDigits(), {25, 50, 0.2, 3});
  std::vector<KeyedMark> a, b;
  exact.key("CQ TEST", Ticks(0), a);
  hand.key("CQ TEST", Ticks(0), b);
  ASSERT_EQ(a.size(), b.size());
  const double unit = 1.2 / 25;
  bool differs = false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double la = seconds(a[i].end - a[i].start);
    const double lb = seconds(b[i].end - b[i].start);
    EXPECT_LE(std::abs(la - lb), 0.2 * unit + 1e-12);
    differs = differs || std::abs(la - lb) > 1e-6;
  }
  EXPECT_TRUE(differs);
}

// Mean frequency from the interpolated zero crossings in [from, to).
double frequencyIn(const std::vector<float>& s, std::int64_t from,
                   std::int64_t to) {
  double first = -1, last = -1;
  int crossings = 0;
  for (std::int64_t n = from; n + 1 < to; ++n) {
    const double a = s[static_cast<std::size_t>(n)];
    const double b = s[static_cast<std::size_t>(n + 1)];
    if (a <= 0 && b > 0) {
      const double t = static_cast<double>(n) + a / (a - b);
      if (first < 0) first = t;
      else ++crossings;
      last = t;
    }
  }
  return crossings == 0 ? 0 : crossings * kRate / (last - first);
}

TEST(VoiceMixerTest, ChirpyAndDriftingVoicesMoveOffTheirPitch) {
  cwsuite::VoiceMixer mixer;
  mixer.open(kRate);
  cwsuite::VoiceStyle chirpy;
  chirpy.hertz = 600;
  chirpy.amplitude = 0.3;
  chirpy.chirpHertz = 200;
  const std::size_t c = mixer.addVoice(chirpy);
  const KeyedMark chirped[] = {{Ticks(1.0), Ticks(4.0)}};
  mixer.key(c, chirped);
  const std::int64_t start = cwsuite::sampleAt(Ticks(1.0), kRate);
  std::vector<float> out = renderInBlocks(mixer, start + kRate / 4, 480);
  // Over the first 12 ms after the rise, 200 x (1 - 1/e) = 126 Hz high; by
  // 100 ms on the pitch itself.
  const auto settle = static_cast<std::int64_t>(cwsuite::Voice::kChirpSettleSeconds * kRate);
  EXPECT_NEAR(frequencyIn(out, start + 120, start + 120 + settle), 726, 25);
  EXPECT_NEAR(frequencyIn(out, start + kRate / 10, start + kRate / 10 + 1200), 600, 2);

  cwsuite::VoiceMixer drifting;
  drifting.open(kRate);
  cwsuite::VoiceStyle drift;
  drift.hertz = 700;
  drift.amplitude = 0.3;
  drift.driftHertz = 40;
  drift.driftSeconds = 8;
  drift.seed = 11;
  const std::size_t d = drifting.addVoice(drift);
  const KeyedMark tones[] = {{Ticks(0.0), Ticks(4.0)}, {Ticks(36.4), Ticks(40.4)}};
  drifting.key(d, tones);
  out = renderInBlocks(drifting, drifting.lastSample(), 4800);
  const double f1 = frequencyIn(out, 2400, 9600);
  const std::int64_t second = cwsuite::sampleAt(Ticks(36.4), kRate);
  const double f2 = frequencyIn(out, second + 2400, second + 9600);
  EXPECT_LE(std::abs(f1 - 700), 40.5);
  EXPECT_LE(std::abs(f2 - 700), 40.5);
  EXPECT_GT(std::abs(f1 - f2), 1.0);  // two seconds apart of an 8 s wander
}

TEST(VoiceMixerTest, StereoPlacesEachVoiceByItsPitch) {
  EXPECT_EQ(cwsuite::VoiceMixer::panOf(600, 600, 300), 0);
  EXPECT_EQ(cwsuite::VoiceMixer::panOf(1200, 600, 300), 1);
  EXPECT_EQ(cwsuite::VoiceMixer::panOf(450, 600, 300), -0.5);
  cwsuite::VoiceMixer mixer(true);
  mixer.open(kRate);
  cwsuite::VoiceStyle low, high;
  low.hertz = 450;
  low.pan = cwsuite::VoiceMixer::panOf(450, 600, 300);
  high.hertz = 900;
  high.pan = 1;
  const KeyedMark mark[] = {{Ticks(0.5), Ticks(2.0)}};
  mixer.key(mixer.addVoice(low), mark);
  mixer.key(mixer.addVoice(high), mark);
  std::vector<float> frames(2 * 4800, 0.0f);
  mixer.addStereo(cwsuite::sampleAt(Ticks(1.0), kRate), frames);
  // Goertzel power of each pitch in each ear.
  auto power = [&](int channel, double hertz) {
    const double k = 2 * std::cos(2 * kPi * hertz / kRate);
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < 4800; ++i) {
      const double s0 = frames[2 * i + channel] + k * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
  };
  // The low voice half left: full in the left ear, half in the right.
  EXPECT_NEAR(power(1, 450) / power(0, 450), 0.25, 0.01);
  // The high one hard right: on the left only the low one's leakage.
  EXPECT_LT(power(0, 900), 1e-3 * power(1, 900));
}

TEST(VoiceMixerTest, StaticCrashesRenderTheSameInAnyBlocksAndComeAtTheirRate) {
  const cwsuite::StaticCrashes crashes(kRate, 30, 0.5, 99);
  const auto count = static_cast<std::int64_t>(120.0 * kRate);
  std::vector<float> whole(static_cast<std::size_t>(count), 0.0f);
  crashes.addTo(0, whole);
  std::vector<float> pieces(whole.size(), 0.0f);
  for (std::int64_t at = 0; at < count; at += 1000) {
    const auto n = std::min<std::int64_t>(1000, count - at);
    crashes.addTo(at, std::span<float>(pieces).subspan(
                          static_cast<std::size_t>(at), static_cast<std::size_t>(n)));
  }
  EXPECT_EQ(whole, pieces);
  // Onsets: a sample after a quiet stretch of at least 5 ms.
  int onsets = 0;
  std::int64_t quiet = 0;
  double peak = 0;
  for (float v : whole) {
    peak = std::max(peak, std::abs(static_cast<double>(v)));
    if (v == 0.0f) {
      ++quiet;
      continue;
    }
    if (quiet >= kRate / 200) ++onsets;
    quiet = 0;
  }
  // 30 a minute for two minutes: 60, give or take what chance gives.
  EXPECT_GT(onsets, 35);
  EXPECT_LT(onsets, 85);
  EXPECT_LE(peak, 0.5);
  EXPECT_GT(peak, 0.1);
}

}  // namespace
