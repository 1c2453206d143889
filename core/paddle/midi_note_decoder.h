// MIDI bytes (as ALSA raw MIDI gives them) into contact events: note on and
// note off of the mapped notes, with running status, velocity 0 as a note
// off, real-time bytes anywhere ignored and system exclusive skipped. Raw
// MIDI carries no time, so each call is given the time its bytes arrived.
// Pure; one thread at a time.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/contact_input.h"

namespace cwsuite {

// Note numbers of the contacts (-1 for none) and the channel listened to
// (1..16, or 0 for any).
struct MidiNoteMap {
  int dit = 60;
  int dah = 62;
  int straight = -1;
  int channel = 0;
};

class MidiNoteDecoder {
 public:
  explicit MidiNoteDecoder(MidiNoteMap map = {});

  std::vector<ContactEvent> feed(std::string_view bytes, TimePoint at);

 private:
  void message(std::vector<ContactEvent>& events, TimePoint at) const;

  MidiNoteMap map_;
  std::uint8_t status_ = 0;  // running status; 0 for none
  bool inSysEx_ = false;
  std::uint8_t data_[2] = {0, 0};
  int have_ = 0;  // data bytes of the message so far
};

}  // namespace cwsuite
