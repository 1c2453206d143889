// A whole practice run on the virtual platform, for the tests of both
// editions: scripted keys on a manual clock, recorded sound, files from
// memory and a real Screen. Each test scripts the keys, runs the edition to
// its end and checks the screen, the sound timeline and the exit status.
#pragma once

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/console/keyboard.h"
#include "core/console/screen.h"
#include "platform/clock.h"
#include "platform/time_of_day.h"
#include "practice/practice_engine.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/recording_sound.h"
#include "tests/support/scripted_key_input.h"

namespace practice_test {

// Everything written to the screen, in order, and when each bell rang.
class ScreenWatch final : public cwsuite::ScreenObserver {
 public:
  explicit ScreenWatch(const cwsuite::Clock& clock) : clock_(clock) {}
  void textWritten(std::string_view text) override {
    transcript += text;
    writes.push_back({clock_.now(), std::string(text)});
    if (onWrite) onWrite(text);
  }
  // Called after every write, e.g. to look at the screen at that moment.
  std::function<void(std::string_view)> onWrite;
  void bell() override { bells.push_back(clock_.now()); }
  std::string transcript;
  std::vector<std::pair<cwsuite::TimePoint, std::string>> writes;
  std::vector<cwsuite::TimePoint> bells;

 private:
  const cwsuite::Clock& clock_;
};

class PracticeRun {
 public:
  explicit PracticeRun(const cwsuite::practice::Edition& edition) : edition_(edition) {
    screen.setObserver(&watch);
  }

  // Keys already waiting when the run starts: the key that ends the
  // introduction, then each answer ended with Enter.
  void typeAhead(std::string_view introKey,
                 const std::vector<std::string>& answers) {
    keys.typeText(introKey);
    for (const std::string& answer : answers) keys.typeText(answer + "\r");
  }

  // The set-up for a practice file (or the default one for "").
  // (Two overloads rather than a defaulted std::optional: GCC 12 warns
  // falsely, -Wmaybe-uninitialized, about that temporary in Release builds.)
  void setUpFile(const std::string& name, const std::string& bytes,
                 const std::string& speed) {
    files.add(name.empty() ? "MORSE.TXT" : name, bytes);
    typeAhead(" ", {name, speed});
  }
  // The same with the response question answered.
  void setUpFile(const std::string& name, const std::string& bytes,
                 const std::string& speed, const std::string& response) {
    files.add(name.empty() ? "MORSE.TXT" : name, bytes);
    typeAhead(" ", {name, response, speed});
  }

  int run() {
    devices_.emplace(cwsuite::practice::PracticeDevices{
        {clock, keys, sound, files, timeOfDay, &sound.keyLine(),
         inputRedirected, outputRedirected},
        screen,
        keyboard});
    engine_.emplace(edition_, *devices_, options, history_);
    status = engine_->run();
    return status;
  }

  const cwsuite::practice::PracticeEngine& engine() const { return *engine_; }
  // The statistics of earlier runs that the run starts from.
  void historyForRun(cwsuite::practice::Statistics history) { history_ = std::move(history); }

  // A screen row without its trailing blanks.
  std::string row(int r) const {
    std::string text = screen.rowText(r);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  // Whether the screen was ever given `text` to write.
  bool wrote(std::string_view text) const {
    return watch.transcript.find(text) != std::string::npos;
  }

  // Ticks from the start of the run to now, or to `when`.
  double ticksNow() const { return ticksAt(clock.now()); }
  double ticksAt(cwsuite::TimePoint when) const {
    return cwsuite::Ticks(when - start_).count();
  }
  // When `text` was first written, in ticks from the start; -1 if never.
  double ticksWhenWritten(std::string_view text) const {
    for (const auto& [when, written] : watch.writes) {
      if (written == text) return ticksAt(when);
    }
    return -1;
  }

  // A time on the virtual clock, `ticks` clock ticks after the start.
  cwsuite::TimePoint afterTicks(double ticks) const {
    return start_ +
           std::chrono::duration_cast<cwsuite::Nanos>(cwsuite::Ticks(ticks));
  }

  // The sounds as Morse: "." and "-" for element tones, " " for a character
  // gap, " / " for a word gap, "!" for the wrong-answer tone and "~" for the
  // silence after it, "?" for anything else. Element silences are dropped.
  std::string morse() const {
    const cwsuite::ElementTiming& t = engine().controls().timing();
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-4; };
    std::string out;
    for (const auto& s : sound.sounds()) {
      const double d = s.endTicks - s.startTicks;
      if (s.hertz != cwsuite::kSilenceHertz) {
        if (s.hertz == 2000 && near(d, 2)) {
          out += '!';
        } else if (near(d, t.dot.count())) {
          out += '.';
        } else if (near(d, t.dash.count())) {
          out += '-';
        } else {
          out += '?';
        }
      } else if (near(d, t.characterGap.count())) {
        out += ' ';
      } else if (near(d, t.wordGap.count())) {
        out += " / ";
      } else if (near(d, 5)) {
        out += '~';
      } else if (!near(d, t.dot.count())) {
        out += '?';
      }
    }
    return out;
  }

  cwsuite::ManualClock clock;
  test_support::ScriptedKeyInput keys{clock};
  cwsuite::Keyboard keyboard{clock, keys};
  test_support::RecordingSound sound{clock, keyboard};
  test_support::MemoryFileSystem files;
  test_support::FixedTimeOfDay timeOfDay{"12:00:00"};
  cwsuite::Screen screen;
  ScreenWatch watch{clock};
  // The command-line options of the run.
  cwsuite::practice::RunOptions options;
  bool inputRedirected = false;
  bool outputRedirected = false;
  int status = -1;

 private:
  const cwsuite::practice::Edition& edition_;
  cwsuite::TimePoint start_ = clock.now();
  std::optional<cwsuite::practice::PracticeDevices> devices_;
  std::optional<cwsuite::practice::PracticeEngine> engine_;
  cwsuite::practice::Statistics history_;
};

}  // namespace practice_test
