// How long a paced sound output holds its sound before it is heard, and how
// that changes: a fixed latency (--latency=MS), or one that starts short,
// grows after an underrun and shrinks back a step at a time after a quiet
// spell. Pure logic on times given by the caller; the render thread owns it.
#pragma once

#include <chrono>

#include "platform/clock.h"

namespace cwsuite {

class LatencyPlan {
 public:
  // The render position stays this far behind now: a tone laid to start now
  // begins half an edge (2.5 ms at most) before its nominal start, and the
  // rest covers the moment between laying it and rendering it.
  static constexpr Nanos kLag{3'000'000};
  // Bounds of a fixed latency.
  static constexpr Nanos kShortest{5'000'000};
  static constexpr Nanos kLongest{500'000'000};
  // The adaptive latency: where it starts and stops shrinking, the most it
  // grows to, by how much after an underrun and back after a quiet spell.
  static constexpr Nanos kAdaptiveShortest{20'000'000};
  // The same through a sound server's ALSA plugin. PulseAudio's renders
  // its sink ahead of time and asks for a stream a server period at a time;
  // at 20 ms the stream ran dry in the server about every 13 s at 40 wpm
  // (45 times in 10 minutes; a gap the plugin does not report), at 25 ms
  // not once.
  static constexpr Nanos kServerShortest{25'000'000};
  static constexpr Nanos kAdaptiveLongest{60'000'000};
  static constexpr Nanos kGrowth{5'000'000};
  static constexpr Nanos kShrink{1'000'000};
  static constexpr Nanos kQuietSpell{30'000'000'000};
  // The render thread writes at least this often, and twice per fill: each
  // pass is a wake-up of it and of a sound server's client thread (at 5 ms
  // the two took 2.2 % of a core through PulseAudio, at 8 ms 1.8 %).
  static constexpr Nanos kLongestPeriod{8'000'000};

  // fixed == 0: adaptive, from `shortest` up.
  explicit LatencyPlan(Nanos fixed = Nanos(0),
                       Nanos shortest = kAdaptiveShortest);

  bool adaptive() const { return adaptive_; }
  // What the output aims at now: from a timeline position's time to the
  // moment it is heard.
  Nanos wanted() const { return wanted_; }
  // The most it can ever be, for the size of the device's buffer.
  Nanos longest() const { return adaptive_ ? kAdaptiveLongest : wanted_; }
  // What stays queued in the device for a latency.
  static Nanos fillOf(Nanos latency) { return latency - kLag; }
  // How often the render thread writes, at the shortest latency planned.
  Nanos period() const;

  // An underrun at `now`: a longer latency from now on.
  void underrun(TimePoint now);
  // Called on each pass: after a quiet spell without underruns the wanted
  // latency shrinks by a step, one step per spell.
  void pass(TimePoint now);

 private:
  bool adaptive_;
  Nanos shortest_;
  Nanos wanted_;
  TimePoint quietSince_{};
  bool started_ = false;
};

}  // namespace cwsuite
