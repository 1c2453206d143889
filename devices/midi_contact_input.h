// Contacts from MIDI notes: an ALSA raw MIDI device ("hw:1,0,0"), or
// "virtual" for a sequencer port of this program's own that an adapter's
// port is connected to (aconnect). Raw MIDI has no time stamps: each read is
// stamped as it arrives. Waits with poll() on ALSA's descriptors, no
// polling loop. Owned by the program's entry; next() from the program's
// thread only.
#pragma once

#include <string>
#include <vector>
#include <deque>

#include <poll.h>

#include "core/paddle/midi_note_decoder.h"
#include "platform/contact_input.h"

typedef struct _snd_rawmidi snd_rawmidi_t;

namespace cwsuite {

class MidiContactInput final : public ContactInput {
 public:
  // Throws DeviceError naming the device and ALSA's reason.
  MidiContactInput(const std::string& device, MidiNoteMap notes, Clock& clock);
  ~MidiContactInput() override;
  MidiContactInput(const MidiContactInput&) = delete;
  MidiContactInput& operator=(const MidiContactInput&) = delete;

  ContactRead next(TimePoint deadline) override;
  int readableDescriptor() const override { return fds_.empty() ? -1 : fds_[0].fd; }
  void wakeOn(int fd) override { wakeFd_ = fd; }

 private:
  std::string device_;
  MidiNoteDecoder decoder_;
  Clock& clock_;
  snd_rawmidi_t* input_ = nullptr;
  std::vector<pollfd> fds_;
  int wakeFd_ = -1;
  std::deque<ContactEvent> queue_;
  bool gone_ = false;
  std::string why_;
};

}  // namespace cwsuite
