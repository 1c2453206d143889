/*
 * Keeps the score and the moving speed of a test without sounding or reading anything itself. The
 * caller sounds an item at the current speed, passes the answer in, and reads the new speed for
 * the next item. Comparison and scoring are static and depend on their arguments alone.
 */
#include "practice/speed_test.h"

#include <algorithm>
#include <cmath>

namespace cwsuite::practice {

namespace {
// Upper case, without a prosign's brackets and the blanks at the ends.
std::string normal(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Brackets are dropped on both sides, so "<AR>" and "ar " compare equal as "AR".
    if (c == '<' || c == '>') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out += c;
  }
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}
}  // namespace

SpeedTest::SpeedTest(float startWordsPerMinute, std::string material,
                     int items)
    : speed_(std::clamp(startWordsPerMinute, kSlowestTestSpeed,
                        kFastestTestSpeed)),
      items_(items) {
  // The speed after clamping: a start of 300 is recorded as 200.
  result_.startSpeed = speed_;
  result_.material = std::move(material);
}

bool SpeedTest::same(std::string_view item, std::string_view typed) {
  return normal(item) == normal(typed);
}

// The opening bracket counts for the whole prosign and the letters inside are passed over: "<AR>
// K" at 20 is 2 characters, 40 points.
int SpeedTest::points(std::string_view item, float wordsPerMinute) {
  int characters = 0;
  bool inProsign = false;
  for (char c : item) {
    if (c == '<') {
      inProsign = true;
      ++characters;
    } else if (c == '>') {
      inProsign = false;
    } else if (!inProsign && c != ' ') {
      ++characters;
    }
  }
  return static_cast<int>(std::lround(characters * wordsPerMinute));
}

int SpeedTest::answer(std::string_view item, std::string_view typed) {
  result_.items += 1;
  if (!same(item, typed)) {
    speed_ = std::max(speed_ - kSpeedTestStep, kSlowestTestSpeed);
    return 0;
  }
  // Points and top speed use the speed the item was heard at, so both must be taken before the
  // raise: five characters at 20 make 100, then the speed goes to 22.
  const int made = points(item, speed_);
  result_.score += made;
  result_.right += 1;
  result_.topSpeed = std::max(result_.topSpeed, speed_);
  speed_ = std::min(speed_ + kSpeedTestStep, kFastestTestSpeed);
  return made;
}

}  // namespace cwsuite::practice
