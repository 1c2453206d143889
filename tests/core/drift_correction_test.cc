// The drift correction against a model device whose heard time runs off the
// monotonic clock by a rate, jumps when the server inserts silence, carries
// a report bias and jitter, and follows the frames added or dropped. Passes
// of 5 ms, tones and silences of 30 ms in turn (40 wpm dots).
#include "core/sound/drift_correction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace std::chrono_literals;
using core::DriftCorrection;
using core::Nanos;

constexpr int kRate = 48000;
constexpr std::int64_t kPassFrames = 240;  // 5 ms
constexpr double kPassSeconds = 0.005;

struct Device {
  double partsPerMillion = 0;  // > 0: plays fast, so heard ever earlier
  Nanos bias{0};               // constant offset of the report
  double jitterMs = 0;         // peak, uniform
  Nanos jump{0};               // silence the server inserts at jumpAt
  double jumpAt = -1;          // seconds
  bool followsCorrection = true;
  // The report alone climbs by this much between 0.3 s and 1.3 s, as
  // PulseAudio's does at times while its server settles.
  Nanos startupClimb{0};
};

struct Outcome {
  // The true offset where the correction holds it: its mean while the
  // reference is learned, and the furthest it strays from there afterwards.
  double heldMs = 0;
  Nanos worstAfterSettling{0};
  std::int64_t changesInTone = 0;
  std::int64_t largestStep = 0;
  std::int64_t net = 0;
  bool boundKept = true;
  double lastOffMark = -1;  // the last second heard over 2.5 ms off
};

// Runs the correction against the device for `seconds`, one pass at a time.
Outcome run(const Device& d, double seconds, double settleSeconds = 3) {
  DriftCorrection correction(kRate);
  Outcome r;
  std::uint32_t noise = 12345;
  std::int64_t net = 0;
  const auto passes = static_cast<std::int64_t>(seconds / kPassSeconds);
  for (std::int64_t k = 0; k < passes; ++k) {
    const double t = static_cast<double>(k) * kPassSeconds;
    double heardMs = std::chrono::duration<double, std::milli>(d.bias).count() -
                     d.partsPerMillion * 1e-3 * t;
    if (d.followsCorrection) heardMs += static_cast<double>(net) * 1e3 / kRate;
    if (d.jumpAt >= 0 && t >= d.jumpAt) {
      heardMs += std::chrono::duration<double, std::milli>(d.jump).count();
    }
    // The true heard offset, before the report's jitter.
    const double trueOff =
        heardMs - std::chrono::duration<double, std::milli>(d.bias).count();
    noise = noise * 1664525u + 1013904223u;
    const double jitter = d.jitterMs * ((noise >> 8) / double(1 << 24) * 2 - 1);
    const double climbMs =
        std::chrono::duration<double, std::milli>(d.startupClimb).count() *
        std::clamp(t - 0.3, 0.0, 1.0);
    const Nanos report(
        static_cast<std::int64_t>((heardMs + jitter + climbMs) * 1e6));
    const bool silent = (k / 6) % 2 == 1;
    const std::int64_t change =
        correction.pass(report, k * kPassFrames, silent);
    if (change != 0 && !silent) ++r.changesInTone;
    r.largestStep = std::max(r.largestStep, std::abs(change));
    net += change;
    const std::int64_t bound =
        DriftCorrection::kSlack +
        k * kPassFrames * DriftCorrection::kMostPartsPerMillion / 1'000'000;
    if (std::abs(net) > bound) r.boundKept = false;
    if (std::abs(trueOff) > 2.5) r.lastOffMark = t;
    const std::int64_t learned = k - DriftCorrection::kSettlePasses;
    if (learned >= 0 && learned < DriftCorrection::kReferencePasses) {
      r.heldMs += trueOff / DriftCorrection::kReferencePasses;
    }
    if (t >= settleSeconds) {
      r.worstAfterSettling = std::max(
          r.worstAfterSettling,
          Nanos(static_cast<std::int64_t>(std::abs(trueOff - r.heldMs) * 1e6)));
    }
  }
  r.net = net;
  EXPECT_EQ(net, correction.net());
  return r;
}

TEST(DriftCorrectionTest, AClockThatRunsOffIsHeldNearTheMarkForTenMinutes) {
  struct Case {
    const char* name;
    Device device;
  };
  // 375 ppm fast is what a PulseAudio null sink was measured to run at.
  const Case cases[] = {
      {"exact", {0, 0ms, 0}},
      {"fast, 375 ppm", {375, 0ms, 0}},
      {"slow, 375 ppm", {-375, 0ms, 0}},
      {"fast, 40 ppm, biased report", {40, 6ms, 0}},
      {"fast, 300 ppm, 1.5 ms jitter", {300, -4ms, 1.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome r = run(c.device, 600);
    // Held where it stood 2.5 s in, which is at most 1 ms off the start.
    EXPECT_LE(std::abs(r.heldMs), 1.0);
    EXPECT_LE(r.worstAfterSettling, 2500us);
    EXPECT_EQ(r.changesInTone, 0);
    EXPECT_LE(r.largestStep, DriftCorrection::kMostStep);
    EXPECT_TRUE(r.boundKept);
    // The frames added make good what the device ran off: 600 s at the rate.
    const double expected = c.device.partsPerMillion * 1e-6 * 600 * kRate;
    EXPECT_NEAR(static_cast<double>(r.net), expected, 2.5e-3 * kRate);
  }
}

TEST(DriftCorrectionTest, SteadyDeviceIsLeftAlone) {
  struct Case {
    const char* name;
    Device device;
  };
  Device climbing;
  climbing.startupClimb = 3ms;
  Device falling;
  falling.startupClimb = -3ms;
  const Case cases[] = {
      {"jittery report", {0, 3ms, 1.5}},
      {"report climbing 3 ms at start-up", climbing},
      {"report falling 3 ms at start-up", falling},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome r = run(c.device, 120);
    EXPECT_EQ(r.net, 0);
    EXPECT_EQ(r.largestStep, 0);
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
  d.bias = 0ms;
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
