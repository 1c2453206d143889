#include "devices/key_port_switch.h"

#include <sys/stat.h>

#include "core/system/errors.h"
#include "devices/key_line_device.h"
#include "devices/serial_key_line.h"

namespace cwsuite {

KeyPortSwitch::KeyPortSwitch(const KeyLineChoice& choice, const Clock& clock,
                             NoticeSink& notices, SerialPortPolicy policy)
    : choice_(choice),
      clock_(clock),
      notices_(notices),
      policy_(std::move(policy)),
      line_(openKeyingLine(choice, clock, notices)) {}

// The delayed line goes first: it releases the line it writes.
KeyPortSwitch::~KeyPortSwitch() { delayed_.reset(); }

void KeyPortSwitch::followTone(HeldDelay& delay) {
  delay_ = &delay;
  delayed_ = std::make_unique<DelayedKeyLine>(*line_, clock_, delay);
}

void KeyPortSwitch::stopFollowingTone() {
  delayed_.reset();
  delay_ = nullptr;
}

bool KeyPortSwitch::moveTo(const std::string& path) {
  if (choice_.kind == KeyLineChoice::Kind::kTrace ||
      choice_.kind == KeyLineChoice::Kind::kNone) {
    notices_.notice("the key line is not a serial port: " + path +
                    " refused");
    return false;
  }
  const SerialPortPolicy::Verdict verdict = policy_.check(path);
  if (!verdict.accepted) {
    notices_.notice(path + ": " + verdict.why + "; refused, the key line stays");
    return false;
  }
  try {
    KeyLineChoice moved = choice_;
    moved.path = verdict.resolved;
    moved.named = true;
    std::unique_ptr<KeyingLine> fresh =
        openKeyingLine(moved, clock_, notices_);
    // What was opened must be the device that was allowed (a path swapped
    // between the check and the open is not).
    const auto* serial = dynamic_cast<const SerialKeyLine*>(fresh.get());
    struct stat info{};
    if (serial == nullptr || ::fstat(serial->descriptor(), &info) != 0 ||
        info.st_rdev != verdict.device) {
      notices_.notice(path + ": changed while opened; refused, the key line "
                             "stays");
      return false;
    }
    // The old port is left up before the new one is keyed.
    delayed_.reset();
    line_ = std::move(fresh);
    if (delay_ != nullptr) {
      delayed_ = std::make_unique<DelayedKeyLine>(*line_, clock_, *delay_);
    }
    return true;
  } catch (const DeviceError& e) {
    notices_.notice(std::string(e.what()) + "; the key line stays");
    return false;
  }
}

}  // namespace cwsuite
