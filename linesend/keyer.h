// The line keyer: start-up and banner, and the key loop that serves the
// keyboard (its keys through the ElementKeyer, its Escape through the
// KeyerDialogs) and, with a network port, a NetworkSession beside it.
// Program thread only; every reference passed in must outlive the Keyer.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "core/morse/alphabet.h"
#include "linesend/element_keyer.h"
#include "linesend/keyer_console.h"
#include "linesend/keyer_dialogs.h"
#include "linesend/keyer_timing.h"
#include "linesend/network_session.h"
#include "platform/clock.h"
#include "platform/datagram_port.h"
#include "platform/keying_line.h"
#include "platform/tone_sound.h"

namespace linesend {

class Keyer {
 public:
  enum class End { kEndCommand, kBreak, kInputEnded };

  // REQUIRES: step > 0.
  Keyer(const core::MorseAlphabet& alphabet, core::KeyingLine& line,
        core::ToneSound& sound, core::Clock& clock, KeyerConsole& console,
        core::Nanos step = kDefaultStep);
  ~Keyer();

  // Start-up, then the key loop until the end command, Ctrl-Break or the end
  // of the input. On every way out, a thrown one included, the key line is
  // released and the side tone stopped. Throws core::TerminateRequested.
  End runKeyer();

  // The steps of the program, open for tests.
  void startUp();
  void delaySteps(float n) { elements_.delaySteps(n); }
  void keyDot() { elements_.keyDot(); }
  void keyDash() { elements_.keyDash(); }
  void keyCharacter(int row) { elements_.keyCode(alphabet_.code(row)); }
  void keyWordGap() { elements_.keyWordGap(); }
  void runParisTest() { dialogs_.runParisTest(); }
  // False when the end command was given (its report is written).
  bool commandDialog() { return dialogs_.commandDialog(); }
  void weightingDialog() { dialogs_.weightingDialog(); }

  // Options, before runKeyer().
  void setPtt(const PttLine& ptt) { elements_.setPtt(ptt); }
  // Serves a logging program's keyer commands from `port` beside the
  // keyboard; the end of the input then no longer ends the program.
  void listen(core::DatagramPort& port);
  // Asked to put the key line on another port (the network's device
  // command), with the line up; returns false to refuse it (the key line
  // given to the Keyer must then forward to the new port). Without one
  // every such command is refused.
  void setDeviceChanger(std::function<bool(const std::string&)> changer);
  // The keying rate at start-up and after the network's reset (25 wpm unless
  // set).
  void setStartRate(float wpm) { elements_.setStartRate(wpm); }
  // The longest the key line stays down without a break, whatever keys it
  // (kDefaultLongestKeyDown unless set); then it goes up, said once.
  void setLongestKeyDown(core::Nanos longest) {
    elements_.setLongestKeyDown(longest);
  }
  // Bounds the network's queue of text (kQueueLimitBytes unless set).
  void setQueueLimit(std::size_t bytes);
  // Texts (and other queued commands) the network sent beyond the bound.
  long droppedTexts() const { return session_ ? session_->droppedTexts() : 0; }

  KeyerTiming& timing() { return elements_.timing(); }
  const core::KeyLineValues& lineValues() const {
    return elements_.lineValues();
  }

 private:
  void keyTyped(const core::Lookup& found);
  bool nothingMoreToKey() const;

  const core::MorseAlphabet& alphabet_;
  core::Clock& clock_;
  KeyerConsole& console_;
  ElementKeyer elements_;
  KeyerDialogs dialogs_;
  std::unique_ptr<NetworkSession> session_;
  std::function<bool(const std::string&)> changeDevice_;
  std::size_t queueLimit_ = kQueueLimitBytes;
};

}  // namespace linesend
