#include "devices/key_line_device.h"

#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include "core/keyline/no_key_line.h"
#include "core/system/errors.h"
#include "devices/serial_port.h"
#include "devices/trace_key_line.h"

namespace cwsuite {
namespace {

SerialKeying keyingOf(KeyLineChoice::Kind kind) {
  switch (kind) {
    case KeyLineChoice::Kind::kDtr:
      return SerialKeying::kDtr;
    case KeyLineChoice::Kind::kRts:
      return SerialKeying::kRts;
    default:
      return SerialKeying::kBreak;
  }
}

}  // namespace

std::unique_ptr<KeyingLine> openKeyingLine(const KeyLineChoice& choice,
                                           const Clock& clock,
                                           NoticeSink& notices) {
  switch (choice.kind) {
    case KeyLineChoice::Kind::kNone:
      return std::make_unique<NoKeyLine>();
    case KeyLineChoice::Kind::kTrace:
      return std::make_unique<TraceKeyLine>(choice.path, clock, notices,
                                            choice.role);
    case KeyLineChoice::Kind::kBreak:
    case KeyLineChoice::Kind::kDtr:
    case KeyLineChoice::Kind::kRts:
      break;
  }
  int fd;
  try {
    fd = openSerialPort(choice.path, lineRoleName(choice.role));
  } catch (const PortOpenError& e) {
    if (choice.named) throw;
    // Most machines have no port at the default place; that is no key line,
    // silently. One that is there but cannot be had is said once.
    if (e.cause() == PortOpenError::Cause::kPermission) {
      const std::string group = groupToJoin(choice.path);
      notices.notice(std::string(lineRoleName(choice.role)) + " " +
                     choice.path + ": permission denied; to key it, join the " +
                     group + " group (sudo adduser $USER " + group +
                     ", then log in again)");
    } else if (e.cause() == PortOpenError::Cause::kInUse) {
      notices.notice(std::string(e.what()) + "; going on without the " +
                     std::string(lineRoleName(choice.role)));
    }
    return std::make_unique<NoKeyLine>();
  }
  // An inverted interface is keyed by the line low: the kernel's drop of
  // DTR and RTS when the port closes would key it. The setting stays off
  // after the run (it belongs to the port), so the user is told.
  if (choice.inverted && clearHangUpOnClose(fd)) {
    notices.notice(std::string(lineRoleName(choice.role)) + " " + choice.path +
                   ": hang-up on close turned off (--invert), so DTR and RTS "
                   "stay up when the port closes; stty -F " +
                   choice.path + " hupcl turns it back on");
  }
  return std::make_unique<SerialKeyLine>(
      fd, keyingOf(choice.kind), choice.path, notices, SerialKeyLine::Ioctl{},
      choice.named ? SerialKeyLine::RefusalAtOpen::kThrow
                   : SerialKeyLine::RefusalAtOpen::kNotice,
      choice.inverted, choice.role);
}

std::unique_ptr<KeyingLine> openPttLine(const KeyLineChoice& choice,
                                        const KeyingLine& keyLine,
                                        const Clock& clock,
                                        NoticeSink& notices) {
  const auto* serial = dynamic_cast<const SerialKeyLine*>(&keyLine);
  if (serial == nullptr || choice.kind == KeyLineChoice::Kind::kTrace ||
      serial->path() != choice.path) {
    KeyLineChoice own = choice;
    own.named = true;
    own.role = LineRole::kPtt;
    return openKeyingLine(own, clock, notices);
  }
  const int fd = ::fcntl(serial->descriptor(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    throw DeviceError("cannot use " + choice.path + " for the PTT line: " +
                      std::generic_category().message(errno));
  }
  return std::make_unique<SerialKeyLine>(
      fd, keyingOf(choice.kind), choice.path, notices, SerialKeyLine::Ioctl{},
      SerialKeyLine::RefusalAtOpen::kThrow, false, LineRole::kPtt);
}

}  // namespace cwsuite
