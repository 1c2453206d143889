/*
 * Checks the tone requests a MorseSender makes for characters, single elements and word gaps:
 * their order, pitch, length and keying. RecordingSound stores each request, and Parameters holds
 * the speed and pitch that the sender reads. A hook can change those values between two requests,
 * which shows that the sender reads them afresh each time. setSpeed has to come before a sending,
 * because with timing never computed no request is made.
 */
#include "core/morse/morse_sender.h"
#include "tests/support/letters_and_digits.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cwsuite {
namespace {

struct Request {
  int hertz;
  double ticks;
  bool keyed;
  // Compares ticks exactly; where a small rounding difference may occur, the tests use
  // EXPECT_FLOAT_EQ on the ticks instead.
  bool operator==(const Request&) const = default;
};

void PrintTo(const Request& r, std::ostream* os) {
  *os << "{" << r.hertz << " Hz, " << r.ticks << " ticks"
      << (r.keyed ? ", keyed}" : "}");
}

// Records the requests; optionally runs a step after a given request, as a
// live-control key handled between two requests would.
class RecordingSound final : public ToneSound {
 public:
  void request(int hertz, Ticks duration, bool keyed) override {
    requests.push_back({hertz, duration.count(), keyed});
    // The request is stored first, so the size is its number counted from 1 and the hook cannot
    // alter it any more. The default number 0 never matches.
    if (afterRequest && requests.size() == afterRequestNumber) afterRequest();
  }
  void drain() override {}

  std::vector<Request> requests;
  std::size_t afterRequestNumber = 0;
  std::function<void()> afterRequest;
};

// Rows count the letters from A = 0, and the digits follow Z, which puts 0 in row 26.
constexpr int kRowE = 4;
constexpr int kRowT = 19;
constexpr int kRowZero = 26;

// The live values a sending reads; the tests change them between requests.
struct Parameters final : SendParameters {
  const ElementTiming& timing() const override { return value; }
  float toneFrequency() const override { return pitch; }
  ElementTiming value;
  float pitch = 600;
};

class SenderTest : public ::testing::Test {
 protected:
  void setSpeed(float wpm) {
    timing.wordsPerMinute = wpm;
    // Setting the speed alone would leave the old durations in place; they are derived here.
    computeTiming(timing);
  }
  float total() const {
    float sum = 0;
    for (const Request& r : sound.requests) sum += r.ticks;
    return sum;
  }

  RecordingSound sound;
  Parameters now;
  // These two refer into now, so writing to them changes what the sender reads at its next
  // request. For that reason now is declared first.
  ElementTiming& timing = now.value;
  float& toneFrequency = now.pitch;
  MorseSender sender{sound, test_support::lettersAndDigits(), /*keyLine=*/true};
};

TEST_F(SenderTest, LetterEAtTwentyWpm) {
  setSpeed(20);
  sender.sendCharacter(kRowE, now);
  const std::vector<Request> expected = {
      {600, timing.dot.count(), true},
      {kSilenceHertz, timing.dot.count(), false},
      {kSilenceHertz, timing.characterGap.count(), false},
  };
  EXPECT_EQ(sound.requests, expected);
  EXPECT_FLOAT_EQ(sound.requests[0].ticks, 1.092f);
  EXPECT_FLOAT_EQ(sound.requests[2].ticks, 2.184f);
  // 1.092 + 1.092 + 2.184 = 4.368. The silence after the dot and the character gap add up to three
  // dots, the usual space between letters.
  EXPECT_FLOAT_EQ(total(), 4.368f);
}

TEST_F(SenderTest, DigitZeroIsFiveKeyedDashesEachFollowedByOneDot) {
  setSpeed(20);
  sender.sendCharacter(kRowZero, now);
  std::vector<Request> expected;
  for (int i = 0; i < 5; ++i) {
    expected.push_back({600, timing.dash.count(), true});
    expected.push_back({kSilenceHertz, timing.dot.count(), false});
  }
  // The last dash also gets its one-dot silence; the character gap is a request of its own after
  // it.
  expected.push_back({kSilenceHertz, timing.characterGap.count(), false});
  EXPECT_EQ(sound.requests, expected);
  EXPECT_FLOAT_EQ(sound.requests[0].ticks, 3.276f);
}

TEST_F(SenderTest, SilenceAfterADashIsOneDotNotOneUnitBelowThirteenWpm) {
  setSpeed(5);
  // If the two were equal, the test could not tell which one follows the dash. At 5 wpm the dot is
  // 1.68 ticks and the unit 19.152: the dash is 3 x 1.68 = 5.04, while the gaps are stretched by
  // using units.
  ASSERT_NE(timing.dot.count(), timing.unit.count());
  sender.sendCharacter(kRowT, now);
  ASSERT_EQ(sound.requests.size(), 3u);
  EXPECT_EQ(sound.requests[0], (Request{600, 5.04f, true}));
  EXPECT_FLOAT_EQ(sound.requests[1].ticks, 1.68f);
  EXPECT_FLOAT_EQ(sound.requests[2].ticks, 2 * 19.152f);
}

TEST_F(SenderTest, WordGapIsSixUnitsOfSilenceAndNeverKeyed) {
  setSpeed(5);
  sender.sendCharacter(kRowE, now);
  // Drops the letter's requests so that only the gaps are compared. Two gaps in a row stay two
  // requests and are not merged.
  sound.requests.clear();
  sender.sendWordGap(now);
  sender.sendWordGap(now);
  const Request gap{kSilenceHertz, timing.wordGap.count(), false};
  EXPECT_EQ(sound.requests, (std::vector<Request>{gap, gap}));
  EXPECT_FLOAT_EQ(sound.requests[0].ticks, 114.912f);
}

TEST_F(SenderTest, PitchChangeAppliesFromTheNextRequest) {
  setSpeed(20);
  // A raised pitch (600 x 1.104 = 662.4 Hz) made while the first dash sounds.
  sound.afterRequestNumber = 1;
  sound.afterRequest = [this] { toneFrequency *= 1.104f; };
  sender.sendCharacter(kRowZero, now);
  // Five dashes, five silences and one character gap.
  ASSERT_EQ(sound.requests.size(), 11u);
  EXPECT_EQ(sound.requests[0].hertz, 600);
  // The remaining dashes are requests 2, 4, 6 and 8; odd numbers are silences and 10 is the
  // character gap.
  for (int i = 2; i < 10; i += 2)
    EXPECT_EQ(sound.requests[i].hertz, 662) << "request " << i;
}

TEST_F(SenderTest, SpeedChangeAppliesFromTheNextRequest) {
  setSpeed(20);
  sound.afterRequestNumber = 1;  // the first dash has been requested
  sound.afterRequest = [this] { setSpeed(40); };
  sender.sendCharacter(kRowZero, now);
  ASSERT_EQ(sound.requests.size(), 11u);
  // The dash already requested keeps its length for 20 wpm. All that follows is halved at 40 wpm:
  // the dot from 1.092 to 0.546, the dash from 3.276 to 1.638 and the gap from 2.184 to 1.092.
  EXPECT_FLOAT_EQ(sound.requests[0].ticks, 3.276f);
  EXPECT_FLOAT_EQ(sound.requests[1].ticks, 0.546f);
  EXPECT_FLOAT_EQ(sound.requests[2].ticks, 1.638f);
  EXPECT_FLOAT_EQ(sound.requests[10].ticks, 1.092f);
}

TEST_F(SenderTest, WithoutTheKeyLineNoRequestIsKeyed) {
  toneFrequency = 750;
  MorseSender compact(sound, test_support::lettersAndDigits(), /*keyLine=*/false);
  setSpeed(20);
  compact.sendCharacter(kRowZero, now);
  compact.sendElement(timing.dot, now);
  compact.sendWordGap(now);
  // 11 for the digit, 2 for the single element with its silence and 1 for the word gap. Index 11
  // is thus the element's tone.
  ASSERT_EQ(sound.requests.size(), 14u);
  for (const Request& r : sound.requests) EXPECT_FALSE(r.keyed);
  EXPECT_EQ(sound.requests[0].hertz, 750);
  EXPECT_EQ(sound.requests[11].hertz, 750);
}

TEST_F(SenderTest, TimingNeverComputedMakesNoStopRequest) {
  // All durations zero: a zero-length request would stop the sound instead.
  sender.sendCharacter(kRowE, now);
  sender.sendWordGap(now);
  EXPECT_TRUE(sound.requests.empty());
}

TEST(RoundHertzTest, NearestWithHalfwayToEven) {
  struct Case {
    float hertz;
    int expected;
  };
  // A half goes to the even neighbour: 662.5 gives 662 but 663.5 gives 664. Values beyond the
  // range of int end at INT_MAX or INT_MIN, where a plain conversion would be undefined.
  const Case cases[] = {
      {600.0f, 600},     {662.4f, 662},     {662.5f, 662}, {663.5f, 664},
      {662.51f, 663},    {543.48f, 543},    {36.5f, 36},   {37.5f, 38},
      {32767.4f, 32767}, {0.5f, 0},         {1.5f, 2},     {-2.5f, -2},
      {1e10f, INT_MAX},  {-1e10f, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hertz));
    EXPECT_EQ(roundHertz(c.hertz), c.expected);
  }
  // NaN has no nearest integer, and converting it directly to int is undefined; the result is
  // fixed at 0.
  EXPECT_EQ(roundHertz(std::numeric_limits<float>::quiet_NaN()), 0);
}

}  // namespace
}  // namespace cwsuite
