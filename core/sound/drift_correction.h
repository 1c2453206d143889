// Keeps the heard time of a paced sound output steady against the monotonic
// clock: from the device's delay report, pass by pass, it decides how many
// frames to add or drop inside silences. Pure logic; the render thread owns it.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace core {

class DriftCorrection {
 public:
  // The first kSettlePasses reports are not used: through PulseAudio the
  // report can climb by a few milliseconds in the first second and a half
  // while the server settles its latency, and frames dropped for that are
  // frames lost from the fill. The report is then learned over
  // kReferencePasses (some plugins report with a bias); drift is measured
  // from that reference. (Passes of 5 to 8 ms: 1.5 to 2.4 s of settling.)
  static constexpr int kSettlePasses = 300;
  static constexpr int kReferencePasses = 200;
  // Correction starts past kStart and goes on until the drift is below kStop.
  static constexpr Nanos kStart{2'000'000};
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

  // Whether the report's reference is learned, and what it is.
  bool learned() const { return referencePasses_ >= kReferencePasses; }
  Nanos reference() const { return reference_; }

  // Frames added less frames dropped so far.
  std::int64_t net() const { return net_; }

 private:
  int rate_;
  int settlePasses_ = 0;
  int referencePasses_ = 0;
  Nanos reference_{0};
  Nanos drift_{0};
  bool correcting_ = false;
  std::int64_t net_ = 0;
};

}  // namespace core
