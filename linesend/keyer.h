// The line keyer: start-up and banner, and the key loop that serves the
// keyboard (its keys through the ElementKeyer, its Escape through the
// KeyerDialogs) and, with a network port, a NetworkSession beside it.
// Program thread only; every reference passed in must outlive the Keyer.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "core/morse/morse_alphabet.h"
#include "linesend/element_keyer.h"
#include "linesend/keyer_console.h"
#include "linesend/keyer_dialogs.h"
#include "linesend/keyer_timing.h"
#include "linesend/network_session.h"
#include "linesend/paddle_session.h"
#include "platform/contact_input.h"
#include "platform/clock.h"
#include "platform/datagram_port.h"
#include "platform/keying_line.h"
#include "platform/tone_sound.h"

namespace cwsuite::linesend {

class Keyer {
 public:
  enum class End { kEndCommand, kBreak, kInputEnded };

  // REQUIRES: step > 0.
  Keyer(const cwsuite::MorseAlphabet& alphabet, cwsuite::KeyingLine& line,
        cwsuite::ToneSound& sound, cwsuite::Clock& clock, KeyerConsole& console,
        cwsuite::Nanos step = kDefaultStep);
  ~Keyer();

  // Start-up, then the key loop until the end command, Ctrl-Break or the end
  // of the input. On every way out, a thrown one included, the key line is
  // released and the side tone stopped. Throws cwsuite::TerminateRequested.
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
  void listen(cwsuite::DatagramPort& port);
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
  void setLongestKeyDown(cwsuite::Nanos longest) {
    elements_.setLongestKeyDown(longest);
  }
  // Keys the line from the hand key `input` too, beside the keyboard and
  // the network (see PaddleSession). The waits must also watch the input's
  // descriptor; `stopWatching` is called with it once the input has gone.
  void usePaddle(cwsuite::ContactInput& input, const PaddleChoice& choice,
                 std::function<void(int)> stopWatching = {});
  // Bounds the network's queue of text (kQueueLimitBytes unless set).
  void setQueueLimit(std::size_t bytes);
  // Texts (and other queued commands) the network sent beyond the bound.
  long droppedTexts() const { return session_ ? session_->droppedTexts() : 0; }

  KeyerTiming& timing() { return elements_.timing(); }
  const cwsuite::KeyLineValues& lineValues() const {
    return elements_.lineValues();
  }

 private:
  void keyTyped(const cwsuite::Lookup& found);
  bool nothingMoreToKey() const;
  // The console's look beside its waits: the network port and the hand key.
  void setBackground();
  // The hand key has the line; typed-ahead text waits.
  void servePaddle();

  const cwsuite::MorseAlphabet& alphabet_;
  cwsuite::Clock& clock_;
  cwsuite::KeyingLine& line_;
  cwsuite::ToneSound& sound_;
  cwsuite::Nanos step_;
  KeyerConsole& console_;
  ElementKeyer elements_;
  KeyerDialogs dialogs_;
  std::unique_ptr<NetworkSession> session_;
  cwsuite::ContactInput* paddleInput_ = nullptr;
  PaddleChoice paddleChoice_;
  std::function<void(int)> stopWatching_;
  // Made at start-up, when the key line's values are known; gone on the
  // way out of runKeyer(), which lets the line up.
  std::unique_ptr<PaddleSession> paddle_;
  std::function<bool(const std::string&)> changeDevice_;
  std::size_t queueLimit_ = kQueueLimitBytes;
};

}  // namespace cwsuite::linesend
