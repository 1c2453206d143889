// Rendered samples: edges on the exact nominal times after thousands of
// elements, abutting tones joined without a gap, cuts, and the keying
// sidebands measured with Goertzel filters.
#include "core/sound/tone_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using cwsuite::LaidSound;
using cwsuite::Ticks;

constexpr int kRate = cwsuite::kSampleRate;

Ticks fromSeconds(double s) {
  return std::chrono::duration_cast<Ticks>(
      std::chrono::duration<double>(s));
}

LaidSound tone(double startTicks, double endTicks, int hertz) {
  return {Ticks(startTicks), Ticks(endTicks), hertz, true,
          false};
}

std::vector<float> renderAll(const cwsuite::ToneRenderer& r, std::int64_t count) {
  std::vector<float> out(static_cast<std::size_t>(count));
  // In blocks of 240 samples, as the ALSA thread does: block edges must not
  // show.
  for (std::int64_t at = 0; at < count; at += 240) {
    const auto n = std::min<std::int64_t>(240, count - at);
    r.render(at, std::span<float>(out).subspan(static_cast<std::size_t>(at),
                                               static_cast<std::size_t>(n)));
  }
  return out;
}

// Samples [first, first + count) of the timeline, indexable by sample number.
struct Window {
  Window(const cwsuite::ToneRenderer& r, std::int64_t first, std::int64_t count)
      : first(first), samples(static_cast<std::size_t>(count)) {
    r.render(first, samples);
  }
  float operator[](std::int64_t n) const {
    return samples[static_cast<std::size_t>(n - first)];
  }
  std::int64_t first;
  std::vector<float> samples;
};

// At 12 kHz every odd sample is +-amplitude x envelope: the envelope is read
// off directly. Returns the time (s) where it crosses half amplitude in
// [fromSample, toSample), interpolated between odd samples.
template <typename Samples>
double halfAmplitudeCrossing(const Samples& s, std::int64_t from,
                             std::int64_t to) {
  const double half = 0.25;  // amplitude 0.5
  std::int64_t n = from | 1;
  for (; n + 2 < to; n += 2) {
    const double a = std::abs(s[n]);
    const double b = std::abs(s[n + 2]);
    if ((a - half) * (b - half) <= 0 && a != b) {
      return (static_cast<double>(n) + 2 * (half - a) / (b - a)) / kRate;
    }
  }
  return -1;
}

TEST(ToneRendererTest, EdgesStayOnTheirExactTimesOverTenThousandElements) {
  // Dots and dashes at 40 wpm with element silences, all in uneven ticks.
  cwsuite::ToneRenderer r;
  std::vector<std::pair<double, double>> tones;  // seconds
  double at = 0.01;
  for (int i = 0; i < 10000; ++i) {
    const double d = (i % 4 == 3) ? 1.638 : 0.546;
    const double startTicks = Ticks(fromSeconds(at)).count();
    r.add(tone(startTicks, startTicks + d, 12000));
    const double s = at;
    at += std::chrono::duration<double>(Ticks(d)).count();
    tones.push_back({s, at});
    at += std::chrono::duration<double>(Ticks(0.546)).count();
  }
  for (std::size_t i :
       {std::size_t{0}, std::size_t{1}, std::size_t{4999}, std::size_t{9999}}) {
    SCOPED_TRACE(i);
    const auto [start, end] = tones[i];
    const auto window = static_cast<std::int64_t>(0.004 * kRate);
    const auto s0 = static_cast<std::int64_t>(start * kRate);
    const auto e0 = static_cast<std::int64_t>(end * kRate);
    const Window samples(r, s0 - 2 * window, e0 - s0 + 4 * window);
    // Within a twentieth of a sample (about 1 us) of the nominal edge.
    EXPECT_NEAR(halfAmplitudeCrossing(samples, s0 - window, s0 + window), start,
                1.0 / kRate / 20);
    EXPECT_NEAR(halfAmplitudeCrossing(samples, e0 - window, e0 + window), end,
                1.0 / kRate / 20);
  }
  EXPECT_GT(at, 600.0);  // more than ten minutes of sound
}

TEST(ToneRendererTest, AbuttingTonesOfOnePitchJoinIntoOneUnbrokenSine) {
  // Long and short tones (the short ones with shorter edges) end to end.
  cwsuite::ToneRenderer r;
  double t = 0;
  std::vector<double> joints;
  for (int i = 0; i < 10000; ++i) {
    const double d = (i % 3 == 0) ? 0.3 : 0.0731;
    r.add(tone(t, t + d, 600));
    t += d;
    joints.push_back(t);
  }
  double worst = 0;
  for (std::size_t i :
       {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{9997}}) {
    const std::int64_t joint = cwsuite::sampleAt(Ticks(joints[i]), cwsuite::kSampleRate);
    const Window w(r, joint - 480, 960);
    for (std::int64_t n = joint - 480; n < joint + 480; ++n) {
      const double want = 0.5 * std::sin(2 * std::numbers::pi * 600.0 *
                                         static_cast<double>(n) / kRate);
      worst = std::max(worst, std::abs(w[n] - want));
    }
  }
  EXPECT_LT(worst, 1e-5);
}

TEST(ToneRendererTest, HardKeyedSpansAreRoundedFromTheCumulativeTime) {
  // 997 Hz: no sample of the tone is zero, so its span shows exactly.
  cwsuite::ToneRenderer r(kRate, 0.0);
  std::vector<std::pair<double, double>> tones;
  double t = 0.1;
  for (int i = 0; i < 10000; ++i) {
    const double d = 0.546 + (i % 7) * 0.0013;
    r.add(tone(t, t + d, 997));
    tones.push_back({t, t + d});
    t += 2 * d;
  }
  for (std::size_t i :
       {std::size_t{0}, std::size_t{3}, std::size_t{6543}, std::size_t{9999}}) {
    SCOPED_TRACE(i);
    const std::int64_t first = cwsuite::sampleAt(Ticks(tones[i].first), cwsuite::kSampleRate);
    const std::int64_t end = cwsuite::sampleAt(Ticks(tones[i].second), cwsuite::kSampleRate);
    const Window w(r, first - 100, end - first + 200);
    EXPECT_EQ(w[first - 1], 0.0f);
    EXPECT_NE(w[first], 0.0f);
    EXPECT_NE(w[end - 1], 0.0f);
    EXPECT_EQ(w[end], 0.0f);
  }
}

TEST(ToneRendererTest, ACutEndsTheToneThereAndDropsLaterOnes) {
  cwsuite::ToneRenderer r;
  r.add(tone(0, 100, 12000));
  r.add(tone(100, 200, 12000));
  const double cutSeconds = 0.5;
  r.cut(fromSeconds(cutSeconds));
  const auto samples = renderAll(r, kRate * 2);
  EXPECT_NEAR(halfAmplitudeCrossing(samples, kRate / 2 - 240, kRate / 2 + 240),
              cutSeconds, 1.0 / kRate / 20);
  EXPECT_TRUE(r.silentIn(kRate / 2 + 200, kRate * 100));
  EXPECT_FALSE(r.silentIn(0, 10));
  for (std::int64_t n = kRate / 2 + 200; n < kRate * 2; ++n)
    ASSERT_EQ(samples[n], 0.0f) << n;
}

TEST(ToneRendererTest, SilencesAndUnrenderableTonesProduceNothing) {
  cwsuite::ToneRenderer r;
  LaidSound silent = tone(0, 10, 600);
  silent.audible = false;
  r.add(silent);
  EXPECT_TRUE(r.silentIn(-1000, 100000));
  EXPECT_EQ(r.lastSample(), 0);
}

// Magnitude of one frequency over the whole signal (Goertzel).
double goertzel(const std::vector<float>& x, double hertz) {
  const double w = 2 * std::numbers::pi * hertz / kRate;
  const double c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (float v : x) {
    const double s0 = v + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2));
}

// "PARIS " over and over at 40 wpm on 600 Hz, a whole number of its 1.5 s
// periods: the spectrum is lines 2/3 Hz apart with no leakage between them.
// Returns the worst line 390..410 Hz either side of the carrier, in dB
// below the carrier line.
double sidebandDb(double edgeSeconds, int carrier = 600, int offset = 400) {
  cwsuite::ToneRenderer r(kRate, edgeSeconds);
  const double dot = 0.546;  // ticks, 30 ms
  const int periods = 20;
  double t = 2 * dot;
  for (int p = 0; p < periods; ++p) {
    for (const char* code : {".--.", ".-", ".-.", "..", "..."}) {
      for (const char* e = code; *e; ++e) {
        const double d = *e == '.' ? dot : 3 * dot;
        r.add(tone(t, t + d, carrier));
        t += d + dot;
      }
      t += 2 * dot;
    }
    t += 4 * dot;
  }
  const auto x = renderAll(r, static_cast<std::int64_t>(periods) * 72000);
  const double line = goertzel(x, carrier);
  double side = 0;
  for (int k = -15; k <= 15; ++k) {
    side = std::max({side, goertzel(x, carrier + offset + k / 1.5),
                     goertzel(x, carrier - offset + k / 1.5)});
  }
  return 20 * std::log10(side / line);
}

TEST(ToneRendererTest,
     ShapedEdgesKeepSidebandsFourHundredHertzOutBelowSixtyDb) {
  const double shaped = sidebandDb(cwsuite::kEdgeSeconds);
  const double hard = sidebandDb(0);
  std::printf(
      "sidebands at +-400 Hz, 40 wpm: shaped %.1f dB, hard keyed %.1f dB\n",
      shaped, hard);
  EXPECT_LT(shaped, -60);
  // The measurement sees the clicks of hard keying.
  EXPECT_GT(hard, -50);
}

}  // namespace

namespace {

// A shorter edge spreads further: at every rise the keying sidebands stay
// 60 dB down from 2/rise out (400 Hz at 5 ms), and a shorter rise is not
// mistaken for a longer one (a 10 ms rise is far cleaner at 400 Hz than 1 ms).
TEST(ToneRendererTest, EveryRiseKeepsItsSidebandsSixtyDbDownFromTwoOverRise) {
  for (double ms : {1.0, 2.0, 3.0, 5.0, 10.0}) {
    SCOPED_TRACE(ms);
    // A whole number of 2 Hz, on the spectrum's lines.
    const int offset = 2 * static_cast<int>(std::lround(1000 / ms));
    const double db = sidebandDb(ms / 1000, 3000, offset);
    std::printf("rise %4.1f ms: sidebands at +-%d Hz %.1f dB\n", ms, offset,
                db);
    EXPECT_LT(db, -60);
  }
  EXPECT_LT(sidebandDb(0.010, 3000, 400) + 20, sidebandDb(0.001, 3000, 400));
}

}  // namespace

namespace {

// The samples as the direct formula gives them, one sin() and one envelope
// a sample: the renderer's tables and edge curves must reproduce it. Tones
// are laid as the renderer lays them: edges no longer than the tone, and
// tones that meet share one edge width.
class DirectRenderer {
 public:
  DirectRenderer(int rate, double edgeSeconds, float amplitude)
      : rate_(rate), edge_(edgeSeconds * rate), amplitude_(amplitude) {}

  void add(const LaidSound& s) {
    Tone t{cwsuite::samplePosition(s.start, rate_),
           cwsuite::samplePosition(s.end, rate_), 0, 0, s.hertz};
    t.rise = t.fall = std::min(edge_, t.end - t.start);
    if (!tones_.empty() && std::abs(tones_.back().end - t.start) < 1e-9 * rate_) {
      tones_.back().fall = t.rise = std::min(tones_.back().fall, t.rise);
    }
    tones_.push_back(t);
  }

  // The sample at n, and whether every tone sounding there is at full
  // strength (envelope exactly 1). n grows from call to call.
  std::pair<float, bool> at(std::int64_t n) {
    float sum = 0;
    bool steady = true;
    while (from_ < tones_.size() && spanOf(tones_[from_]).second <= n) ++from_;
    for (std::size_t i = from_; i < tones_.size(); ++i) {
      const Tone& t = tones_[i];
      const auto [spanFirst, spanEnd] = spanOf(t);
      if (spanFirst > n) break;
      if (n >= spanEnd) continue;
      double envelope = 1;
      if (edge_ > 0) {
        const auto x = static_cast<double>(n);
        envelope = raised((x - t.start) / t.rise + 0.5) *
                   raised((t.end - x) / t.fall + 0.5);
      }
      steady = steady && envelope == 1;
      const double phase =
          2 * std::numbers::pi *
          static_cast<double>((static_cast<std::int64_t>(t.hertz) * n) % rate_) /
          rate_;
      sum += static_cast<float>(amplitude_ * envelope * std::sin(phase));
    }
    return {sum, steady};
  }

 private:
  struct Tone {
    double start, end, rise, fall;
    int hertz;
  };
  // The samples a tone touches.
  std::pair<std::int64_t, std::int64_t> spanOf(const Tone& t) const {
    if (edge_ <= 0) return {std::llround(t.start), std::llround(t.end)};
    return {static_cast<std::int64_t>(std::floor(t.start - t.rise / 2)),
            static_cast<std::int64_t>(std::ceil(t.end + t.fall / 2)) + 1};
  }
  static double raised(double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
  }
  int rate_;
  double edge_;
  float amplitude_;
  std::vector<Tone> tones_;
  std::size_t from_ = 0;
};

std::int16_t pcm(float x) {
  return static_cast<std::int16_t>(std::lrint(std::clamp(x, -1.0f, 1.0f) * 32767));
}

// At several rates and pitches, from the epoch and hours on, shaped and hard
// keyed: elements of uneven length (some shorter than an edge), tones that
// meet with a change of pitch, rendered in uneven blocks. Every sample at
// full strength is the formula's to the bit, an edge's within a millionth,
// and every one within one step of 16-bit PCM.
TEST(ToneRendererTest, EverySampleMatchesTheDirectFormulaOverLongRuns) {
  struct Case {
    int rate;
    std::vector<int> pitches;
  };
  const Case cases[] = {
      {8000, {600, 1000, 3599}},
      {22050, {601, 997, 9922}},
      {44100, {600, 700, 19845}},
      {48000, {600, 601, 2999, 21600}},
      {96000, {440, 1234, 43200}},
  };
  const double hours[] = {0, 10, 200};
  double worstOfAll = 0;
  std::int64_t pcmDiffering = 0, samples = 0;
  for (const Case& c : cases) {
    for (double edgeSeconds : {cwsuite::kEdgeSeconds, 0.002, 0.0}) {
      for (double startHours : hours) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, edge " << edgeSeconds
                                        << " s, from " << startHours << " h");
        const float amplitude = 0.37f;
        cwsuite::ToneRenderer r(c.rate, edgeSeconds, amplitude);
        DirectRenderer direct(c.rate, edgeSeconds, amplitude);
        // 18.2 ticks a second; an uneven start, then 20 s of keying.
        double t = startHours * 3600 * 18.2 + 0.3141;
        const double end = t + 20 * 18.2;
        std::uint32_t seed = 12345;
        const auto next = [&seed] {
          seed = seed * 1664525u + 1013904223u;
          return seed >> 8;
        };
        while (t < end) {
          const double length = 0.02 + (next() % 1000) * 0.0011;
          const int hertz = c.pitches[next() % c.pitches.size()];
          const LaidSound s{Ticks(t), Ticks(t + length), hertz, true, false};
          r.add(s);
          direct.add(s);
          // Every fourth tone is met by the next; the others leave a gap.
          t += length + (next() % 4 == 0 ? 0.0 : 0.01 + (next() % 100) * 0.01);
        }
        const std::int64_t first =
            cwsuite::sampleAt(Ticks(startHours * 3600 * 18.2), c.rate) - 500;
        const std::int64_t last = cwsuite::sampleAt(Ticks(end + 2), c.rate);
        std::vector<float> block;
        std::int64_t steadyWrong = 0, pcmWrong = 0, pcmOff = 0;
        double worstEdge = 0;
        for (std::int64_t at = first; at < last;) {
          block.resize(std::min<std::int64_t>(1009 + (at % 3) * 331, last - at));
          r.render(at, block);
          for (std::size_t i = 0; i < block.size(); ++i) {
            const auto [want, steady] = direct.at(at + static_cast<std::int64_t>(i));
            if (steady && block[i] != want) ++steadyWrong;
            worstEdge = std::max(worstEdge, static_cast<double>(std::abs(block[i] - want)));
            const int off = std::abs(pcm(block[i]) - pcm(want));
            if (off > 1) ++pcmWrong;
            if (off == 1) ++pcmOff;
          }
          at += static_cast<std::int64_t>(block.size());
        }
        EXPECT_EQ(steadyWrong, 0);
        EXPECT_LT(worstEdge, 1e-6);
        EXPECT_EQ(pcmWrong, 0);
        worstOfAll = std::max(worstOfAll, worstEdge);
        pcmDiffering += pcmOff;
        samples += last - first;
      }
    }
  }
  std::printf("%lld samples: worst difference %.3g, %lld of them one PCM step off\n",
              static_cast<long long>(samples), worstOfAll,
              static_cast<long long>(pcmDiffering));
}

}  // namespace
