// The keyer's sending engine: keys the line and the side tone element by
// element in delay steps counted against absolute deadlines, with PTT around
// the keying, tuning, and the bounds no keying passes (the longest key-down,
// the tune budget). Program thread only; every reference passed in must
// outlive the ElementKeyer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "linesend/keyer_console.h"
#include "linesend/keyer_timing.h"
#include "platform/clock.h"
#include "platform/keying_line.h"
#include "platform/tone_sound.h"

namespace cwsuite::linesend {

inline constexpr int kSideToneHertz = 600;
// Each side-tone request's length, an upper bound: key-up always stops it.
inline constexpr cwsuite::Ticks kSideToneTicks{250};
// 0.5 ms makes a dot 1.2 s divided by the rate, the standard length.
inline constexpr cwsuite::Nanos kDefaultStep = std::chrono::microseconds(500);
// Tuning keys down at most kTuneBudget in any kTuneWindow, in all.
inline constexpr cwsuite::Nanos kTuneBudget = std::chrono::seconds(10);
inline constexpr cwsuite::Nanos kTuneWindow = std::chrono::seconds(30);
inline constexpr cwsuite::Nanos kDefaultLongestKeyDown = std::chrono::seconds(15);

// A transmitter's push-to-talk line, keyed around the key line: up `lead`
// before the first key-down, down `tail` after the last key-up.
struct PttLine {
  cwsuite::KeyingLine* line = nullptr;  // none: no PTT
  cwsuite::Nanos lead{};
  cwsuite::Nanos tail{};
};

// The lengths keyDot and keyDash key, in whole delay steps: each mark with
// the weighting's extra, and the space after it less that extra.
struct ElementSteps {
  std::int64_t dot = 0;
  std::int64_t dash = 0;
  std::int64_t space = 0;
  bool operator==(const ElementSteps&) const = default;
};

class ElementKeyer {
 public:
  // Thrown at an element's end (or in a space) once the abort check says so.
  struct Aborted {};

  // REQUIRES: step > 0.
  ElementKeyer(cwsuite::KeyingLine& line, cwsuite::ToneSound& sound,
               cwsuite::Clock& clock, KeyerConsole& console, cwsuite::Nanos step);

  // Before start-up.
  void setPtt(const PttLine& ptt);
  void setLongestKeyDown(cwsuite::Nanos longest) { longestKeyDown_ = longest; }
  void setStartRate(float wpm) { startRate_ = wpm; }
  // Asked after every wait of a space and at every key-up: true ends the
  // keying there (Aborted).
  void setAbortCheck(std::function<bool()> abortNow) {
    abortNow_ = std::move(abortNow);
  }

  // Reads the key line as found, puts PTT down, and sets the start-up rate.
  void startUp();
  // The key-up and key-down values of the line as it is now found.
  void initLineValues();

  // Waits n delay steps from the previous deadline (or from now, after the
  // keyer waited for the operator), taking keys in meanwhile. n < 1: none.
  void delaySteps(float n);
  // Counts n steps without waiting them (a trailing space).
  void countSteps(float n);
  void keyDot();
  void keyDash();
  // `afterLastKeyUp` runs right after the last key-up; a `trailing`
  // character is the last with nothing queued after it: its spaces are
  // counted but not waited, so PTT's tail starts at its key-up.
  void keyCode(const std::string& code,
               const std::function<void()>& afterLastKeyUp = {},
               bool trailing = false);
  void keyWordGap();
  // Key down for `seconds`, within the tune budget (said when cut). An
  // abort through the abort check ends it at once.
  void tune(int seconds);
  // The count of steps goes on from now when it is behind (after an abort).
  void catchUp();
  // The line went up at `at`, keyed by someone else (the hand key): PTT's
  // tail counts from there.
  void noteKeyUp(cwsuite::TimePoint at) { lastKeyUp_ = std::max(lastKeyUp_, at); }

  // PTT up now, then its lead, before a key-down.
  void raisePtt();
  void dropPtt();
  // With PTT up and nothing to key: waits out the tail, then drops it when
  // `nothingMore` still says so.
  void holdPttTail(const std::function<bool()>& nothingMore);
  // Held up by the network until its PTT off.
  void setPttHeld(bool held) { pttHeld_ = held; }
  bool pttHeld() const { return pttHeld_; }
  bool pttOn() const { return pttOn_; }
  bool hasPtt() const { return ptt_.line != nullptr; }
  cwsuite::Nanos pttTail() const { return ptt_.tail; }

  void silenceSideTone();
  // Line up, tone off, then PTT down.
  void release();

  // Settings; each holds from the next element on.
  void setSpeed(float wpm);
  void setToneHertz(int hertz);
  void setWeighting(int percent) { weighting_ = percent; }
  void setPttLead(cwsuite::Nanos lead) { ptt_.lead = lead; }
  // The start-up rate, pitch, no weighting and the start-up PTT lead.
  void resetSettings();

  KeyerTiming& timing() { return timing_; }
  const KeyerTiming& timing() const { return timing_; }
  ElementSteps elementSteps() const;
  // The side tone's pitch, 0 for none.
  int toneHertz() const { return toneHertz_; }
  const cwsuite::KeyLineValues& lineValues() const { return values_; }

 private:
  void restartCountIfIdle();
  // The steps the weighting moves from each element's space to its mark.
  float weightingExtra() const;
  void keyElement(float markSteps, const std::function<void()>& afterKeyUp,
                  bool trailing);
  // Waits out a space that was counted but not waited (see keyCode).
  void waitForCountedSpace();
  void keyDown();
  // The line up (when down) and the time of the key-up noted.
  void keyUp();
  // A wait with the key down: past the longest key-down the line goes up and
  // the wait goes on.
  void waitKeyedUntil(cwsuite::TimePoint until, bool interruptible);
  bool abortNow() const { return abortNow_ && abortNow_(); }

  cwsuite::KeyingLine& line_;
  cwsuite::ToneSound& sound_;
  cwsuite::Clock& clock_;
  KeyerConsole& console_;
  cwsuite::Nanos step_;
  std::function<bool()> abortNow_;
  KeyerTiming timing_;
  cwsuite::KeyLineValues values_;
  cwsuite::TimePoint deadline_{};
  bool lineDown_ = false;
  bool toneOn_ = false;
  int toneHertz_ = kSideToneHertz;
  int weighting_ = 0;  // percent of a dot added to each mark
  float startRate_ = 25;

  PttLine ptt_;
  cwsuite::KeyLineValues pttValues_;
  cwsuite::Nanos startLead_{};
  bool pttOn_ = false;
  bool pttHeld_ = false;
  cwsuite::TimePoint lastKeyUp_{};

  cwsuite::Nanos longestKeyDown_ = kDefaultLongestKeyDown;
  cwsuite::TimePoint keyDownAt_{};
  // Recent tunes' key-down periods, for kTuneBudget.
  std::deque<std::pair<cwsuite::TimePoint, cwsuite::TimePoint>> tunes_;
  bool tuneLimitSaid_ = false;
};

}  // namespace cwsuite::linesend
