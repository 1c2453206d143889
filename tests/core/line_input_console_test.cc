/*
 * Runs ConsoleLineInput on a scripted keyboard and a Screen whose rows can be read back. Each test
 * queues its keys first and then calls readText or readNumber, which prompts, echoes and asks
 * again until a line is accepted. The checks look at the result together with rows and cursor,
 * since prompt, echo and messages share one screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/console/console_line_input.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_key_input.h"

namespace cwsuite {
namespace {

std::string trimmed(std::string text) {
  // For a text of blanks only, find_last_not_of returns npos; npos + 1 wraps to 0, so the whole
  // text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class ConsoleLineInputTest : public ::testing::Test {
 protected:
  std::string row(int r) const { return trimmed(screen_.rowText(r)); }

  // The order of these members matters: the keyboard is built from the clock and the input, and
  // the line input from the screen and the keyboard.
  ManualClock clock_;
  test_support::ScriptedKeyInput input_{clock_};
  Keyboard keyboard_{clock_, input_};
  Screen screen_;
  ConsoleLineInput lineInput_{screen_, keyboard_};
};

TEST_F(ConsoleLineInputTest, WritesThePromptUnchangedEchoesAndEndsTheLine) {
  input_.typeText("  random  \r");
  EXPECT_EQ(lineInput_.readText("Your response: "), "random");
  // The echo keeps the two typed blanks that the returned field has lost; with the prompt's own
  // blank they make three.
  EXPECT_EQ(row(1), "Your response:   random");
  EXPECT_EQ(screen_.row(), 2);
  EXPECT_EQ(screen_.column(), 1);
}

TEST_F(ConsoleLineInputTest, EmptyPromptWritesAQuestionMarkAndABlank) {
  input_.typeText("kybd:\r");
  EXPECT_EQ(lineInput_.readText(""), "kybd:");
  EXPECT_EQ(screen_.rowText(1).substr(0, 8), "? kybd: ");
}

TEST_F(ConsoleLineInputTest, RefusedTextIsAskedAgainWithTheSamePrompt) {
  // The comma refuses the first line and the y after the closing quote the second. Each refusal
  // uses two rows, so the accepted line is on row 5.
  input_.typeText("a,b\r\"x\"y\rok\r");
  EXPECT_EQ(lineInput_.readText("Name? "), "ok");
  EXPECT_EQ(row(1), "Name? a,b");
  EXPECT_EQ(row(2), "Redo from start");
  EXPECT_EQ(row(3), "Name? \"x\"y");
  EXPECT_EQ(row(4), "Redo from start");
  EXPECT_EQ(row(5), "Name? ok");
  EXPECT_EQ(screen_.row(), 6);
}

TEST_F(ConsoleLineInputTest, NumbersAreReadAgainUntilTheyFit) {
  // The last Enter ends an empty line, which the second readNumber call accepts as zero instead of
  // asking again.
  input_.typeText("fast\r1,2\r12.5\r\r");
  EXPECT_EQ(lineInput_.readNumber("wpm? "), 12.5f);
  EXPECT_EQ(lineInput_.readNumber("wpm? "), 0.0f);
  EXPECT_EQ(row(1), "wpm? fast");
  EXPECT_EQ(row(2), "Redo from start");
  EXPECT_EQ(row(3), "wpm? 1,2");
  EXPECT_EQ(row(4), "Redo from start");
  EXPECT_EQ(row(5), "wpm? 12.5");
  EXPECT_EQ(row(6), "wpm?");
}

TEST_F(ConsoleLineInputTest, OverflowIsReportedBeforeTheKeyersRefusal) {
  ConsoleLineInput keyer(screen_, keyboard_, {.redo = "?Redo from start"});
  input_.typeText("1e40\r-5\r");
  EXPECT_EQ(keyer.readNumber("Enter keying speed in wpm....."), -5.0f);
  EXPECT_EQ(row(1), "Enter keying speed in wpm.....1e40");
  EXPECT_EQ(row(2), "Overflow");
  EXPECT_EQ(row(3), "?Redo from start");
  EXPECT_EQ(row(4), "Enter keying speed in wpm.....-5");
}

TEST_F(ConsoleLineInputTest, BackspaceErasesTheEchoTabsIncluded) {
  // The tab echoes as blanks from column 3 to 8; two Backspaces go back to
  // column 3, where the y lands.
  input_.typeText("abc\b\b\r\tz\b\by\r");
  // Two Backspaces cut abc to a. In the second line they remove z and then the tab, which counts
  // as one character though its echo covers several columns.
  EXPECT_EQ(lineInput_.readText("x: "), "a");
  EXPECT_EQ(row(1), "x: a");
  EXPECT_EQ(lineInput_.readText(""), "y");
  EXPECT_EQ(row(2), "? y");
}

TEST_F(ConsoleLineInputTest, BackspaceFindsCharactersThatScrolledUp) {
  screen_.locate(24, 70);
  // The prompt fills columns 70 to 79; the a is written in column 80 and the
  // b wraps to a new bottom row, scrolling the screen.
  input_.typeText("ab\b\b");
  // Enter is held back for a second, so the hook can look at the screen after both Backspaces and
  // before Enter ends the line.
  input_.at(clock_.now() + std::chrono::seconds(1), "\r");
  int looks = 0;
  keyboard_.setIdleHook([&] {
    // With one event remaining, the four typed keys have been consumed and only Enter is
    // outstanding.
    if (input_.remaining() == 1) {
      ++looks;
      // The scroll moved the prompt from row 24 to row 23. Index 69 is column 70, so this covers
      // the ten digits and the erased cell in column 80.
      EXPECT_EQ(screen_.rowText(23).substr(69), "0123456789 ");
      EXPECT_EQ(row(24), "");
      EXPECT_EQ(screen_.row(), 23);
      EXPECT_EQ(screen_.column(), 80);
    }
  });
  EXPECT_EQ(lineInput_.readText("0123456789"), "");
  EXPECT_EQ(looks, 1);
}

TEST_F(ConsoleLineInputTest, IgnoresSpecialKeysAndServesTrapsAtEachEcho) {
  int ups = 0;
  // Stays at -1 if the trap never runs, a value no cursor column could give.
  int echoedWhenUpRan = -1;
  keyboard_.armTrap(scanKey(scan::kUp), [&] {
    ++ups;
    echoedWhenUpRan = screen_.column() - 1;
  });
  const TimePoint start = clock_.now();
  input_.type("1");
  input_.at(start + std::chrono::milliseconds(1), scanKey(scan::kUp));
  input_.at(start + std::chrono::milliseconds(2), scanKey(scan::kF1));
  input_.at(start + std::chrono::milliseconds(3), "2");
  input_.at(start + std::chrono::milliseconds(4), "\r");
  EXPECT_EQ(lineInput_.readNumber(""), 12.0f);
  EXPECT_EQ(row(1), "? 12");
  // The arrow ran at the step boundary before the 2 was echoed.
  EXPECT_EQ(ups, 1);
  // The prompt takes two columns and the 1 a third, so the cursor is in column 4 and 4 - 1 = 3.
  // After the echo of the 2 it would be 4.
  EXPECT_EQ(echoedWhenUpRan, 3);
}

TEST_F(ConsoleLineInputTest, BreakEndsTheInput) {
  input_.typeText("12");
  input_.breakAt(clock_.now() + std::chrono::milliseconds(5));
  // No Enter is queued, so the read cannot finish with the 12 typed so far.
  EXPECT_THROW(lineInput_.readNumber("wpm? "), BreakRequested);
}

}  // namespace
}  // namespace cwsuite
