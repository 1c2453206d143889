// Where a hand key's contacts come from: a paddle's dit and dah contacts or a
// straight key, each press and release stamped with the time its source gave
// it. Implementations: devices/event_record_input.h (Linux input devices, and
// files or FIFOs of the same records), devices/serial_contact_input.h (modem
// status lines), devices/midi_contact_input.h (ALSA raw MIDI); in tests a
// script (tests/support/scripted_contact_input.h).
//
// Promises: events come in the order their source gave them; next() returns
// by its deadline. The program's entry owns its input and lends it to the
// program's thread, which alone calls next().
#pragma once

#include <string>

#include "platform/clock.h"

namespace cwsuite {

enum class Contact { kDit, kDah, kStraight };

struct ContactEvent {
  Contact contact = Contact::kStraight;
  bool pressed = false;
  // On the program's monotonic clock: the source's own stamp where it gives
  // one (the kernel's for input devices), the time of arrival otherwise.
  TimePoint at{};
  bool operator==(const ContactEvent&) const = default;
};

struct ContactRead {
  enum class Kind {
    kTimeout,  // the deadline passed
    kEvent,    // `event` holds a press or release
    kGone,     // the input has gone (unplugged, its file at its end); `why` says so
  };
  Kind kind = Kind::kTimeout;
  ContactEvent event;
  std::string why;
};

class ContactInput {
 public:
  virtual ~ContactInput() = default;
  // Waits until an event arrives or `deadline` passes, without polling. After
  // kGone every call returns kGone at once.
  virtual ContactRead next(TimePoint deadline) = 0;
  // A descriptor that becomes readable when next() has something, for a
  // caller that waits on several inputs at once; -1 when there is none.
  virtual int readableDescriptor() const { return -1; }
  // From now on next() also returns (kTimeout, before its deadline) as soon
  // as `fd` is readable, so that a program waiting on its hand key still
  // hears its keyboard. The caller reads `fd`. Inputs without descriptors
  // (a replayed file, a script) ignore it.
  virtual void wakeOn(int fd) { (void)fd; }
};

}  // namespace cwsuite
