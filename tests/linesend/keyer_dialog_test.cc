/*
 * Runs the whole keyer against scripted keys on a manual clock and checks the command dialog that
 * Escape opens, as well as the start-up banner. Keystrokes are queued first, then the keyer runs
 * until the script is used up or the end command is given, and only then are the screen text,
 * timing values and recorded key line compared. Times count in delay steps of 0.5 ms, so an
 * unweighted dot at a given speed lasts 2400 / wpm steps, 96 at 25 wpm.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/linesend/keyer_fixture.h"

namespace linesend_test {
namespace {

using cwsuite::linesend::Keyer;

// The prompts are spelled out in full because the tests compare the screen text exactly, down to
// the number of dots.
constexpr const char* kSpeed = "Enter keying speed in wpm.....";
constexpr const char* kWeighted = "Enter weighted keying speed in wpm.....";
constexpr const char* kPercent =
    "Enter weighting factor from 0-100 percent weighting.....";

// The screen after one answered prompt: the echo follows the prompt directly and Enter shows as a
// newline. An empty answer leaves just the prompt and the newline. An answer edited with Backspace
// can't use this, since its echo also holds the erasing characters.
std::string ask(const char* prompt, const char* answer) {
  return std::string(prompt) + answer + "\n";
}

// At the speed prompt an answer below 1 starts the PARIS test, exactly 1 ends the program and
// exactly 2 asks for weighting. Other values up to 99 become the rate, fractions included. The
// choice goes by numeric value, so "1.0" and " +1e0 " both count as 1. At the weighted speed
// prompt 1 and 2 are ordinary rates.
TEST(CommandDialogTest, EveryAnswerTakesItsBranch) {
  struct Row {
    const char* name;
    // May hold several answers, each closed by \r, when the row expects a prompt to be repeated or
    // the weighting questions to follow.
    std::string typed;  // after the Escape
    std::string shown;  // everything written after the banner
    Keyer::End end;
    // Weighting raises the rate and the factor together: 20 wpm at 25 % gives rate 20 * 1.25 = 25
    // and dot 2400 / 25 * 1.25 = 120. Fractions of a step are dropped: 50 wpm with factor 1.2
    // gives 57.6, stored as 57. After the end command the rate reads 1 but the dot is still the 96
    // of 25 wpm, as the timing was not recomputed.
    float rate, factor, dot;
    // PARIS has 4 + 2 + 3 + 2 + 3 = 14 elements and is sent 20 times. Zero elsewhere shows that
    // answers typed into the dialog are not keyed as Morse.
    long keyDowns;  // 280 for the PARIS test
  } rows[] = {
      {"empty: PARIS test", "\r", ask(kSpeed, ""), Keyer::End::kInputEnded, 20,
       1, 120, 280},
      {"0.5: PARIS test", "0.5\r", ask(kSpeed, "0.5"), Keyer::End::kInputEnded,
       20, 1, 120, 280},
      {"-5: PARIS test", "-5\r", ask(kSpeed, "-5"), Keyer::End::kInputEnded, 20,
       1, 120, 280},
      {"1 ends", "1\r", ask(kSpeed, "1") + "\nSTOP in line 1480\n\n",
       Keyer::End::kEndCommand, 1, 1, 96, 0},
      {"1.0 ends", "1.0\r", ask(kSpeed, "1.0") + "\nSTOP in line 1480\n\n",
       Keyer::End::kEndCommand, 1, 1, 96, 0},
      {"+1e0 ends", " +1e0 \r",
       ask(kSpeed, " +1e0 ") + "\nSTOP in line 1480\n\n",
       Keyer::End::kEndCommand, 1, 1, 96, 0},
      {"1.5 is a rate", "1.5\r", ask(kSpeed, "1.5"), Keyer::End::kInputEnded,
       1.5f, 1, 1600, 0},
      {"2.5 is a rate", "2.5\r", ask(kSpeed, "2.5"), Keyer::End::kInputEnded,
       2.5f, 1, 960, 0},
      {"99 is accepted", "99\r", ask(kSpeed, "99"), Keyer::End::kInputEnded, 99,
       1, 24, 0},
      {"99.5: asked again", "99.5\r30\r",
       ask(kSpeed, "99.5") + ask(kSpeed, "30"), Keyer::End::kInputEnded, 30, 1,
       80, 0},
      {"100: asked again", "100\r30\r", ask(kSpeed, "100") + ask(kSpeed, "30"),
       Keyer::End::kInputEnded, 30, 1, 80, 0},
      {"letters: refused", "fast\r30\r",
       ask(kSpeed, "fast") + "?Redo from start\n" + ask(kSpeed, "30"),
       Keyer::End::kInputEnded, 30, 1, 80, 0},
      {"a comma: refused", "20,30\r30\r",
       ask(kSpeed, "20,30") + "?Redo from start\n" + ask(kSpeed, "30"),
       Keyer::End::kInputEnded, 30, 1, 80, 0},
      {"too large for a float", "1e39\r30\r",
       ask(kSpeed, "1e39") + "Overflow\n?Redo from start\n" + ask(kSpeed, "30"),
       Keyer::End::kInputEnded, 30, 1, 80, 0},
      {"inf and nan are no numbers", "inf\rnan\r30\r",
       ask(kSpeed, "inf") + "?Redo from start\n" + ask(kSpeed, "nan") +
           "?Redo from start\n" + ask(kSpeed, "30"),
       Keyer::End::kInputEnded, 30, 1, 80, 0},
      {"large but a float: asked again", "1e38\r30\r",
       ask(kSpeed, "1e38") + ask(kSpeed, "30"), Keyer::End::kInputEnded, 30, 1,
       80, 0},
      {"Backspace edits the answer", "3\b25\r",
       kSpeed + std::string("3\b \b25\n"), Keyer::End::kInputEnded, 25, 1, 96,
       0},
      {"Escape and arrows are not part of it",
       "3\x1b"
       "0\r",
       ask(kSpeed, "30"), Keyer::End::kInputEnded, 30, 1, 80, 0},
      {"weighting 25 % at 20", "2\r20\r25\r",
       ask(kSpeed, "2") + ask(kWeighted, "20") + ask(kPercent, "25"),
       Keyer::End::kInputEnded, 25, 1.25f, 120, 0},
      {"weighting 100 % at 10", "2\r10\r100\r",
       ask(kSpeed, "2") + ask(kWeighted, "10") + ask(kPercent, "100"),
       Keyer::End::kInputEnded, 20, 2, 240, 0},
      {"weighting 0 % removes it", "2\r20\r0\r",
       ask(kSpeed, "2") + ask(kWeighted, "20") + ask(kPercent, "0"),
       Keyer::End::kInputEnded, 20, 1, 120, 0},
      {"101 %: only the percentage again", "2\r20\r101\r-1\r0\r",
       ask(kSpeed, "2") + ask(kWeighted, "20") + ask(kPercent, "101") +
           ask(kPercent, "-1") + ask(kPercent, "0"),
       Keyer::End::kInputEnded, 20, 1, 120, 0},
      {"90 at 20 % is 108: the speed prompt again, the factor stays",
       "2\r90\r20\r50\r",
       ask(kSpeed, "2") + ask(kWeighted, "90") + ask(kPercent, "20") +
           ask(kSpeed, "50"),
       Keyer::End::kInputEnded, 50, 1.2f, 57, 0},
      {"weighted rate 1 is a rate, not the end", "2\r1\r0\r",
       ask(kSpeed, "2") + ask(kWeighted, "1") + ask(kPercent, "0"),
       Keyer::End::kInputEnded, 1, 1, 2400, 0},
      {"weighted rate 2 is a rate, not the dialog", "2\r2\r0\r",
       ask(kSpeed, "2") + ask(kWeighted, "2") + ask(kPercent, "0"),
       Keyer::End::kInputEnded, 2, 1, 1200, 0},
      {"weighted rate below 1: both questions again", "2\r0.9\r10\r20\r0\r",
       ask(kSpeed, "2") + ask(kWeighted, "0.9") + ask(kPercent, "10") +
           ask(kWeighted, "20") + ask(kPercent, "0"),
       Keyer::End::kInputEnded, 20, 1, 120, 0},
      {"weighted speed 0 or below: both questions again",
       "2\r\r50\r-7\r0\r30\r0\r",
       ask(kSpeed, "2") + ask(kWeighted, "") + ask(kPercent, "50") +
           ask(kWeighted, "-7") + ask(kPercent, "0") + ask(kWeighted, "30") +
           ask(kPercent, "0"),
       Keyer::End::kInputEnded, 30, 1, 80, 0},
      {"a refused percentage", "2\r20\rx\r0\r",
       ask(kSpeed, "2") + ask(kWeighted, "20") + ask(kPercent, "x") +
           "?Redo from start\n" + ask(kPercent, "0"),
       Keyer::End::kInputEnded, 20, 1, 120, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new keyer for each row, because rate and factor outlive a dialog: a factor of 1.2 left by
    // one row would change the dot length of the next.
    VirtualKeyer k;
    k.keys.textAt(k.atStep(0), "\x1b" + row.typed);
    EXPECT_EQ(k.keyer.runKeyer(), row.end);
    EXPECT_EQ(k.afterBanner(), row.shown);
    EXPECT_EQ(k.keyer.timing().keyingRate, row.rate);
    // An exact float comparison, so the computed factor must be the very float that the literal
    // 1.2f or 1.25f gives.
    EXPECT_EQ(k.keyer.timing().weightFactor, row.factor);
    EXPECT_EQ(k.keyer.timing().dotSteps, row.dot);
    EXPECT_EQ(k.keyDowns(), row.keyDowns);
  }
}

TEST(CommandDialogTest, TheNewRateKeysTheNextCharacter) {
  VirtualKeyer k;
  // The literal is split after \x1b because a hex escape takes in every hex digit that follows, so
  // "\x1b2" would be read as one escape.
  k.keys.textAt(k.atStep(0),
                "\x1b"
                "2\r"
                "20\r"
                "25\r"
                "e");
  k.keyer.runKeyer();
  // Dot 120, letter gap 192 at weighting 25 %.
  EXPECT_EQ(k.lineTimeline(), "+0 -120");
  // Weighting stretches the dot and the space after it from 96 to 120 steps each, while the letter
  // gap stays at two unweighted units, 2 * 96 = 192.
  EXPECT_EQ(k.stepsAt(k.clock.now()), 120 + 120 + 192);
}

TEST(CommandDialogTest, TheEndCommandLeavesTheLineUpAndKeysNothingMore) {
  VirtualKeyer k;
  // The Escape waits behind the "e", which is therefore keyed in full at the start rate. The four
  // t's come after the end command and would show up as extra key-downs if they were still read.
  k.keys.textAt(k.atStep(0),
                "e\x1b"
                "1\rtttt");
  EXPECT_EQ(k.keyer.runKeyer(), Keyer::End::kEndCommand);
  EXPECT_EQ(k.lineTimeline(), "+0 -96");
  EXPECT_EQ(k.afterBanner(), ask(kSpeed, "1") + "\nSTOP in line 1480\n\n");
}

// Calls startUp() alone, without the key loop, so whatever is recorded here comes from start-up
// itself.
TEST(StartUpTest, BannerAfterTenEmptyLinesAndTheLineLeftAsFound) {
  VirtualKeyer k;
  k.keyer.startUp();
  const std::string stars(79, '*');
  const std::string expected =
      std::string(10, '\n') + stars + "\n" +
      "*    linesend --- version 1.6 --- October-31-1995 for the IBM 4mhz "
      "PC.        *\n" +
      stars + "\n\n" +
      "This program keys Morse code out pin 2 of the IBM PC serial port to "
      "pin 7(GND).\n\n"
      "The default keying rate is 25 wpm.  Enter ESC followed by the new "
      "keying rate\n"
      "if you wish to change the keying rate.  Enter ESC 0 to key the "
      "standard PARIS\n"
      "test pattern at 20wpm for 1 minute.  Enter ESC 1 to exit the program "
      "to DOS.\n"
      "Enter ESC 2 to set the keying weighting.\n\n" +
      stars + "\n\n";
  EXPECT_EQ(k.out.str(), expected);
  std::istringstream lines(k.out.str());
  int count = 0;
  for (std::string l; std::getline(lines, l); ++count) {
    EXPECT_LE(l.size(), 79u) << l;
  }
  // Ten empty lines and 13 of banner; getline adds no extra line for the final newline.
  EXPECT_EQ(count, 23);
  // One read is enough to work out both line values, and with no write the key line can't go down
  // during start-up.
  EXPECT_EQ(k.line.reads, 1);
  EXPECT_TRUE(k.line.writes.empty());
  EXPECT_TRUE(k.tone.requests.empty());
  EXPECT_EQ(k.keyer.lineValues().savedLineControl, 0x03);
  // The value found with the break bit added: 0x03 | 0x40 = 0x43.
  EXPECT_EQ(k.keyer.lineValues().lineOnValue, 0x43);
  EXPECT_EQ(k.keyer.timing().keyingRate, 25);
  EXPECT_EQ(k.keyer.timing().weightFactor, 1);
  EXPECT_EQ(k.keyer.timing().unitSteps, 96);
  // Six units of 96 steps, which come on top of the space and gap that already end a character.
  EXPECT_EQ(k.keyer.timing().wordGapSteps, 576);
}

}  // namespace
}  // namespace linesend_test
