// A live playback stream of 16-bit PCM at the sound timeline's rate, mono or
// left-right interleaved stereo, as a paced sink feeds it: the device's
// report of where its sound is, and writes at its write position or, for a
// stream that rewrites, some frames before it. Implementations: devices/alsa_pcm_stream.h (an ALSA PCM),
// devices/pulse_pcm_stream.h (a PulseAudio server's stream), and in tests
// the model devices of tests/support/model_pcm_stream.h.
//
// Promises: report() and write() never block; wait() returns no earlier
// than its deadline (sooner only when the stream failed). A stream belongs
// to the thread that feeds it (its owner's render thread), after its
// constructor and before its destructor.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace cwsuite {

// What a stream says of itself at the moment it is asked.
struct PcmReport {
  // False while it has nothing to say yet (a server that has not answered).
  bool known = false;
  // The device plays: it started and has not stopped since.
  bool playing = false;
  // From that moment to when the next frame written is heard.
  Nanos heardIn{0};
  // Frames it holds and frames it can take now; -1 unknown.
  std::int64_t queued = -1;
  std::int64_t room = -1;
  // Of heardIn, the part past which nothing written can be changed (a
  // server's own sink buffer).
  Nanos sinkDelay{0};
};

struct PcmWrite {
  std::int64_t taken = 0;  // frames the stream took (fewer when full)
  // The device ran dry during the write and was started again empty: what
  // it held is gone.
  bool ranDry = false;
};

class PcmStream {
 public:
  PcmStream() = default;
  virtual ~PcmStream() = default;
  // A stream is one device's: never copied.
  PcmStream(const PcmStream&) = delete;
  PcmStream& operator=(const PcmStream&) = delete;

  // "alsa:NAME", "pulse"...: the device as the messages name it.
  virtual std::string name() const = 0;
  // Whether the device keeps time (ALSA's null PCM takes frames as fast as
  // they come).
  virtual bool paced() const = 0;
  // Whether the stream takes frames written ahead of real time and frames
  // written again over ones not played yet (a sound server's stream).
  virtual bool rewrites() const = 0;
  virtual PcmReport report() = 0;
  // Samples a frame: 1, or 2 (left, right) for a stream opened in stereo.
  virtual int channels() const { return 1; }
  // Writes `frames` frames (channels() samples each) `back` frames before
  // the write position (0: at it; only a stream that rewrites takes more).
  virtual PcmWrite write(const std::int16_t* samples, std::int64_t frames,
                         std::int64_t back) = 0;
  // Whether the device ran dry since the last call and waits to start
  // again with what it still holds (a server's underflow).
  virtual bool takeRanDry() { return false; }
  // Once it failed it takes nothing more; failure() says why.
  virtual bool failed() const = 0;
  virtual std::string failure() const = 0;
  // Handles what the device sent, without waiting: before a pass.
  virtual void prepare() {}
  // Sends what the pass wrote and asks the device what its reports need,
  // waiting for it no later than `until`: after a pass.
  virtual void finish(TimePoint until) { (void)until; }
  // Waits until `until` while the stream starts, the device's business
  // handled meanwhile.
  virtual void waitStarting(TimePoint until) = 0;
  // Plays out what it holds, up to `until`.
  virtual void drain(TimePoint until) = 0;
};

}  // namespace cwsuite
