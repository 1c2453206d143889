// The pileup at the terminal: the entry fields, the log so far and the keys
// of a contest logger (F1 CQ, F2 exchange, F3 TU, F4 my call, F5 his call,
// F8 AGN?, Esc stops sending, Ctrl-K typed text, Enter logs, F10 ends), the
// user's messages sent on his own pitch and speed through the tone sound
// (the only sending that keys the line), and the contest answering on the
// same timeline. After Ctrl-K each character typed is sent as it comes, as
// a keyer does: those not sent yet wait in a queue that Backspace takes
// back from, Esc drops, and Enter or Ctrl-K lets run out. Program thread only; every device it is given must outlive
// it.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "core/console/keyboard.h"
#include "core/console/screen.h"
#include "core/morse/morse_alphabet.h"
#include "core/morse/element_timing.h"
#include "core/morse/morse_sender.h"
#include "core/sound/tone_sequencer.h"
#include "platform/clock.h"
#include "practice/pileup/pileup_contest.h"
#include "practice/pileup/pileup_options.h"

namespace cwsuite::practice {

struct PileupDevices {
  cwsuite::Clock& clock;
  cwsuite::Keyboard& keyboard;
  cwsuite::Screen& screen;
  cwsuite::ToneSequencer& sound;
};

class PileupSession final : private cwsuite::SendParameters {
 public:
  PileupSession(const PileupDevices& devices, const cwsuite::MorseAlphabet& alphabet,
                PileupField& field, const PileupOptions& options,
                float wordsPerMinute, float toneFrequency);

  // Runs until F10, Ctrl-Break, a terminate signal, the end of the input,
  // or `minutes`.
  void run(std::optional<double> minutes);

  const PileupContest& contest() const { return contest_; }
  cwsuite::Ticks started() const { return started_; }
  cwsuite::Ticks ended() const { return ended_; }
  // SIGTERM or SIGHUP ended it.
  bool terminated() const { return terminated_; }

 private:
  const cwsuite::ElementTiming& timing() const override { return timing_; }
  float toneFrequency() const override { return hertz_; }

  cwsuite::Ticks now() const;
  // Sends `text`; false when Esc stopped it.
  bool send(const std::string& text);
  void sendMessage(UserMessage kind, const std::string& text);
  // A key of the logger; false once the contest is to end.
  bool handle(const cwsuite::PcKey& key);
  // The keys held while a message was sent first, then the keyboard's.
  cwsuite::PcKey nextKey();
  // The first character typed and not sent yet, sent; the contest told
  // once the queue has run out with the typing ended.
  void sendTyped();
  // The characters typed and not sent yet, all sent (a message's turn).
  void sendAllTyped();
  // Esc: the queue dropped, what sounds cut.
  void stopTyped();
  void typeInto(char c);
  void logEntry();
  void draw();

  PileupDevices devices_;
  const cwsuite::MorseAlphabet& alphabet_;
  PileupOptions options_;
  cwsuite::ElementTiming timing_;
  float hertz_;
  cwsuite::MorseSender sender_;
  PileupContest contest_;
  std::string call_;
  std::string exchange_;
  std::string text_;          // typed, not sent yet
  std::string typedSent_;     // typed and sent, since Ctrl-K
  bool inExchange_ = false;  // the cursor is in the exchange field
  bool typingText_ = false;  // Ctrl-K: keys are sent as typed
  std::string sending_;
  std::deque<cwsuite::PcKey> afterSending_;
  bool ending_ = false;
  bool terminated_ = false;
  cwsuite::Ticks started_{0};
  cwsuite::Ticks ended_{0};
};

}  // namespace cwsuite::practice
