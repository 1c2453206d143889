/*
 * Runs a whole keyer on a virtual clock and compares the key line, the tone and the screen with
 * what a break, the end of input or a termination should leave. Each test schedules its input at
 * clock steps before its runKeyer call, then reads the recorded timelines. In a line timeline +n
 * is key down and -n key up at step n; in a tone timeline 600/0@n is silence from step n. At the
 * starting speed a dot lasts 96 steps, a dash 288 and a letter gap 288, and a word space adds 576.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/console/keyboard.h"
#include "tests/linesend/keyer_fixture.h"

namespace linesend_test {
namespace {

using cwsuite::linesend::Keyer;

// The break comes before any key, so the "e" at 100 is still keyed in full, a dot from 100 to 196.
TEST(KeyerBreakTest, WhileWaitingForAKeyItIsSkipped) {
  VirtualKeyer k;
  k.keys.breakAt(k.atStep(0));
  k.keys.textAt(k.atStep(100), "e");
  EXPECT_EQ(k.keyer.runKeyer(), Keyer::End::kInputEnded);
  EXPECT_EQ(k.lineTimeline(), "+100 -196");
  EXPECT_EQ(k.afterBanner(), "");
}

TEST(KeyerBreakTest, AtEachPromptItEndsTheProgram) {
  // The Escape stands in a literal of its own because a hex escape takes in every hex digit that
  // follows, so a "2" joined to it would become part of the escape.
  struct Row {
    const char* typed;
    std::string shown;
  } rows[] = {
      {"\x1b", "Enter keying speed in wpm.....\n*Break*\n"},
      {"\x1b"
       "2",
       "Enter keying speed in wpm.....2\n*Break*\n"},
      {"\x1b"
       "2\r",
       "Enter keying speed in wpm.....2\n"
       "Enter weighted keying speed in wpm.....\n*Break*\n"},
      {"\x1b"
       "2\r20\r",
       "Enter keying speed in wpm.....2\n"
       "Enter weighted keying speed in wpm.....20\n"
       "Enter weighting factor from 0-100 percent "
       "weighting.....\n*Break*\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    VirtualKeyer k;
    k.keys.textAt(k.atStep(0), row.typed);
    k.keys.breakAt(k.atStep(1));
    // Answers and an "e" that come after the break must stay unread, which the empty line record
    // confirms.
    k.keys.textAt(k.atStep(2), "\r1\re");
    EXPECT_EQ(k.keyer.runKeyer(), Keyer::End::kBreak);
    EXPECT_EQ(k.afterBanner(), row.shown);
    EXPECT_TRUE(k.line.writes.empty());
  }
}

// A break cuts the tone at once, but the line keeps its timing until the next key down. With "a"
// and a break at 50, the tone stops at 50, the line rises at 96, and the dash due at 192 is
// released in the same step. For "e e" the next key down is at 96 + 288 + 576 = 960.
TEST(KeyerBreakTest, WhileKeyingItSilencesAtOnceAndEndsAtTheNextKeyDown) {
  struct Row {
    const char* name;
    const char* typed;
    long breakAt;
    const char* line;
    const char* tone;
  } rows[] = {
      // The dash of "A" goes down at 192 and the program ends right there,
      // the line released.
      {"during a mark", "a", 50, "+0 -96 +192 -192",
       "600/250@0 600/0@50 600/0@96"},
      {"during a space", "a", 150, "+0 -96 +192 -192", "600/250@0 600/0@96"},
      {"during the letter gap, more typed", "ee", 300, "+0 -96 +384 -384",
       "600/250@0 600/0@96"},
      {"during a word gap, more typed", "e e", 500, "+0 -96 +960 -960",
       "600/250@0 600/0@96"},
      {"during the PARIS test", "\x1b\r", 60, "+0 -120 +240 -240",
       "600/250@0 600/0@60 600/0@120"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    VirtualKeyer k;
    k.keys.textAt(k.atStep(0), row.typed);
    k.keys.breakAt(k.atStep(row.breakAt));
    EXPECT_EQ(k.keyer.runKeyer(), Keyer::End::kBreak);
    EXPECT_EQ(k.lineTimeline(), row.line);
    EXPECT_EQ(k.toneTimeline(), row.tone);
    const std::string shown = k.afterBanner();
    // Guards the subtraction below, which would wrap round on a shorter text; the expected ending
    // is 9 characters long.
    ASSERT_GE(shown.size(), 9u);
    EXPECT_EQ(shown.substr(shown.size() - 9), "\n*Break*\n");
  }
}

// The break silences the rest of the dot, but no further element is waiting, so the run goes on
// and the "t" at 1000 sounds in full, 288 steps.
TEST(KeyerBreakTest, WithNoElementBeforeTheNextKeyReadItIsSkipped) {
  VirtualKeyer k;
  k.keys.textAt(k.atStep(0), "e");
  k.keys.breakAt(k.atStep(50));
  k.keys.textAt(k.atStep(1000), "t");
  EXPECT_EQ(k.keyer.runKeyer(), Keyer::End::kInputEnded);
  EXPECT_EQ(k.lineTimeline(), "+0 -96 +1000 -1288");
  EXPECT_EQ(k.toneTimeline(),
            "600/250@0 600/0@50 600/0@96 600/250@1000 600/0@1288");
  EXPECT_EQ(k.afterBanner(), "");
}

TEST(KeyerBreakTest, TypedAheadItKeepsItsPlaceAmongTheKeys) {
  // Keys typed before the break are keyed; the first element after it ends.
  VirtualKeyer before;
  // The "t" is already queued when the break comes, so its dash at 384 is the element that ends
  // the run, with no length.
  before.keys.textAt(before.atStep(0), "e");
  before.keys.textAt(before.atStep(50), "t");
  before.keys.breakAt(before.atStep(60));
  before.keys.textAt(before.atStep(70), "e");
  EXPECT_EQ(before.keyer.runKeyer(), Keyer::End::kBreak);
  EXPECT_EQ(before.lineTimeline(), "+0 -96 +384 -384");

  // Typed after the last element, a break reads as character 3 before the
  // keys typed after it.
  VirtualKeyer after;
  // Here the dot is over at 96 and nothing is queued at 200, so the break is skipped and the "t"
  // gets its full dash, 384 to 672.
  after.keys.textAt(after.atStep(0), "e");
  after.keys.breakAt(after.atStep(200));
  after.keys.textAt(after.atStep(210), "t");
  EXPECT_EQ(after.keyer.runKeyer(), Keyer::End::kInputEnded);
  EXPECT_EQ(after.lineTimeline(), "+0 -96 +384 -672");
}

// The Escape is queued before the break, so the prompt opens first and then reads the break; the
// "30" behind it is never taken as an answer.
TEST(KeyerBreakTest, ABreakTypedAheadOfAnAnswerEndsAtThePrompt) {
  VirtualKeyer k;
  k.keys.textAt(k.atStep(0), "e");
  k.keys.textAt(k.atStep(50), "\x1b");
  k.keys.breakAt(k.atStep(60));
  k.keys.textAt(k.atStep(70), "30\r");
  EXPECT_EQ(k.keyer.runKeyer(), Keyer::End::kBreak);
  EXPECT_EQ(k.afterBanner(), "Enter keying speed in wpm.....\n*Break*\n");
}

TEST(KeyerEndTest, RedirectedInputIsKeyedToItsEnd) {
  VirtualKeyer k;
  k.keys.textAt(k.atStep(0), "cq cq");
  // Input ends during the first letter, yet all the keys already typed are still keyed, and the
  // last letter's gap is waited out too.
  k.keys.endAt(k.atStep(10));
  EXPECT_EQ(k.keyer.runKeyer(), Keyer::End::kInputEnded);
  EXPECT_EQ(k.keyDowns(), 16);
  // C and Q with their letter gaps (1344 and 1536), twice, and a word gap.
  EXPECT_EQ(k.stepsAt(k.clock.now()), 2 * (1344 + 1536) + 576);
  EXPECT_EQ(k.afterBanner(), "");
}

// The end of input acts as Enter for an answer already begun, so "30" sets the rate. The "1" is
// stored as well, although the run then stops with a message. With nothing typed the rate stays
// 25.
TEST(KeyerEndTest, AtAPromptTheUnfinishedAnswerCountsAndThenTheRunEnds) {
  struct Row {
    const char* typed;
    std::string shown;
    float rate;
  } rows[] = {
      {"\x1b"
       "30",
       "Enter keying speed in wpm.....30\n", 30},
      {"\x1b"
       "1",
       "Enter keying speed in wpm.....1\n\nSTOP in line 1480\n\n", 1},
      // Nothing typed: no PARIS test, just the end.
      {"\x1b", "Enter keying speed in wpm.....\n", 25},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    VirtualKeyer k;
    k.keys.textAt(k.atStep(0), row.typed);
    k.keys.endAt(k.atStep(1));
    k.keyer.runKeyer();
    EXPECT_EQ(k.afterBanner(), row.shown);
    EXPECT_EQ(k.keyer.timing().keyingRate, row.rate);
    EXPECT_EQ(k.keyDowns(), 0);
  }
}

// Unlike a break, a termination also cuts the line at once: the dash that would last until 288 is
// released at 100, and the exception leaves runKeyer.
TEST(KeyerEndTest, TerminateReleasesTheLineAndTheToneAtOnce) {
  VirtualKeyer k;
  k.keys.textAt(k.atStep(0), "t");
  k.keys.terminateAt(k.atStep(100));
  EXPECT_THROW(k.keyer.runKeyer(), cwsuite::TerminateRequested);
  EXPECT_EQ(k.lineTimeline(), "+0 -100");
  EXPECT_EQ(k.toneTimeline(), "600/250@0 600/0@100");
  EXPECT_EQ(k.afterBanner(), "");
}

TEST(KeyerEndTest, TerminateAtAPromptOrWaitingEndsTheRun) {
  // The empty text leaves the keyer waiting for a key, the other one at the speed prompt with an
  // unfinished answer. The "e" at step 6 comes too late to be keyed in either case.
  for (const char* typed : {"",
                            "\x1b"
                            "3"}) {
    SCOPED_TRACE(typed);
    VirtualKeyer k;
    k.keys.textAt(k.atStep(0), typed);
    k.keys.terminateAt(k.atStep(5));
    k.keys.textAt(k.atStep(6), "e");
    EXPECT_THROW(k.keyer.runKeyer(), cwsuite::TerminateRequested);
    EXPECT_TRUE(k.line.writes.empty());
  }
}

}  // namespace
}  // namespace linesend_test
