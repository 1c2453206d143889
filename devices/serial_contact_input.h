// Contacts wired to a serial port's modem status lines (CTS, DSR, DCD, RI),
// as serial paddle interfaces do. The port is opened and locked as the key
// line's port is (devices/serial_port.h), DTR and RTS are raised (many
// interfaces take the contacts' supply from them), and a thread of its own
// waits in the kernel for the lines to change (TIOCMIWAIT): no polling. Each
// change is stamped on arrival and handed to the program's thread through a
// pipe. The kernel's wait counts changes from its own start, so a change in
// the microseconds between one reading and the next wait is seen only at
// the next change; a release lost so is let go by the contact filter's
// longest hold at the latest. Owned by the program's entry; next() from the
// program's thread only.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/paddle/paddle_option.h"
#include "platform/contact_input.h"

namespace cwsuite {

// The status lines as the waiting thread sees them: the port's ioctls, or a
// model in tests. waitForChange() and read() are called from that thread
// alone, wake() from another.
class StatusLines {
 public:
  virtual ~StatusLines() = default;
  // Blocks until a line may have changed (true), or fails (false, `why`
  // set). Returns true early after wake().
  virtual bool waitForChange(std::string& why) = 0;
  // The lines now, as TIOCM_ bits; nothing on failure (`why` set).
  virtual std::optional<int> read(std::string& why) = 0;
  // Makes a wait under way, or the next, return soon.
  virtual void wake() = 0;
};

class SerialContactInput final : public ContactInput {
 public:
  // Opens `path`. Throws PortOpenError (devices/serial_port.h) when the port
  // cannot be had, DeviceError when its lines cannot be read.
  SerialContactInput(const std::string& path, SerialLineMap lines, Clock& clock);
  // Watches `status`, named `name` in notices. Throws DeviceError when the
  // lines cannot be read or watched.
  SerialContactInput(std::unique_ptr<StatusLines> status, std::string name, SerialLineMap lines,
                     Clock& clock);
  // Stops the waiting thread and closes the port.
  ~SerialContactInput() override;
  SerialContactInput(const SerialContactInput&) = delete;
  SerialContactInput& operator=(const SerialContactInput&) = delete;

  ContactRead next(TimePoint deadline) override;
  int readableDescriptor() const override { return wakeRead_; }
  void wakeOn(int fd) override { otherFd_ = fd; }

 private:
  void start();
  void watch();  // the waiting thread
  // Queues the contacts whose lines differ between the two readings.
  void changed(int before, int after, TimePoint at);
  void fail(const std::string& why);

  std::unique_ptr<StatusLines> status_;
  std::string name_;
  SerialLineMap lines_;
  Clock& clock_;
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

}  // namespace cwsuite
