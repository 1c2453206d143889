/*
 * Joins the rules of the speed test to the sender and the console. Each round sets the test's
 * speed on the live controls, sounds one item while collecting its text, reads a line, and lets
 * the test judge it and choose the next speed.
 */
#include "practice/speed_test_run.h"

#include <cmath>

namespace cwsuite::practice {

std::string speedTestSummary(const SpeedTestResult& result) {
  return "Right: " + std::to_string(result.right) + " of " +
         std::to_string(result.items) + "   top speed: " +
         std::to_string(std::lround(result.topSpeed)) +
         " wpm   score: " + std::to_string(result.score);
}

// The timing is computed after the speed is set, since it is derived from it.
void SpeedTestRun::setSpeed(float wordsPerMinute) {
  controls_.setSpeed(wordsPerMinute, spacing_);
  controls_.computeTiming();
  controls_.showStatus();
}

// Sends units until the stream reports the item's end, building the text the answer is compared
// with. A character the alphabet has neither as a row nor as a word gap is not sounded and not
// added.
std::string SpeedTestRun::soundItem(MaterialStream& items) {
  std::string text;
  do {
    const MaterialUnit unit = items.next();
    if (unit.prosign()) {
      sender_.sendCode(unit.code, controls_);
      text += unit.text;
      // In a do-while loop this goes on to the atItemEnd test, so a prosign can also end the item.
      continue;
    }
    // The gap before an item is the wait for the answer: not sounded.
    if (text.empty() && (unit.text == " " || unit.text == "\r")) continue;
    const cwsuite::Lookup found =
        alphabet_.lookupCharacter(static_cast<unsigned char>(unit.text[0]));
    if (found.kind == cwsuite::Lookup::Kind::kWordGap) {
      sender_.sendWordGap(controls_);
      text += ' ';
    } else if (found.kind == cwsuite::Lookup::Kind::kRow) {
      sender_.sendCharacter(found.row, controls_);
      text += static_cast<char>(found.echo);
    }
  } while (!items.atItemEnd());
  return text;
}

void SpeedTestRun::run(SpeedTest& test, MaterialStream& items,
                       SpeedTestResult& standing) {
  // Short lines: the status stands at the right of the first three.
  console_.writeLine("Speed test: " + std::to_string(test.itemsLeft()) +
                     " items, each sounded once.");
  console_.writeLine("Type what you hear, then Enter: right answers raise");
  console_.writeLine("the speed, wrong ones lower it.");
  const int total = test.itemsLeft();
  while (!test.finished()) {
    setSpeed(test.speed());
    const float heardAt = test.speed();
    const std::string item = soundItem(items);
    // The total is fixed before the loop while itemsLeft falls with each answer: 50 in all with 47
    // left is item 4.
    const int number = total - test.itemsLeft() + 1;
    const std::string typed = console_.readText(
        std::to_string(number) + "/" + std::to_string(total) + " " +
        std::to_string(std::lround(heardAt)) + " wpm? ");
    const int points = test.answer(item, typed);
    // Copied each round, so the caller has the standing even when the next wait for an answer is
    // broken off.
    standing = test.result();
    // The speed never falls below 5, so a right item of at least one character makes 5 points or
    // more.
    if (points > 0) {
      console_.writeLine("   right, +" + std::to_string(points) +
                         "   score " + std::to_string(test.result().score));
    } else {
      console_.writeLine("   wrong: " + item);
    }
  }
  sound_.drain();
  console_.writeLine("");
  console_.writeLine(speedTestSummary(test.result()));
}

}  // namespace cwsuite::practice
