// Effective speed and standard spacing, measured on the sound timeline of a
// whole run: PARIS takes 60/E seconds, dots are 1.2/C seconds, word gaps are
// 7 units; the speed keys keep the ratio; the status shows both speeds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/system/errors.h"
#include "cwdrill/cwdrill_edition.h"
#include "practice/run_options.h"
#include "tests/practice/practice_run.h"

namespace {

using practice_test::PracticeRun;

constexpr double kTicksPerSecond = 18.2;

// The element tones laid, in order.
std::vector<test_support::RecordedSound> tones(const PracticeRun& run) {
  std::vector<test_support::RecordedSound> out;
  for (const auto& s : run.sound.sounds())
    if (s.hertz != cwsuite::kSilenceHertz) out.push_back(s);
  return out;
}

constexpr int kParisTones = 14;  // .--. .- .-. .. ...

void runParis(PracticeRun& run, const char* wpm) {
  cwsuite::practice::setSource(run.options, "paris.txt");
  cwsuite::practice::setResponse(run.options, "no");
  cwsuite::practice::setWordsPerMinute(run.options, wpm);
  run.files.add("paris.txt", "PARIS PARIS PARIS ");
  ASSERT_EQ(run.run(), 0);
}

TEST(EffectiveSpeedTest, ParisTakesSixtyOverESecondsWithDotsAtC) {
  struct Case {
    const char* c;
    const char* e;
  };
  const Case cases[] = {{"25", "4"}, {"20", "10"}, {"13", "5"}, {"20", "20"},
                        {"5", "2"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.c) + "/" + k.e);
    PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
    cwsuite::practice::setEffectiveWordsPerMinute(run.options, k.e);
    runParis(run, k.c);
    const auto t = tones(run);
    ASSERT_EQ(t.size(), 3u * kParisTones);
    const double c = std::stod(k.c);
    const double e = std::stod(k.e);
    const double word = 60.0 / e * kTicksPerSecond;
    for (int w = 0; w < 2; ++w) {
      const double period =
          t[(w + 1) * kParisTones].startTicks - t[w * kParisTones].startTicks;
      EXPECT_NEAR(period, word, word * 0.001);
    }
    const double dot = 1.2 / c * kTicksPerSecond;
    const double halfTenthMs = 0.00005 * kTicksPerSecond;
    EXPECT_NEAR(t[0].endTicks - t[0].startTicks, dot, halfTenthMs);
    EXPECT_NEAR(t[1].endTicks - t[1].startTicks, 3 * dot, 3 * halfTenthMs);
    // Inside a character the space stays one dot.
    EXPECT_NEAR(t[1].startTicks - t[0].endTicks, dot, halfTenthMs);
  }
}

TEST(EffectiveSpeedTest, SpeedKeysKeepTheRatioAndTheStatusShowsBoth) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  cwsuite::practice::setEffectiveWordsPerMinute(run.options, "4");
  run.keys.at(run.afterTicks(1), cwsuite::scanKey(cwsuite::scan::kRight));
  runParis(run, "25");
  const cwsuite::ElementTiming& timing = run.engine().controls().timing();
  EXPECT_EQ(timing.wordsPerMinute, 26);
  EXPECT_NEAR(cwsuite::effectiveSpeed(timing), 26 * 4 / 25.0, 1e-4);
  // The last two words at 26/4.16: PARIS in 60/4.16 s.
  const auto t = tones(run);
  ASSERT_EQ(t.size(), 3u * kParisTones);
  EXPECT_NEAR(t[2 * kParisTones].startTicks - t[kParisTones].startTicks,
              60 / 4.16 * kTicksPerSecond, 60 / 4.16 * kTicksPerSecond * 0.001);
  EXPECT_EQ(run.row(1).substr(63), "wpm:  26/4.2");
}

TEST(EffectiveSpeedTest, StatusWithoutAnEffectiveSpeedIsAsBefore) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  runParis(run, "25");
  EXPECT_EQ(run.row(1).substr(63), "wpm:  25");
  EXPECT_EQ(cwsuite::effectiveSpeed(run.engine().controls().timing()), 0);
}

TEST(EffectiveSpeedTest, AboveTheCharacterSpeedIsRefused) {
  cwsuite::practice::RunOptions options;
  cwsuite::practice::setEffectiveWordsPerMinute(options, "26");
  EXPECT_NO_THROW(cwsuite::practice::checkRunOptions(options));  // no speed given yet
  cwsuite::practice::setWordsPerMinute(options, "25");
  EXPECT_THROW(cwsuite::practice::checkRunOptions(options), cwsuite::UsageError);
  cwsuite::practice::setWordsPerMinute(options, "26");
  EXPECT_NO_THROW(cwsuite::practice::checkRunOptions(options));

  // A speed typed below it is asked for again, as a bad number is; the run
  // goes on at the speed typed then.
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  cwsuite::practice::setEffectiveWordsPerMinute(run.options, "10");
  run.files.add("MORSE.TXT", "e");
  run.typeAhead(" ", {"", "8", "9.5", "12"});
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.engine().settings().wordsPerMinute, 12);
  EXPECT_TRUE(run.wrote("The effective speed of 10 wpm is above it: type that speed or more."));
  EXPECT_EQ(run.engine().controls().timing().wordsPerMinute, 12);
  EXPECT_EQ(run.sound.sounds().size(), 3u);
}

TEST(EffectiveSpeedTest, EveryPressInALongGapCountsAndShowsAtOnce) {
  // Five left arrows 150 ms apart inside the 2.7 s gap after the first P at
  // 25/4: by default they count as one change, made once the gap's request
  // returns; with every press counting, five, each shown as it is pressed.
  struct Case {
    bool everyPress;
    float speed;
    const char* status;
  };
  for (const Case& c : {Case{false, 24, "wpm:  24/3.8"}, Case{true, 20, "wpm:  20/3.2"}}) {
    SCOPED_TRACE(c.everyPress);
    PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
    cwsuite::practice::setEffectiveWordsPerMinute(run.options, "4");
    run.options.everyPress = c.everyPress;
    std::vector<cwsuite::TimePoint> presses;
    for (int i = 0; i < 5; ++i) {
      presses.push_back(run.afterTicks((0.6 + 0.15 * i) * kTicksPerSecond));
      run.keys.at(presses.back(), cwsuite::scanKey(cwsuite::scan::kLeft));
    }
    runParis(run, "25");
    EXPECT_EQ(run.engine().controls().timing().wordsPerMinute, c.speed);
    EXPECT_EQ(run.row(1).substr(63), c.status);
    std::vector<cwsuite::TimePoint> shown;
    for (const auto& [when, text] : run.watch.writes)
      if (text == "wpm: " && when >= presses.front())
        shown.push_back(when);
    if (!c.everyPress) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_GT(shown[0] - presses.back(), std::chrono::milliseconds(500));
      continue;
    }
    ASSERT_EQ(shown.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(shown[i], presses[i]);
    // The sound follows from the next element laid: the A's dot was laid
    // (one sound ahead) as the gap began, its dash is at 20 wpm, 180 ms.
    const auto t = tones(run);
    EXPECT_NEAR((t[4].endTicks - t[4].startTicks) / kTicksPerSecond, 0.048, 1e-6);
    EXPECT_NEAR((t[5].endTicks - t[5].startTicks) / kTicksPerSecond, 0.180, 1e-6);
  }
}

TEST(StandardSpacingTest, WordGapsAreSevenUnitsCharactersAtTheTypedSpeed) {
  for (const char* wpm : {"20", "5"}) {
    SCOPED_TRACE(wpm);
    PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
    cwsuite::practice::setSpacing(run.options, "standard");
    runParis(run, wpm);
    const auto t = tones(run);
    ASSERT_EQ(t.size(), 3u * kParisTones);
    const double unit = 1.2 / std::stod(wpm) * kTicksPerSecond;
    EXPECT_NEAR(t[0].endTicks - t[0].startTicks, unit, 1e-4);
    // P ends at tone 3, A begins at tone 4: a character gap of 3 units.
    EXPECT_NEAR(t[4].startTicks - t[3].endTicks, 3 * unit, 1e-4);
    // S ends at tone 13, the next P begins at tone 14: 7 units.
    EXPECT_NEAR(t[14].startTicks - t[13].endTicks, 7 * unit, 1e-4);
    // PARIS is 50 units.
    EXPECT_NEAR(t[14].startTicks - t[0].startTicks, 50 * unit, 1e-3);
  }
}

TEST(StandardSpacingTest, ClassicStaysTheDefault) {
  // Below 13 wpm the classic characters keep their 13 wpm shape and the word
  // gap is a character gap and six units.
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  runParis(run, "5");
  const auto t = tones(run);
  ASSERT_EQ(t.size(), 3u * kParisTones);
  const double dot13 = 1.2 / 13 * kTicksPerSecond;
  EXPECT_NEAR(t[0].endTicks - t[0].startTicks, dot13, 1e-4);
  const cwsuite::ElementTiming& timing = run.engine().controls().timing();
  EXPECT_NEAR(t[14].startTicks - t[13].endTicks,
              (timing.dot + 8 * timing.unit).count(), 1e-3);
}

}  // namespace
