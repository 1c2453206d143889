// The key line on a serial tty: bit 6 of the line control value drives the
// port's break state (TIOCSBRK/TIOCCBRK) or one modem line (DTR or RTS).
// Owns its descriptor. One thread at a time may call it.
#pragma once

#include <functional>
#include <string>

#include "core/keyline/key_line_option.h"  // LineRole
#include "core/system/notice_sink.h"
#include "devices/serial_port.h"  // openSerialPort()
#include "platform/keying_line.h"

namespace cwsuite {

enum class SerialKeying { kBreak, kDtr, kRts };

class SerialKeyLine final : public KeyingLine {
 public:
  // The one system call the line makes, so tests can watch it or make it fail.
  // Returns -1 with errno set on failure, like ioctl(2).
  using Ioctl = std::function<int(int fd, unsigned long request, int* arg)>;
  // What a line that refuses its key-up at open does: a modem line gives a
  // notice and no line (the default port); with kThrow (a port the user
  // named) the line, break state too, is put to key up at open and a
  // refusal throws DeviceError naming it, so the run does not start without
  // the line it asked for.
  enum class RefusalAtOpen { kNotice, kThrow };

  // Takes ownership of `fd`. A modem line is put to key up at once: opening
  // the port raised it. A port that refuses, or fails later (unplugged), is
  // reported once on `notices` (from the thread that keys the line) and the
  // line goes on as no line at all. notices must outlive this object.
  // An `inverted` line is keyed with the line low (break clear, modem line
  // cleared) and put high at open, at release and on the signal path.
  // Messages name the line by its `role`.
  SerialKeyLine(int fd, SerialKeying keying, std::string path,
                NoticeSink& notices, Ioctl ioctl = {},
                RefusalAtOpen refusal = RefusalAtOpen::kNotice,
                bool inverted = false, LineRole role = LineRole::kKeyLine);
  // Key up, then close.
  ~SerialKeyLine() override;
  SerialKeyLine(const SerialKeyLine&) = delete;
  SerialKeyLine& operator=(const SerialKeyLine&) = delete;

  // The port's framing as a UART line control value (data bits, stop bits,
  // parity); bit 6 reads clear: the break state cannot be read back.
  std::uint16_t readLineControl() override;
  // Only bit 6 acts; the framing bits are not applied to the port.
  void writeLineControl(std::uint16_t value) override;

  // False once the port refused or failed; writes are no-ops from then on.
  bool working() const { return working_; }
  // The port, for a second line of the same port (PTT beside the key).
  int descriptor() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  bool setKeyDown(bool down, bool report = true);
  void giveUp(int error, bool report);

  int fd_;
  SerialKeying keying_;
  bool inverted_;
  LineRole role_;
  std::string path_;
  NoticeSink& notices_;
  Ioctl ioctl_;
  bool working_ = true;
  std::string failure_;  // what made the line give up
  bool stateKnown_ = false;
  bool keyDown_ = false;
};

// A UART line control value for termios control flags: data bits in bits
// 0-1, two stop bits 0x04, parity 0x08, even parity 0x10, stick parity 0x20.
std::uint16_t lineControlFromCflag(unsigned int cflag);

// Async-signal-safe: puts the open serial key lines (the key line and a PTT
// line) to key up with one ioctl each (the break or modem line cleared, or
// set for an inverted line), for crash and signal paths where destructors do
// not run. Returns true when a line was open and a call succeeded. errno is
// preserved.
bool releaseKeyLineFromSignal() noexcept;

}  // namespace cwsuite
