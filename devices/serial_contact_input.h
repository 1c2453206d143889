// Contacts wired to a serial port's modem status lines (CTS, DSR, DCD, RI),
// as serial paddle interfaces do. The port is opened and locked as the key
// line's port is (devices/serial_port.h), DTR and RTS are raised (many
// interfaces take the contacts' supply from them), and a thread of its own
// waits in the kernel for the lines to change (TIOCMIWAIT): no polling. Each
// change is stamped on arrival and handed to the program's thread through a
// pipe. Owned by the program's entry; next() from the program's thread only.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "core/paddle/paddle_option.h"
#include "platform/contact_input.h"

namespace core {

class SerialContactInput final : public ContactInput {
 public:
  // Throws PortOpenError (devices/serial_port.h) when the port cannot be had,
  // DeviceError when its lines cannot be read.
  SerialContactInput(const std::string& path, SerialLineMap lines, Clock& clock);
  // Stops the waiting thread and closes the port.
  ~SerialContactInput() override;
  SerialContactInput(const SerialContactInput&) = delete;
  SerialContactInput& operator=(const SerialContactInput&) = delete;

  ContactRead next(TimePoint deadline) override;
  int readableDescriptor() const override { return wakeRead_; }
  void wakeOn(int fd) override { otherFd_ = fd; }

 private:
  void watch();  // the waiting thread
  // Queues the contacts whose lines differ between the two readings.
  void changed(int before, int after, TimePoint at);

  std::string path_;
  SerialLineMap lines_;
  Clock& clock_;
  int fd_ = -1;
  int wakeRead_ = -1, wakeWrite_ = -1;
  int otherFd_ = -1;  // wakeOn()'s
  int bits_ = 0;  // the status lines as last read; the thread's alone once it runs
  std::atomic<bool> stopping_{false};
  std::atomic<bool> finished_{false};
  std::mutex mutex_;  // guards queue_, gone_, why_
  std::deque<ContactEvent> queue_;
  bool gone_ = false;
  std::string why_;
  std::thread thread_;
};

}  // namespace core
