// Keeps the heard time of a paced sound output on the mark against the
// monotonic clock: from the device's delay report, pass by pass, it decides
// how many frames to add or drop inside silences. Pure logic; the render
// thread owns it.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace cwsuite {

class DriftCorrection {
 public:
  // Reports of the first kSettleSeconds of the timeline are not used:
  // through PulseAudio the report can climb by a few milliseconds in the
  // first second and a half while the server settles its latency, and
  // frames added or dropped for a passing value are frames lost from the
  // fill. After that the report is taken as it stands: the heard time it
  // gives is the one the key line and the screen follow.
  static constexpr double kSettleSeconds = 1.5;
  // Correction starts past kStart and goes on until the drift is below kStop.
  static constexpr Nanos kStart{1'000'000};
  static constexpr Nanos kStop{250'000};
  // Frames added or dropped in one pass at most: a 5 ms pass then moves a
  // gap by at most 1/60 of its length, and a 13 ms stall is made good in
  // about 160 silent passes.
  static constexpr std::int64_t kMostStep = 4;
  // A report that does not follow the frames added or dropped is trusted no
  // further than kSlack frames plus kMostPartsPerMillion of the elapsed
  // frames; real devices drift by a few hundred parts per million at most.
  static constexpr std::int64_t kSlack = 480;
  static constexpr std::int64_t kMostPartsPerMillion = 1000;

  explicit DriftCorrection(int rate) : rate_(rate) {}

  // One pass. heardLate: when the next frame written will be heard, against
  // when it should be, from the device's report. elapsedFrames: the frames
  // of the timeline played so far. silent: whether the next kMostStep frames
  // are silence. Returns the frames to add (> 0: silence written before the
  // next frame) or to drop (< 0: timeline frames skipped); 0 when none.
  std::int64_t pass(Nanos heardLate, std::int64_t elapsedFrames, bool silent);

  // How late the heard time runs now, by the report smoothed over a few
  // passes: what is not made good yet (zero while settling).
  Nanos heardOff() const { return drift_; }

  // Frames added less frames dropped so far.
  std::int64_t net() const { return net_; }

 private:
  int rate_;
  Nanos drift_{0};
  bool correcting_ = false;
  std::int64_t net_ = 0;
};

}  // namespace cwsuite
