// A day of random practice on the virtual platform: live changes of speed and
// pitch every few minutes, and the timeline checked as it is laid. Sinks of
// our own keep only counts and sums, so the run itself holds no history and
// any growth of the heap is the program's.
#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

#include "core/console/keyboard.h"
#include "core/console/number_format.h"
#include "core/console/screen.h"
#include "core/sound/tone_sequencer.h"
#include "cwdrill/cwdrill_edition.h"
#include "platform/keying_line.h"
#include "platform/time_of_day.h"
#include "practice/practice_engine.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/scripted_key_input.h"
#include "platform/key_edge_scheduler.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime; g++ ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Bytes the heap holds now. ASan keeps its own heap, which mallinfo2 does not
// see.
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// The sound output: checks each sound against the one before as it is laid
// and keeps only sums. Samples the heap when the timeline passes each mark.
class TallySink final : public cwsuite::SoundSink {
 public:
  TallySink(const cwsuite::Clock& clock, std::vector<double> marks)
      : clock_(clock), marks_(std::move(marks)) {}
  void setSequencer(const cwsuite::ToneSequencer* sequencer) {
    sequencer_ = sequencer;
  }

  void lay(const cwsuite::LaidSound& s) override {
    if (sounds > 0 && s.start.count() != end) ++gaps;
    // One sound ahead: a sound is laid when the one before has just ended.
    if (sequencer_ != nullptr && sequencer_->timeAt(s.start) != clock_.now())
      ++late;
    if (sounds == 0) firstStart = s.start.count();
    if (s.keyed) ++keyedTones;
    if (s.keyed && !s.audible) ++keyedButSilent;
    ++sounds;
    end = s.end.count();
    laidEnd = end;
    while (nextMark_ < marks_.size() && end >= marks_[nextMark_]) {
      heapAtMarks.push_back(heapInUse());
      ++nextMark_;
    }
  }
  void cut(cwsuite::Ticks at) override {
    ++cuts;
    end = std::min(end, at.count());
  }

  std::int64_t sounds = 0, keyedTones = 0, keyedButSilent = 0, gaps = 0,
               late = 0, cuts = 0;
  // end: where the sound is now (a cut shortens it); laidEnd: as laid.
  double firstStart = 0, end = 0, laidEnd = 0;
  std::vector<std::size_t> heapAtMarks;

 private:
  const cwsuite::Clock& clock_;
  const cwsuite::ToneSequencer* sequencer_ = nullptr;
  std::vector<double> marks_;
  std::size_t nextMark_ = 0;
};

// The key line as it would be switched: changes must alternate, come in time
// order, and each keyed tone must give exactly one on and one off.
class TallyKeyLine final : public cwsuite::KeyEdgeScheduler {
 public:
  explicit TallyKeyLine(const cwsuite::Clock& clock) : clock_(clock) {}
  void schedule(cwsuite::TimePoint at, bool on) override {
    if (on == on_) ++repeated;
    if (changes > 0 && at < last_) ++outOfOrder;
    on_ = on;
    last_ = at;
    ++changes;
    if (on) ++ons;
  }
  void releaseNow() override {
    ++releases;
    if (on_ || last_ > clock_.now()) on_ = false;
  }
  bool on() const { return on_; }

  std::int64_t changes = 0, ons = 0, repeated = 0, outOfOrder = 0, releases = 0;

 private:
  const cwsuite::Clock& clock_;
  bool on_ = false;
  cwsuite::TimePoint last_{};
};

// Sums what the engine asks for, in the order it asks, before the sequencer.
class TallyTone final : public cwsuite::ToneSound {
 public:
  explicit TallyTone(cwsuite::ToneSound& inner) : inner_(inner) {}
  void request(int hertz, cwsuite::Ticks duration, bool keyed) override {
    // Counted once laid: Ctrl-Break ends the run inside a request's wait.
    inner_.request(hertz, duration, keyed);
    if (duration.count() > 0)
      requestedTicks += static_cast<double>(duration.count());
  }
  void drain() override { inner_.drain(); }
  double requestedTicks = 0;

 private:
  cwsuite::ToneSound& inner_;
};

// The arrow keys of a random walk of speed and pitch, kept where neither
// bound of the live controls applies, with the values they must lead to.
struct LiveScript {
  std::vector<std::pair<cwsuite::TimePoint, unsigned char>> keys;
  float wordsPerMinute = 20;
  float pitch = 600;
};

LiveScript liveScript(cwsuite::TimePoint start, hours length, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> gapSeconds(60, 300);
  std::uniform_int_distribution<int> which(0, 3);
  LiveScript script;
  for (cwsuite::TimePoint at = start + minutes(1); at < start + length;
       at += seconds(gapSeconds(random))) {
    unsigned char key = 0;
    switch (which(random)) {
      case 0:
        if (script.pitch * 1.104f > 1500) continue;
        script.pitch *= 1.104f;
        key = cwsuite::scan::kUp;
        break;
      case 1:
        if (script.pitch / 1.104f < 300) continue;
        script.pitch /= 1.104f;
        key = cwsuite::scan::kDown;
        break;
      case 2:
        // Below 13 words per minute only the gaps grow: keep some of that.
        if (script.wordsPerMinute <= 8) continue;
        script.wordsPerMinute -= 1;
        key = cwsuite::scan::kLeft;
        break;
      default:
        if (script.wordsPerMinute >= 45) continue;
        script.wordsPerMinute += 1;
        key = cwsuite::scan::kRight;
        break;
    }
    script.keys.push_back({at, key});
  }
  return script;
}

// The last numbers written after "wpm: " and "freq: " (the status scrolls
// off the screen with the practice text, so the screen cannot tell).
class StatusWatch final : public cwsuite::ScreenObserver {
 public:
  void textWritten(std::string_view text) override {
    if (field_ != nullptr) *field_ = text;
    field_ = text == "wpm: " ? &wpm : text == "freq: " ? &freq : nullptr;
  }
  void bell() override {}
  std::string wpm, freq;

 private:
  std::string* field_ = nullptr;
};

constexpr double kTicksPerHour = 3600 * 18.2;

TEST(SoakTest, ADayOfRandomPracticeKeepsItsTimelineAndItsMemory) {
  constexpr hours kLength{24};
  cwsuite::ManualClock clock;
  const cwsuite::TimePoint start = clock.now();
  test_support::ScriptedKeyInput keys(clock);
  cwsuite::Keyboard keyboard(clock, keys);
  // The heap after the first hour, after twelve and at the end.
  TallySink sink(clock,
                 {kTicksPerHour, 12 * kTicksPerHour, 24 * kTicksPerHour - 100});
  TallyKeyLine keyLine(clock);
  cwsuite::ToneSequencer sequencer(clock, keyboard, sink, &keyLine);
  sink.setSequencer(&sequencer);
  TallyTone tone(sequencer);
  test_support::MemoryFileSystem files;
  test_support::FixedTimeOfDay timeOfDay("07:31:12");
  cwsuite::Screen screen;
  StatusWatch status;
  screen.setObserver(&status);

  keys.typeText(" ");
  keys.typeText("random\rn\r20\r");
  const LiveScript script = liveScript(start, kLength, 18);
  for (const auto& [at, scanCode] : script.keys)
    keys.at(at, cwsuite::scanKey(scanCode));
  keys.breakAt(start + kLength);

  cwsuite::practice::PracticeDevices devices{
      {clock, keys, tone, files, timeOfDay, &keyLine}, screen, keyboard};
  cwsuite::practice::PracticeEngine engine(cwsuite::cwdrill::cwdrillEdition(), devices);
  ASSERT_EQ(engine.run(), 0);

  // The whole day was played, every key was taken and acted on.
  EXPECT_EQ(clock.now(), start + kLength);
  EXPECT_EQ(keys.remaining(), 0u);
  EXPECT_GT(script.keys.size(), 24u * 10);
  EXPECT_EQ(engine.controls().timing().wordsPerMinute, script.wordsPerMinute);
  EXPECT_EQ(engine.controls().toneFrequency(), script.pitch);
  EXPECT_EQ(status.wpm, cwsuite::formatNumber(script.wordsPerMinute));
  EXPECT_EQ(status.freq, cwsuite::formatNumber(script.pitch));
  EXPECT_NE(screen.rowText(screen.row()).find("*Break*"), std::string::npos);

  // No drift: every sound abuts the one before to the last bit, none was laid
  // late, and the timeline is exactly the sum of what was asked for.
  EXPECT_GT(sink.sounds, 500'000);
  EXPECT_EQ(sink.gaps, 0);
  EXPECT_LE(sink.late, 1) << "only the first sound may start after the set-up";
  EXPECT_EQ(sink.laidEnd - sink.firstStart, tone.requestedTicks)
      << std::setprecision(17) << sink.firstStart << " " << sink.laidEnd << " "
      << tone.requestedTicks;
  // Ctrl-Break cut the sound it fell in, at the break, once.
  const double played =
      cwsuite::Ticks(clock.now() - sequencer.epoch()).count();
  EXPECT_EQ(sink.cuts, 1);
  EXPECT_NEAR(sink.end, played, 1e-6);
  EXPECT_GT(sink.laidEnd, played);
  EXPECT_LT(sink.laidEnd - played, 30)
      << "more than one sound ahead at the break";

  // The key line: one on and one off for each keyed tone, in order, released
  // at the end.
  EXPECT_EQ(keyLine.ons, sink.keyedTones);
  EXPECT_EQ(keyLine.changes, 2 * sink.keyedTones);
  EXPECT_EQ(keyLine.repeated, 0);
  EXPECT_EQ(keyLine.outOfOrder, 0);
  EXPECT_EQ(sink.keyedButSilent, 0);
  EXPECT_GE(keyLine.releases, 1);
  EXPECT_FALSE(keyLine.on());

  // Memory: once the run is going, a day of it takes nothing more.
  ASSERT_EQ(sink.heapAtMarks.size(), 3u);
  const auto growth = [&](std::size_t later) {
    return static_cast<long long>(sink.heapAtMarks[later]) -
           static_cast<long long>(sink.heapAtMarks[0]);
  };
  EXPECT_LT(growth(1), 16 * 1024) << "heap after 1 h: " << sink.heapAtMarks[0];
  EXPECT_LT(growth(2), 16 * 1024) << "heap after 1 h: " << sink.heapAtMarks[0];
}

}  // namespace
