// Linux input event records (the 24-byte `struct input_event` of a 64-bit
// kernel: seconds and microseconds, type, code, value, in the machine's byte
// order) into contact events. Records may arrive cut at any byte; the rest of
// a record is held until its next bytes come. Pure: no device is read here
// (devices/event_record_input.h reads them). One thread at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/contact_input.h"

namespace cwsuite {

// Which key codes are which contact; -1 for none. The default is the USB
// paddle adapters': Left Ctrl the dit contact, Right Ctrl the dah.
struct KeyCodeMap {
  static constexpr int kLeftCtrl = 29, kRightCtrl = 97;
  int dit = kLeftCtrl;
  int dah = kRightCtrl;
  int straight = -1;
};

class EventRecordDecoder {
 public:
  static constexpr std::size_t kRecordSize = 24;

  explicit EventRecordDecoder(KeyCodeMap map = {});

  // The contact events of the records these bytes complete, in order. Key
  // presses and releases of the mapped codes count; auto-repeats, other
  // codes, other event types and records whose time stamp is no time (a
  // negative second, microseconds of a million or more) are skipped. Each
  // stamp is taken as a time on the monotonic clock.
  std::vector<ContactEvent> feed(std::string_view bytes);

  // Bytes of a record begun and not yet complete.
  std::size_t held() const { return partial_.size(); }

 private:
  KeyCodeMap map_;
  std::string partial_;
};

}  // namespace cwsuite
