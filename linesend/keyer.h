// The line keyer: start-up and banner, the key loop, the Escape commands, and
// the sending engine that keys the line and the side tone in delay steps
// counted against absolute deadlines. Program thread only; every reference
// passed in must outlive the Keyer.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <string>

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
// How often the keyer looks at its network port while it keys (an abort is
// seen within this), and while it waits for work: each look is a wake-up, and
// at 5 ms an idle keyer took 0.7 % of a core; at 20 ms a logger's first
// message after a pause starts at most 20 ms late.
inline constexpr core::Nanos kNetworkSlice = std::chrono::milliseconds(1);
inline constexpr core::Nanos kNetworkIdleSlice = std::chrono::milliseconds(20);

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

  KeyerTiming& timing() { return timing_; }
  const core::KeyLineValues& lineValues() const { return values_; }

 private:
  struct Queued {
    NetworkCommand command;
    core::Datagram from;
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
  void countSteps(float n);
  // Waits out a space that was counted but not waited (see keyElement).
  void waitForCountedSpace();
  // The key-up and key-down values of the line as it is now found.
  void initLineValues();
  void keyTyped(const core::Lookup& found);
  void silenceSideTone();
  void release();

  // The network port: takes what has arrived; true when the keyer should
  // stop waiting (work while idle, an abort while keying).
  bool pollNetwork();
  void takeCommand(NetworkCommand command, core::Datagram from);
  void keyQueued();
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
  int weighting_ = 0;  // percent of a dot added to each mark
  bool wordMode_ = false;
  bool keying_ = false;
  bool aborting_ = false;
  bool exitRequested_ = false;
};

}  // namespace linesend
