/*
 * Works out buffer sizes, pass times, heard times and poll timeouts from a latency plan and a
 * server's timing answer, with the current time handed in rather than read.
 */
#include "core/sound/server_stream_plan.h"

#include <algorithm>

#include "core/sound/samples.h"

namespace cwsuite {

ServerBuffer serverBufferFor(const LatencyPlan& plan, int rate,
                             int frameBytes) {
  const auto bytesOf = [&](Nanos span) {
    // At least one frame, however short the span: at 48000 Hz and 4 bytes a frame, 15 ms is 720
    // frames, 2880 bytes.
    return static_cast<std::uint32_t>(
        std::max<std::int64_t>(1, samplesIn(span, rate)) * frameBytes);
  };
  ServerBuffer buffer;
  buffer.targetLength = bytesOf(LatencyPlan::fillOf(plan.wanted()));
  buffer.minimumRequest = bytesOf(LatencyPlan::fillOf(plan.wanted()) / 4);
  buffer.prebuffer = buffer.minimumRequest;
  buffer.maxLength =
      bytesOf(LatencyPlan::fillOf(plan.longest()) + kServerAhead +
              kServerBufferRoom);
  return buffer;
}

void PassSchedule::passed(TimePoint now) { due_ = now + period_; }

TimePoint heardAt(const ServerTiming& timing, std::int64_t frame, int rate,
                  TimePoint now) {
  // A frame already read counts backwards: 480 frames behind at 48000 Hz is 10 ms earlier.
  const Nanos ahead = frame >= timing.readFrame
                          ? timeOfSamples(frame - timing.readFrame, rate)
                          : -timeOfSamples(timing.readFrame - frame, rate);
  // The server measured its position about the answer's transport before
  // it was read.
  const TimePoint fromRead =
      timing.readAt - timing.transport + timing.sinkDelay + ahead;
  if (timing.playing) return fromRead;
  return std::max(fromRead, now + timing.sinkDelay);
}

std::int64_t pollMicroseconds(TimePoint now, TimePoint until) {
  if (now >= until) return 0;
  // Adding 999 ns before dividing rounds up: 1 ns left gives 1 microsecond, 1001 ns gives 2.
  return (until - now + Nanos(999)).count() / 1000;
}

}  // namespace cwsuite
