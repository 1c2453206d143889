#include "core/paddle/midi_note_decoder.h"

namespace cwsuite {
namespace {

// Data bytes a channel message takes: one for program change and channel
// pressure, two for the rest.
int dataBytesOf(std::uint8_t status) {
  const int kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

}  // namespace

MidiNoteDecoder::MidiNoteDecoder(MidiNoteMap map) : map_(map) {}

std::vector<ContactEvent> MidiNoteDecoder::feed(std::string_view bytes, TimePoint at) {
  std::vector<ContactEvent> events;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 0xF8) continue;  // real time: clock, start, stop, sensing, reset
    if (byte & 0x80) {
      have_ = 0;
      inSysEx_ = byte == 0xF0;
      // A channel status sets the running status; a system common message
      // (whose data bytes are of no interest) ends it.
      status_ = byte < 0xF0 ? byte : 0;
      continue;
    }
    if (inSysEx_ || status_ == 0) continue;
    data_[have_++] = byte;
    if (have_ == dataBytesOf(status_)) {
      message(events, at);
      have_ = 0;
    }
  }
  return events;
}

void MidiNoteDecoder::message(std::vector<ContactEvent>& events, TimePoint at) const {
  const int kind = status_ & 0xF0;
  if (kind != 0x80 && kind != 0x90) return;
  if (map_.channel != 0 && (status_ & 0x0F) + 1 != map_.channel) return;
  const int note = data_[0];
  Contact contact;
  if (note == map_.dit) {
    contact = Contact::kDit;
  } else if (note == map_.dah) {
    contact = Contact::kDah;
  } else if (note == map_.straight) {
    contact = Contact::kStraight;
  } else {
    return;
  }
  events.push_back({contact, kind == 0x90 && data_[1] != 0, at});
}

}  // namespace cwsuite
