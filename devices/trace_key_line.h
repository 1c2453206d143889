// A key line that writes its changes to a text file, one line per change:
// milliseconds on the monotonic clock with three decimals, then "on" or "off".
// Each line is written at once (no buffering). One thread at a time.
#pragma once

#include <string>

#include "core/keyline/key_line_option.h"  // LineRole
#include "core/system/notice_sink.h"
#include "platform/clock.h"
#include "platform/keying_line.h"

namespace cwsuite {

class TraceKeyLine final : public KeyingLine {
 public:
  // Creates or truncates `path`; throws DeviceError naming it if it cannot.
  // A write that fails later is reported once on `notices` as a loss, from
  // the thread that keys the line, and tracing stops. clock and notices must
  // outlive it. Messages name the trace by the line's `role`.
  TraceKeyLine(const std::string& path, const Clock& clock, NoticeSink& notices,
               LineRole role = LineRole::kKeyLine);
  // A line still on is traced off, then the file is closed.
  ~TraceKeyLine() override;
  TraceKeyLine(const TraceKeyLine&) = delete;
  TraceKeyLine& operator=(const TraceKeyLine&) = delete;

  std::uint16_t readLineControl() override;
  // Bit 6 is the line; a write that does not change it adds no line.
  void writeLineControl(std::uint16_t value) override;

 private:
  void trace(bool on);

  int fd_;
  int slot_;  // where the signal path finds this trace
  std::string path_;
  std::string role_;
  const Clock& clock_;
  NoticeSink& notices_;
  bool on_ = false;
  bool working_ = true;
  long changes_ = 0;  // lines in the file
};

// Async-signal-safe: adds the "off" line with the time now to each open
// trace (the key line's and PTT's) whose last line says "on", for signal
// paths where destructors do not run, in the order they were opened.
// Returns true when it wrote one; errno is kept.
bool closeTraceFromSignal() noexcept;

}  // namespace cwsuite
