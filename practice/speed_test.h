// The speed test's rules: a run of items, each heard once at the current
// speed; a right answer scores the item's length times that speed and
// raises the speed, a wrong one scores nothing and lowers it. Values only;
// any thread.
#pragma once

#include <string>
#include <string_view>

namespace cwsuite::practice {

inline constexpr int kSpeedTestItems = 50;
inline constexpr float kSpeedTestStep = 2;
inline constexpr float kSlowestTestSpeed = 5;
inline constexpr float kFastestTestSpeed = 200;
inline constexpr float kSpeedTestStart = 20;

// How a finished (or broken off) test stands.
struct SpeedTestResult {
  int score = 0;
  int right = 0;
  int items = 0;  // answered
  float topSpeed = 0;  // the fastest heard and answered right; 0 for none
  float startSpeed = 0;
  std::string material;  // "calls", "words"...
};

class SpeedTest {
 public:
  SpeedTest(float startWordsPerMinute, std::string material,
            int items = kSpeedTestItems);

  float speed() const { return speed_; }
  int itemsLeft() const { return items_ - result_.items; }
  bool finished() const { return itemsLeft() <= 0; }

  // Scores `typed` for `item` heard at speed(), then moves the speed;
  // returns the points it made (0 when wrong). Case, the brackets of a
  // prosign and blanks at either end do not count.
  int answer(std::string_view item, std::string_view typed);
  static bool same(std::string_view item, std::string_view typed);
  // A right item's points: its characters (a prosign one) times the speed.
  static int points(std::string_view item, float wordsPerMinute);

  const SpeedTestResult& result() const { return result_; }

 private:
  float speed_;
  int items_;
  SpeedTestResult result_;
};

}  // namespace cwsuite::practice
