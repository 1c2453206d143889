// A sound server's playback stream for a latency plan: the buffer sizes
// asked of the server, and when the render thread's passes fall due. Pure
// logic on sizes and times given by the caller; the render thread owns it.
#pragma once

#include <cstdint>

#include "core/sound/latency_plan.h"
#include "platform/clock.h"

namespace cwsuite {

// In bytes, as a server's buffer attributes are given.
struct ServerBuffer {
  std::uint32_t maxLength = 0;   // the most the server holds for the stream
  std::uint32_t targetLength = 0;  // what it aims to keep queued: the fill
  std::uint32_t prebuffer = 0;   // queued before it starts (again)
  std::uint32_t minimumRequest = 0;  // the least it asks for at a time
  bool operator==(const ServerBuffer&) const = default;
};

// Where the adaptive latency of the programs' own server client starts and
// stops shrinking: it writes a laid sound at once, whatever its passes, so
// only the server's sink part and the write's way bound it (180 s at 40 wpm
// held at 15 ms through the private server: no underrun).
inline constexpr Nanos kServerStreamShortest{15'000'000};

// Room above the longest fill for late passes and frames added.
inline constexpr Nanos kServerBufferRoom{20'000'000};
// The longest the render thread sleeps between passes (a sound laid wakes it
// sooner).
inline constexpr Nanos kServerPass{32'000'000};
// How much more than the fill a stream is written ahead of now, silence
// where nothing is laid yet, written over when a sound is laid. Twice a pass:
// a pass can come more than a pass late (a loaded or stalled machine; stalls
// of up to 12 ms seen on an idle virtual one) before the stream runs dry.
// What is written ahead costs no latency, only the frames written again for
// a sound.
inline constexpr Nanos kServerAhead{64'000'000};

// The buffer for `plan` at `rate` frames a second of `frameBytes` each: the
// fill of the latency wanted now as the target, a start as soon as a request's
// worth is queued, and room for the longest latency the plan can grow to with
// kServerAhead written ahead of it. A server that adjusts the latency to the
// target keeps (target - 2 requests) / 2 of it in its sink's own buffer:
// requests of a quarter of the fill leave the sink a quarter (a sink run at a
// sliver of a millisecond reports its position unevenly: 600 to 1000 ppm off,
// measured) and the stream's queue the rest, more than a pass. Requests are not
// waited for (a pass writes what is due), so their size costs no wake-ups.
ServerBuffer serverBufferFor(const LatencyPlan& plan, int rate, int frameBytes);

// When passes fall due: a period after the last pass, whatever woke it. Every
// pass writes as far ahead as the next one may need, so a pass for a sound
// laid puts the next off as a due one does; and after a late one there is
// never a burst to catch up (one pass writes all that is due).
class PassSchedule {
 public:
  PassSchedule(Nanos period, TimePoint first) : period_(period), due_(first) {}
  TimePoint due() const { return due_; }
  // A pass ran at `now`: the next one is a period after it.
  void passed(TimePoint now);

 private:
  Nanos period_;
  TimePoint due_;
};

// A server's answer on its timing, as read: when it was read, the stream's
// read position then (frames), how long a frame at that position takes to
// be heard after it, how long the answer took to come, and whether the
// server was playing the stream.
struct ServerTiming {
  TimePoint readAt{};
  std::int64_t readFrame = 0;
  Nanos sinkDelay{0};
  Nanos transport{0};
  bool playing = false;
};

// When frame `frame` of the stream is heard, by `timing`, seen at `now`: a
// playing stream moves on at `rate` from where the answer found it; one not
// playing (starting, or run dry) starts again no earlier than now.
TimePoint heardAt(const ServerTiming& timing, std::int64_t frame, int rate,
                  TimePoint now);

// A poll's timeout from `now` for a wait until `until`: whole microseconds
// rounded up, so the wait never ends before it; 0 once it is past.
std::int64_t pollMicroseconds(TimePoint now, TimePoint until);

}  // namespace cwsuite
