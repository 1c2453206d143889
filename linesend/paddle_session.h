// The line keyer's hand key: a paddle or straight key that keys the line at
// once, with the side tone, between and into the typed and network texts.
// A press breaks into queued text (the keyer stops it at the element's end;
// typed text waits in the type-ahead and is keyed once the key is done, the
// network's queue is dropped); the key then has the line, with PTT's lead
// before its first element, until it has been quiet a word gap; what it
// keyed is decoded and written on the screen as it goes. Meanwhile keys are
// typed ahead, and Ctrl-C and the terminating signals end the keying at once. A contact held too long or an input that has gone lets
// the line go with one notice; after the input has gone the keyer goes on
// with the keyboard alone. Program thread only; everything lent must outlive
// the session.
#pragma once

#include <functional>

#include "core/morse/morse_alphabet.h"
#include "core/paddle/hand_key.h"
#include "linesend/element_keyer.h"
#include "linesend/held_contact_input.h"
#include "linesend/keyer_console.h"

namespace cwsuite::linesend {

// What the command line chose for the hand key.
struct PaddleChoice {
  cwsuite::KeyerMode mode = cwsuite::KeyerMode::kIambicB;
  bool swap = false;
  cwsuite::Nanos debounce = std::chrono::milliseconds(5);
};

class PaddleSession {
 public:
  // line and values: the key line and its key-up and key-down values.
  PaddleSession(cwsuite::ContactInput& input, const cwsuite::MorseAlphabet& alphabet,
                const PaddleChoice& choice, cwsuite::KeyingLine& line, cwsuite::KeyLineValues values,
                cwsuite::ToneSound& sound, cwsuite::Clock& clock, ElementKeyer& elements,
                KeyerConsole& console, cwsuite::Nanos step);
  // The line up and the tone stopped.
  ~PaddleSession() = default;

  // The keyer's look beside its waits: takes in what the key has given,
  // without waiting. True when the key wants the line, or, while it has the
  // line, when anything arrived.
  bool take();
  bool wantsLine() const { return !gone_ && held_.pressWaiting(); }
  // The key has the line until it has been quiet a word gap (or has gone).
  // Throws cwsuite::BreakRequested for Ctrl-C, cwsuite::TerminateRequested.
  void serve();
  bool gone() const { return gone_; }
  // Called once when the input has gone, with its descriptor (-1: none),
  // so that the waits stop watching it.
  void setGoneHandler(std::function<void(int)> handler) { onGone_ = std::move(handler); }

 private:
  cwsuite::KeyerTimes timesNow() const;
  void show();

  HeldContactInput held_;
  cwsuite::Clock& clock_;
  ElementKeyer& elements_;
  KeyerConsole& console_;
  cwsuite::Nanos step_;
  cwsuite::HandKey key_;
  std::function<void(int)> onGone_;
  int descriptor_;
  bool gone_ = false;
  bool midLine_ = false;
  bool serving_ = false;
};

}  // namespace cwsuite::linesend
