// The line keyer's hand key: a paddle or straight key that keys the line at
// once, with the side tone, between and into the typed and network texts.
// A press breaks into queued text (the keyer stops it and drops the queue);
// the key then has the line, with PTT's lead before its first element, until
// it has been quiet a word gap; what it keyed is decoded and written on the
// screen as it goes. A contact held too long or an input that has gone lets
// the line go with one notice; after the input has gone the keyer goes on
// with the keyboard alone. Program thread only; everything lent must outlive
// the session.
#pragma once

#include <functional>

#include "core/morse/alphabet.h"
#include "core/paddle/hand_key.h"
#include "linesend/element_keyer.h"
#include "linesend/held_contact_input.h"
#include "linesend/keyer_console.h"

namespace linesend {

// What the command line chose for the hand key.
struct PaddleChoice {
  core::KeyerMode mode = core::KeyerMode::kIambicB;
  bool swap = false;
  core::Nanos debounce = std::chrono::milliseconds(5);
};

class PaddleSession {
 public:
  // line and values: the key line and its key-up and key-down values.
  PaddleSession(core::ContactInput& input, const core::MorseAlphabet& alphabet,
                const PaddleChoice& choice, core::KeyingLine& line, core::KeyLineValues values,
                core::ToneSound& sound, core::Clock& clock, ElementKeyer& elements,
                KeyerConsole& console, core::Nanos step);
  // The line up and the tone stopped.
  ~PaddleSession() = default;

  // The keyer's look beside its waits: takes in what the key has given,
  // without waiting. True when the key wants the line.
  bool take();
  bool wantsLine() const { return !gone_ && held_.pressWaiting(); }
  // The key has the line until it has been quiet a word gap (or has gone).
  void serve();
  bool gone() const { return gone_; }
  // Called once when the input has gone, with its descriptor (-1: none),
  // so that the waits stop watching it.
  void setGoneHandler(std::function<void(int)> handler) { onGone_ = std::move(handler); }

 private:
  core::KeyerTimes timesNow() const;
  void show();

  HeldContactInput held_;
  core::Clock& clock_;
  ElementKeyer& elements_;
  KeyerConsole& console_;
  core::Nanos step_;
  core::HandKey key_;
  std::function<void(int)> onGone_;
  int descriptor_;
  bool gone_ = false;
  bool midLine_ = false;
};

}  // namespace linesend
