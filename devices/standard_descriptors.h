// The standard descriptors 0, 1 and 2 made safe to use: a program started
// with one of them closed would otherwise get its next file (a serial port,
// a trace) in that place and send its screen text or its messages into it.
// Called first thing in main(), before anything is opened.
#pragma once

namespace cwsuite {

// Opens /dev/null on each of 0, 1 and 2 that is closed (read-write, so it
// serves as input and output). Async-signal-safe calls only; never throws.
void openClosedStandardDescriptors() noexcept;

// True when `fd` (0, 1 or 2) was closed when openClosedStandardDescriptors()
// ran: what is written there now goes nowhere, and a program whose output
// is the point (a rendered run's text) says so.
bool standardDescriptorWasClosed(int fd) noexcept;

}  // namespace cwsuite
