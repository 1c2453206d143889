// The keyer's key line and the network's device command that moves it to
// another serial port: owns the open line and, when the line follows the
// side tone, the DelayedKeyLine in front of it. A move is checked by a
// SerialPortPolicy before anything is opened, and the port opened is checked
// to be the one that was allowed. Program thread only; the clock, notices and
// delay must outlive it.
#pragma once

#include <memory>
#include <string>

#include "core/keyline/key_line_option.h"
#include "core/system/notice_sink.h"
#include "devices/delayed_key_line.h"
#include "devices/serial_port_policy.h"
#include "platform/clock.h"
#include "platform/keying_line.h"

namespace cwsuite {

class KeyPortSwitch {
 public:
  // Opens the line `choice` names (throws as openKeyingLine does). With
  // `delay`, writes reach the line that delay after they are made.
  KeyPortSwitch(const KeyLineChoice& choice, const Clock& clock,
                NoticeSink& notices, SerialPortPolicy policy);
  ~KeyPortSwitch();

  // The line as opened (PTT may share its port).
  KeyingLine& port() { return *line_; }
  // What the keyer writes: the delayed line when there is one.
  KeyingLine& current() { return delayed_ ? *delayed_ : *line_; }
  void followTone(HeldDelay& delay);
  // Ends the delayed line (it releases the line); writes then go straight
  // to the port.
  void stopFollowingTone();

  // Moves the key line to `path`, with the line up; false (said on the
  // notices) when it is refused or cannot be opened, and the line stays.
  bool moveTo(const std::string& path);

 private:
  KeyLineChoice choice_;
  const Clock& clock_;
  NoticeSink& notices_;
  SerialPortPolicy policy_;
  HeldDelay* delay_ = nullptr;
  std::unique_ptr<KeyingLine> line_;
  std::unique_ptr<DelayedKeyLine> delayed_;
};

}  // namespace cwsuite
