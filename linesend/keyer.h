// The line keyer: start-up and banner, the key loop, the Escape commands, and
// the sending engine that keys the line and the side tone in delay steps
// counted against absolute deadlines. Program thread only; every reference
// passed in must outlive the Keyer.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/morse/alphabet.h"
#include "linesend/keyer_console.h"
#include "linesend/keyer_timing.h"
#include "linesend/network_command.h"
#include "platform/clock.h"
#include "platform/datagram_port.h"
#include "platform/keying_line.h"
#include "platform/tone_sound.h"

namespace linesend {

inline constexpr int kSideToneHertz = 600;
// Each side-tone request's length, an upper bound: key-up always stops it.
inline constexpr core::Ticks kSideToneTicks{250};
// 0.5 ms makes a dot 1.2 s divided by the rate, the standard length.
inline constexpr core::Nanos kDefaultStep = std::chrono::microseconds(500);
inline constexpr std::array<int, 5> kParisRows = {15, 0, 17, 8, 18};
// Each look at the network port takes at least one datagram and at most
// this many, and none more once the next deadline is kLookMargin near: a
// flood of datagrams is taken in shares that keep the key line's deadlines.
inline constexpr int kDatagramsPerLook = 64;
// What the network may queue: this much text, and this many entries in all;
// beyond it a datagram is dropped (said once on the screen).
inline constexpr std::size_t kQueueLimitBytes = 64 * 1024;
inline constexpr std::size_t kLongestQueue = 4096;
// Tuning keys down at most kTuneBudget in any kTuneWindow, in all.
inline constexpr core::Nanos kTuneBudget = std::chrono::seconds(10);
inline constexpr core::Nanos kTuneWindow = std::chrono::seconds(30);
inline constexpr core::Nanos kDefaultLongestKeyDown = std::chrono::seconds(15);
// Sent instead of a reply an abort cancelled.
inline constexpr std::string_view kBreakReply = "break\r\n";

// A transmitter's push-to-talk line, keyed around the key line: up `lead`
// before the first key-down, down `tail` after the last key-up.
struct PttLine {
  core::KeyingLine* line = nullptr;  // none: no PTT
  core::Nanos lead{};
  core::Nanos tail{};
};

class Keyer {
 public:
  enum class End { kEndCommand, kBreak, kInputEnded };

  // REQUIRES: step > 0.
  Keyer(const core::MorseAlphabet& alphabet, core::KeyingLine& line,
        core::ToneSound& sound, core::Clock& clock, KeyerConsole& console,
        core::Nanos step = kDefaultStep);

  // Start-up, then the key loop until the end command, Ctrl-Break or the end
  // of the input. On every way out, a thrown one included, the key line is
  // released and the side tone stopped. Throws core::TerminateRequested.
  End runKeyer();

  // The steps of the program, open for tests.
  void startUp();
  // Waits n delay steps from the previous deadline (or from now, after the
  // keyer waited for the operator), taking keys in meanwhile. n < 1: none.
  void delaySteps(float n);
  void keyDot();
  void keyDash();
  void keyCharacter(int row);
  void keyWordGap();
  void runParisTest();
  // False when the end command was given (its report is written).
  bool commandDialog();
  void weightingDialog();

  // Options, before runKeyer().
  void setPtt(const PttLine& ptt);
  // Serves a logging program's keyer commands from `port` beside the
  // keyboard; the end of the input then no longer ends the program.
  void listen(core::DatagramPort& port);
  // Asked to put the key line on another port (the network's device
  // command), with the line up; returns false to refuse it (the key line
  // given to the Keyer must then forward to the new port). Without one
  // every such command is refused.
  void setDeviceChanger(std::function<bool(const std::string&)> changer) {
    changeDevice_ = std::move(changer);
  }

  // The keying rate at start-up and after the network's reset (25 wpm unless
  // set), before runKeyer().
  void setStartRate(float wpm) { startRate_ = wpm; }
  // The longest the key line stays down without a break, whatever keys it
  // (kDefaultLongestKeyDown unless set); then it goes up, said once.
  void setLongestKeyDown(core::Nanos longest) { longestKeyDown_ = longest; }
  // Bounds the network's queue of text (kQueueLimitBytes unless set).
  void setQueueLimit(std::size_t bytes) { queueLimitBytes_ = bytes; }
  // Texts (and other queued commands) the network sent beyond the bound.
  long droppedTexts() const { return droppedTexts_; }

  KeyerTiming& timing() { return timing_; }
  const core::KeyLineValues& lineValues() const { return values_; }

 private:
  struct Queued {
    NetworkCommand command;
    core::Datagram from;  // the sender; its bytes are not kept
  };
  struct OwedReply {
    std::string bytes;
    core::Datagram to;
  };
  // Thrown at an element's end when the network's abort came.
  struct Aborted {};

  // After a wait for the operator the step count starts from now (or from
  // the end of a space not waited out yet).
  void restartCountIfIdle();
  // `afterKeyUp` runs right after the key-up; a `trailing` element is the
  // last one with nothing queued after it: its space is counted but not
  // waited, so PTT's tail starts at its key-up.
  void keyElement(float markSteps, const std::function<void()>& afterKeyUp,
                  bool trailing);
  void keyCharacter(int row, const std::function<void()>& afterLastKeyUp,
                    bool trailing);
  void keyCode(const std::string& code,
               const std::function<void()>& afterLastKeyUp, bool trailing);
  void countSteps(float n);
  // Waits out a space that was counted but not waited (see keyElement).
  void waitForCountedSpace();
  // The key-up and key-down values of the line as it is now found.
  void initLineValues();
  void keyTyped(const core::Lookup& found);
  void silenceSideTone();
  void release();
  void keyDown();
  // The line up (when down) and the time of the key-up noted.
  void keyUp();
  // A wait with the key down: past the longest key-down the line goes up and
  // the wait goes on.
  void waitKeyedUntil(core::TimePoint until, bool interruptible);

  // The network port: takes a bounded share of what has arrived (see
  // kDatagramsPerLook); true when the keyer should stop waiting (work while
  // idle, an abort while keying).
  bool pollNetwork(core::TimePoint deadline);
  void takeCommand(NetworkCommand command, core::Datagram from);
  void keyQueued();
  void clearQueue();
  // A reply is waiting for a text, for the text being keyed, or in the queue.
  bool owesReply() const;
  // Forgets every owed reply; `tellBreak`: its sender gets kBreakReply.
  void dropOwedReplies(bool tellBreak);
  void sendKeyingReplies();
  void keyNetworkText(const std::string& text);
  void tune(int seconds);
  bool abortNow() const { return aborting_ && !wordMode_; }
  void setSpeed(float wpm);
  void resetNetworkSettings();
  // PTT up now, then its lead, before a key-down.
  void raisePtt();
  void dropPtt();
  // With PTT up and nothing to key: waits out the tail, then drops it.
  void holdPttTail();
  bool nothingMoreToKey() const;

  const core::MorseAlphabet& alphabet_;
  core::KeyingLine& line_;
  core::ToneSound& sound_;
  core::Clock& clock_;
  KeyerConsole& console_;
  core::Nanos step_;
  KeyerTiming timing_;
  core::KeyLineValues values_;
  core::TimePoint deadline_{};
  bool lineDown_ = false;
  bool toneOn_ = false;
  int toneHertz_ = kSideToneHertz;

  PttLine ptt_;
  core::KeyLineValues pttValues_;
  core::Nanos startLead_{};
  bool pttOn_ = false;
  bool pttHeld_ = false;  // the network's PTT on: held until its PTT off
  core::TimePoint lastKeyUp_{};

  core::DatagramPort* port_ = nullptr;
  std::function<bool(const std::string&)> changeDevice_;
  std::deque<Queued> queue_;
  std::size_t queuedTextBytes_ = 0;
  std::size_t queueLimitBytes_ = kQueueLimitBytes;
  long droppedTexts_ = 0;
  // The network's "h" reply, for the next text, and the replies of the text
  // being keyed, sent at its last key-up.
  std::optional<OwedReply> pendingReply_;
  std::vector<OwedReply> keyingReplies_;
  float startRate_ = 25;
  core::Nanos longestKeyDown_ = kDefaultLongestKeyDown;
  core::TimePoint keyDownAt_{};
  // Recent tunes' key-down periods, for kTuneBudget.
  std::deque<std::pair<core::TimePoint, core::TimePoint>> tunes_;
  bool tuneLimitSaid_ = false;
  int weighting_ = 0;  // percent of a dot added to each mark
  bool wordMode_ = false;
  bool keying_ = false;
  bool aborting_ = false;
  bool exitRequested_ = false;
};

}  // namespace linesend
