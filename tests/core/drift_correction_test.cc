// The drift correction against a model device whose heard time starts off
// the mark, runs off the monotonic clock by a rate, jumps when the server
// inserts silence, shifts while the server settles, follows the frames
// added or dropped, and is reported with jitter. Passes of 5 ms, tones and
// silences of 30 ms in turn (40 wpm dots).
#include "core/sound/drift_correction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace std::chrono_literals;
using cwsuite::DriftCorrection;
using cwsuite::Nanos;

constexpr int kRate = 48000;
constexpr double kPassSeconds = 0.005;  // an ALSA sink's passes

struct Device {
  double partsPerMillion = 0;  // > 0: plays fast, so heard ever earlier
  Nanos startOff{0};           // heard this late from the start
  double jitterMs = 0;         // of the report, peak, uniform
  Nanos jump{0};               // silence the server inserts at jumpAt
  double jumpAt = -1;          // seconds
  bool followsCorrection = true;
  // The heard time climbs by this much between 0.3 s and 1.3 s, as it does
  // at times through PulseAudio while its server settles its latency.
  Nanos startupClimb{0};
};

struct Outcome {
  // The furthest the true heard time strays from the mark once settled.
  Nanos worstAfterSettling{0};
  double firstChangeAt = -1;  // seconds
  std::int64_t changesInTone = 0;
  std::int64_t largestStep = 0;
  std::int64_t net = 0;
  bool boundKept = true;
  double lastOffMark = -1;  // the last second heard over 2.5 ms off
};

// Runs the correction against the device for `seconds`, one pass at a time.
Outcome run(const Device& d, double seconds, double settleSeconds = 3,
            double passSeconds = kPassSeconds) {
  DriftCorrection correction(kRate);
  Outcome r;
  std::uint32_t noise = 12345;
  std::int64_t net = 0;
  const auto passes = static_cast<std::int64_t>(seconds / passSeconds);
  const auto passFrames = static_cast<std::int64_t>(passSeconds * kRate);
  for (std::int64_t k = 0; k < passes; ++k) {
    const double t = static_cast<double>(k) * passSeconds;
    double heardMs =
        std::chrono::duration<double, std::milli>(d.startOff).count() -
        d.partsPerMillion * 1e-3 * t +
        std::chrono::duration<double, std::milli>(d.startupClimb).count() *
            std::clamp(t - 0.3, 0.0, 1.0);
    if (d.followsCorrection) heardMs += static_cast<double>(net) * 1e3 / kRate;
    if (d.jumpAt >= 0 && t >= d.jumpAt) {
      heardMs += std::chrono::duration<double, std::milli>(d.jump).count();
    }
    noise = noise * 1664525u + 1013904223u;
    const double jitter = d.jitterMs * ((noise >> 8) / double(1 << 24) * 2 - 1);
    const Nanos report(static_cast<std::int64_t>((heardMs + jitter) * 1e6));
    const bool silent = std::fmod(t, 0.060) >= 0.030;
    const std::int64_t change =
        correction.pass(report, k * passFrames, silent);
    if (change != 0 && !silent) ++r.changesInTone;
    if (change != 0 && r.firstChangeAt < 0) r.firstChangeAt = t;
    r.largestStep = std::max(r.largestStep, std::abs(change));
    net += change;
    const std::int64_t bound =
        DriftCorrection::kSlack +
        k * passFrames * DriftCorrection::kMostPartsPerMillion / 1'000'000;
    if (std::abs(net) > bound) r.boundKept = false;
    if (std::abs(heardMs) > 2.5) r.lastOffMark = t;
    if (t >= settleSeconds) {
      r.worstAfterSettling = std::max(
          r.worstAfterSettling,
          Nanos(static_cast<std::int64_t>(std::abs(heardMs) * 1e6)));
    }
  }
  r.net = net;
  EXPECT_EQ(net, correction.net());
  return r;
}

TEST(DriftCorrectionTest, AClockThatRunsOffIsHeldOnTheMarkForTenMinutes) {
  struct Case {
    const char* name;
    Device device;
    Nanos worst;  // how far the heard time may stray once settled
  };
  // 375 ppm fast is what a PulseAudio null sink was measured to run at. The
  // correction starts at 1 ms and its report is smoothed over a few passes,
  // so a clock that runs off is caught a little past that; a jittery report
  // smoothed still sways by a few tenths.
  const Case cases[] = {
      {"exact", {0, 0ms, 0}, 1100us},
      {"fast, 375 ppm", {375, 0ms, 0}, 1100us},
      {"slow, 375 ppm", {-375, 0ms, 0}, 1100us},
      {"fast, 40 ppm, heard 6 ms late from the start", {40, 6ms, 0}, 1100us},
      {"fast, 300 ppm, 4 ms early, 1.5 ms jitter", {300, -4ms, 1.5}, 1600us},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome r = run(c.device, 600);
    EXPECT_LE(r.worstAfterSettling, c.worst);
    EXPECT_EQ(r.changesInTone, 0);
    EXPECT_LE(r.largestStep, DriftCorrection::kMostStep);
    EXPECT_TRUE(r.boundKept);
    // The frames added make good what the device ran off in 600 s at its
    // rate, and the frames dropped what it was late from the start.
    const double expected =
        c.device.partsPerMillion * 1e-6 * 600 * kRate -
        std::chrono::duration<double>(c.device.startOff).count() * kRate;
    EXPECT_NEAR(static_cast<double>(r.net), expected, 1.5e-3 * kRate);
  }
}

TEST(DriftCorrectionTest, NothingIsDoneWhileTheServerSettles) {
  struct Case {
    const char* name;
    Device device;
    std::int64_t net;  // frames, in the end
    double passSeconds = kPassSeconds;
  };
  Device climbing;
  climbing.startupClimb = 3ms;
  Device falling;
  falling.startupClimb = -3ms;
  const Case cases[] = {
      {"jittery report on the mark", {0, 0ms, 1.5}, 0},
      // What the heard time settles at is then made good: 3 ms of frames.
      {"heard 3 ms later while settling", climbing, -144},
      {"heard 3 ms sooner while settling", falling, 144},
      // A PulseAudio sink's passes are 32 ms: it settles as soon.
      {"heard 3 ms later while settling, 32 ms passes", climbing, -144, 0.032},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome r = run(c.device, 120, 5, c.passSeconds);
    if (r.firstChangeAt >= 0) {
      EXPECT_GE(r.firstChangeAt, DriftCorrection::kSettleSeconds - 1e-9);
    }
    // Made good to within the correction's stopping point.
    EXPECT_NEAR(static_cast<double>(r.net), static_cast<double>(c.net),
                0.25e-3 * kRate);
    EXPECT_LE(r.worstAfterSettling, 1100us);
  }
}

TEST(DriftCorrectionTest, SilenceInsertedByTheServerIsMadeGoodWithinSeconds) {
  struct Case {
    const char* name;
    Nanos jump;
  };
  const Case cases[] = {
      {"13 ms late", 13ms}, {"30 ms late", 30ms}, {"8 ms early", -8ms}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device d;
    d.partsPerMillion = 200;
    d.jump = c.jump;
    d.jumpAt = 30;
    const Outcome r = run(d, 60);
    EXPECT_GE(r.lastOffMark, 30);
    // 4 frames in each silent pass: 30 ms is about 360 silent passes.
    EXPECT_LT(r.lastOffMark, 30 + 4.5);
    EXPECT_EQ(r.changesInTone, 0);
    EXPECT_LE(r.largestStep, DriftCorrection::kMostStep);
  }
}

TEST(DriftCorrectionTest, AReportThatDoesNotFollowIsTrustedOnlyWithinTheBound) {
  Device d;
  d.jump = -10ms;  // heard ever early, whatever is added
  d.jumpAt = 2;
  d.followsCorrection = false;
  const Outcome r = run(d, 120);
  EXPECT_TRUE(r.boundKept);
  // It does add, up to the bound, then stops.
  const std::int64_t bound =
      DriftCorrection::kSlack +
      120 * kRate * DriftCorrection::kMostPartsPerMillion / 1'000'000;
  EXPECT_GT(r.net, bound - 100);
  EXPECT_LE(r.net, bound);
}

}  // namespace
