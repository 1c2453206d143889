// A keyer on the virtual platform: scripted keys on a manual clock, the
// output in a string, and a key line and side tone that record every write
// and request with its time. Owned by one test; single thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "linesend/keyer.h"
#include "linesend/keyer_alphabet.h"
#include "linesend/keyer_console.h"
#include "platform/clock.h"
#include "platform/keying_line.h"
#include "platform/tone_sound.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_datagram_port.h"
#include "tests/support/scripted_key_input.h"

namespace linesend_test {

inline constexpr cwsuite::Nanos kStep = std::chrono::microseconds(500);

class RecordingLine final : public cwsuite::KeyingLine {
 public:
  struct Write {
    cwsuite::TimePoint at;
    std::uint16_t value;
  };
  RecordingLine(const cwsuite::Clock& clock, std::uint16_t found)
      : clock_(clock), found_(found) {}
  std::uint16_t readLineControl() override {
    ++reads;
    return found_;
  }
  void writeLineControl(std::uint16_t value) override {
    writes.push_back({clock_.now(), value});
  }
  std::vector<Write> writes;
  int reads = 0;

 private:
  const cwsuite::Clock& clock_;
  std::uint16_t found_;
};

class RecordingTone final : public cwsuite::ToneSound {
 public:
  struct Request {
    cwsuite::TimePoint at;
    int hertz;
    double ticks;
  };
  explicit RecordingTone(const cwsuite::Clock& clock) : clock_(clock) {}
  void request(int hertz, cwsuite::Ticks duration, bool keyed) override {
    EXPECT_FALSE(keyed) << "the keyer writes the line itself";
    requests.push_back({clock_.now(), hertz, duration.count()});
  }
  void drain() override {}
  std::vector<Request> requests;

 private:
  const cwsuite::Clock& clock_;
};

// One keyer run: a test makes one per case (a table row makes its own).
struct VirtualKeyer {
  static constexpr std::uint16_t kFound = 0x03;

  explicit VirtualKeyer(std::uint16_t found = kFound) : line(clock, found) {}

  // Delay steps from the start of the test to `t`; a test fails when t is
  // not on a step.
  long stepsAt(cwsuite::TimePoint t) const {
    const auto d = t - start_;
    EXPECT_EQ(d % kStep, cwsuite::Nanos(0));
    return static_cast<long>(d / kStep);
  }
  cwsuite::TimePoint atStep(long n) const { return start_ + kStep * n; }

  // The key line as "+0 -96 ..." (down, up) in steps from the start.
  std::string lineTimeline() const {
    std::string s;
    for (const auto& w : line.writes) {
      if (!s.empty()) s += ' ';
      s += (w.value & cwsuite::kBreakBit) ? '+' : '-';
      s += std::to_string(stepsAt(w.at));
    }
    return s;
  }
  // Side-tone requests as "600/250@0 600/0@96 ...".
  std::string toneTimeline() const {
    std::string s;
    for (const auto& r : tone.requests) {
      if (!s.empty()) s += ' ';
      s += std::to_string(r.hertz) + '/' +
           std::to_string(static_cast<int>(r.ticks)) + '@' +
           std::to_string(stepsAt(r.at));
    }
    return s;
  }
  // What was written after the banner.
  std::string afterBanner() const {
    const std::string all = out.str();
    const std::string end = std::string(79, '*') + "\n\n";
    const auto at = all.rfind(end);
    return at == std::string::npos ? all : all.substr(at + end.size());
  }

  // Types `text` at step 0, runs the keyer to the end of the input and
  // returns the step at which it ended.
  long keyText(std::string_view text) {
    keys.textAt(start_, text);
    EXPECT_EQ(keyer.runKeyer(), cwsuite::linesend::Keyer::End::kInputEnded);
    return stepsAt(clock.now());
  }
  // Serves `port` as the program does: its datagrams wake the keyer's waits.
  void listen(test_support::ScriptedDatagramPort& port) {
    keys.watch(port);
    keyer.listen(port);
  }
  long keyDowns() const {
    long n = 0;
    for (const auto& w : line.writes) n += (w.value & cwsuite::kBreakBit) ? 1 : 0;
    return n;
  }

  cwsuite::ManualClock clock;
  cwsuite::TimePoint start_ = clock.now();
  test_support::ScriptedKeyInput keys{clock};
  std::ostringstream out;
  cwsuite::linesend::KeyerConsole console{keys, out};
  RecordingLine line;
  RecordingTone tone{clock};
  cwsuite::linesend::Keyer keyer{
      cwsuite::linesend::keyerAlphabet(), line, tone, clock, console, kStep};
};

}  // namespace linesend_test
