// Opens the key line that --key-line chose: a serial port's break state or
// modem line, a trace file, or none. Called once at start-up, program thread.
#pragma once

#include <memory>

#include "core/keyline/key_line_option.h"
#include "core/system/notice_sink.h"
#include "devices/serial_key_line.h"  // releaseKeyLineFromSignal()
#include "platform/clock.h"
#include "platform/keying_line.h"

namespace cwsuite {

// The default port that is missing or cannot be opened gives no key line and
// no message. A port the user named that cannot be used throws DeviceError
// naming it. Later refusals and failures are reported once on `notices`.
// A trace file stamps its changes with `clock`. clock and notices must
// outlive the line. The line is released when it is destroyed.
std::unique_ptr<KeyingLine> openKeyingLine(const KeyLineChoice& choice,
                                           const Clock& clock,
                                           NoticeSink& notices);

// A transmitter's PTT line (kind kDtr, kRts or kTrace, named by the user);
// its messages say PTT. When its
// path is the key line's serial port, it is the other modem line of that
// port, on a duplicate of its descriptor (the port is locked once);
// otherwise a port of its own. Throws DeviceError as openKeyingLine does.
std::unique_ptr<KeyingLine> openPttLine(const KeyLineChoice& choice,
                                        const KeyingLine& keyLine,
                                        const Clock& clock,
                                        NoticeSink& notices);

}  // namespace cwsuite
