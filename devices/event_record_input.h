// Contacts from Linux input event records: an input device (by its path or
// by the name it reports), or a FIFO or regular file of the same records,
// read by the same decoder, so that a recording replays as it was keyed.
//  - a device: its stamps are put on the monotonic clock (EVIOCSCLOCKID);
//    unplugging it ends the input (kGone);
//  - a FIFO: records are taken as they arrive, their stamps as times on the
//    monotonic clock; the writer closing it ends the input;
//  - a regular file: replayed in real time, its first record at the time of
//    opening; its end ends the input.
// A stamp ahead of the clock is taken as now, and one more than a second
// behind as now too (a recording from another clock). Owned by the
// program's entry; next() from the program's thread only.
#pragma once

#include <deque>
#include <string>

#include "core/paddle/event_record_decoder.h"
#include "platform/contact_input.h"

namespace cwsuite {

class EventRecordInput final : public ContactInput {
 public:
  // `target` is a path when it holds a '/', else an input device's name.
  // Throws DeviceError: no such path or name, permission denied (naming the
  // `input` group), not a device, FIFO or file of records.
  EventRecordInput(const std::string& target, KeyCodeMap map, Clock& clock);
  ~EventRecordInput() override;
  EventRecordInput(const EventRecordInput&) = delete;
  EventRecordInput& operator=(const EventRecordInput&) = delete;

  ContactRead next(TimePoint deadline) override;
  int readableDescriptor() const override { return fd_; }
  void wakeOn(int fd) override { wakeFd_ = fd; }
  // The path opened.
  const std::string& path() const { return path_; }

 private:
  enum class Kind { kDevice, kFifo, kFile };
  bool readSome();  // false at the end or on a failure (why_ says)
  ContactEvent placed(ContactEvent event);

  std::string path_;
  int fd_ = -1;
  int wakeFd_ = -1;
  Kind kind_ = Kind::kDevice;
  EventRecordDecoder decoder_;
  Clock& clock_;
  std::deque<ContactEvent> queue_;
  bool ended_ = false;
  std::string why_;
  bool replayStarted_ = false;
  Nanos replayOffset_{0};
  TimePoint opened_{};
};

// The path of the input device that reports `name` as its name; throws
// DeviceError when none does (naming those found, and the `input` group
// when some could not be read).
std::string findInputDevice(const std::string& name);

}  // namespace cwsuite
