// A hand key at work in a program: its contacts, through the contact filter
// and the keyer, key the line at once and sound the side tone, and the
// marks and spaces keyed go to the decoder of key timings. The line is
// written directly (a transmitter follows the paddle with no sound delay),
// or, when asked, switched by the key-line scheduler when the tone's start
// and end are heard. A contact held too
// long or an input that has gone lets the line go with one notice; after the
// input has gone the key is idle for good and the program goes on with its
// keyboard. Program thread only; everything lent must outlive it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/morse/morse_alphabet.h"
#include "core/paddle/contact_filter.h"
#include "core/paddle/fist_decoder.h"
#include "core/paddle/paddle_keyer.h"
#include "platform/contact_input.h"
#include "platform/keying_line.h"
#include "platform/tone_sound.h"
#include "platform/key_edge_scheduler.h"

namespace cwsuite {

struct HandKeySettings {
  KeyerMode mode = KeyerMode::kIambicB;
  KeyerTimes times;
  bool swap = false;
  ContactFilterSettings filter;
  int toneHertz = 600;  // 0: no side tone
  // The line keyed as the side tone is heard (the sound's heard times), not
  // at once: through this scheduler, which must then be given.
  bool lineFollowsTone = false;
  KeyEdgeScheduler* heardLine = nullptr;
};

class HandKey {
 public:
  // line: null for none; values: its key-up and key-down values. tone: null
  // for no side tone.
  HandKey(ContactInput& input, Clock& clock, const MorseAlphabet& alphabet,
          HandKeySettings settings, KeyingLine* line, KeyLineValues values, ToneSound* tone);
  // The line up, the tone stopped.
  ~HandKey();
  HandKey(const HandKey&) = delete;
  HandKey& operator=(const HandKey&) = delete;

  // Keys until `deadline`, or until the first key-down when `untilDown`, or
  // until the input's other descriptor wakes it (ContactInput::wakeOn).
  // Returns at once, doing nothing, once the input has gone.
  void serveUntil(TimePoint deadline, bool untilDown = false);
  // The line up and the keyer stopped now, as when queued text takes over.
  void stop();
  void setTimes(KeyerTimes times);
  // The side tone's pitch from the next key-down on; 0 for none.
  void setToneHertz(int hertz);

  // A new piece of keying starts: the character under way is ended, and the
  // pause before the next mark counts as no space of it.
  void beginAfresh();
  // Decoded text since the last call.
  std::string takeText() { return decoder_.takeText(); }
  // Notices since the last call (a contact held too long, the input gone).
  std::vector<std::string> takeNotices();
  FistDecoder& decoder() { return decoder_; }
  // Keying, or a contact held.
  bool busy() const { return keyer_.busy(); }
  bool gone() const { return gone_; }
  // When the line last went up (or TimePoint{} before any keying).
  TimePoint lastKeyUp() const { return lastUp_; }
  bool keyed() const { return keyer_.down(); }

 private:
  void apply(const std::vector<ContactEvent>& contacts);
  void applyEdges();
  void key(const KeyEdge& edge);
  void advance(TimePoint now);
  // The scheduler of the heard line, or null when the line is keyed at once.
  KeyEdgeScheduler* heardLine() const;
  TimePoint heardTime(TimePoint heard);

  ContactInput& input_;
  Clock& clock_;
  HandKeySettings settings_;
  KeyingLine* line_;
  KeyLineValues values_;
  ToneSound* tone_;
  ContactFilter filter_;
  PaddleKeyer keyer_;
  FistDecoder decoder_;
  std::vector<KeyEdge> edges_;
  std::vector<std::string> notices_;
  TimePoint lastDown_{}, lastUp_{};
  TimePoint lastHeard_{};
  int toneHertzOn_ = 0;  // the pitch of the tone sounding, 0 for none
  bool everKeyed_ = false;
  bool gone_ = false;
};

}  // namespace cwsuite
