/*
 * Runs the sending drill on a manual clock, with key contacts scripted ahead of time, and checks
 * what it writes, records and does to the key line. The fixture lays presses and releases on the
 * same clock the drill runs by, so a test scripts its keying and options first and calls run()
 * last. The plain tests after it take the parts alone: measuring one item, merging and storing the
 * sums, and choosing the items to send.
 */
#include "practice/send_practice.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "cwdrill/cwdrill_edition.h"
#include "practice/send_drill.h"
#include "practice/statistics_file.h"
#include "tests/practice/practice_run.h"
#include "tests/support/scripted_contact_input.h"

namespace cwsuite::practice {
namespace {

using std::chrono::milliseconds;

// A key line that notes its changes.
class CountingLine final : public cwsuite::KeyingLine {
 public:
  std::uint16_t readLineControl() override { return 0; }
  // Looks at the break bit alone and counts a change only when it differs from the last state, so
  // writing the same level twice adds nothing to the count.
  void writeLineControl(std::uint16_t value) override {
    const bool on = (value & cwsuite::kBreakBit) != 0;
    if (on != on_) ++changes;
    on_ = on;
  }
  bool on() const { return on_; }
  int changes = 0;

 private:
  bool on_ = false;
};

// The paddle and the start time are both initialised from the clock inside run_, so run_ has to
// stay declared before them.
class SendPracticeTest : public ::testing::Test {
 protected:
  // Keys `text` on a straight key from `at`, each element `dot` long times
  // its units, dahs `dahUnits` long; returns when the last mark ends.
  cwsuite::TimePoint keyText(cwsuite::TimePoint at, std::string_view text, double dahUnits = 3,
                          double characterGap = 3) {
    const cwsuite::MorseAlphabet& alphabet = cwsuite::cwdrill::cwdrillEdition().alphabet();
    // A unit is 60 ms, which is 20 words per minute (1200 / 60).
    const auto units = [](double u) { return cwsuite::Nanos(static_cast<long>(u * 60'000'000)); };
    bool first = true;
    for (const char c : text) {
      // One unit of silence already follows the last element, so a character gap of 3 adds only 2
      // more here.
      if (!first) at += units(characterGap - 1);
      first = false;
      const std::string& code = alphabet.code(alphabet.lookupCharacter(static_cast<unsigned char>(c)).row);
      for (const char symbol : code) {
        paddle.pressAt(at, cwsuite::Contact::kStraight);
        at += units(symbol == '.' ? 1 : dahUnits);
        paddle.releaseAt(at, cwsuite::Contact::kStraight);
        at += units(1);
      }
    }
    // Takes back the unit of silence added after the last mark.
    return at - units(1);
  }

  // Reads the options and the send settings as they stand at the call, and leaves the outcome in
  // record.
  int run() {
    cwsuite::practice::PracticeDevices devices{{run_.clock, run_.keys, run_.sound, run_.files,
                                       run_.timeOfDay, nullptr, false, false},
                                      run_.screen,
                                      run_.keyboard};
    return runSendPractice(cwsuite::cwdrill::cwdrillEdition(), devices, run_.options, send, paddle, &line, {},
                           record);
  }

  practice_test::PracticeRun run_{cwsuite::cwdrill::cwdrillEdition()};
  test_support::ScriptedContactInput paddle{run_.clock};
  CountingLine line;
  SendOptions send;
  PracticeRecord record;
  cwsuite::TimePoint start = run_.clock.now();
};

TEST_F(SendPracticeTest, KeyedItemsAreReadJudgedAndRecorded) {
  send.mode = cwsuite::KeyerMode::kStraight;
  run_.files.add("WORDS.TXT", "cq test\n");
  run_.options.source = "WORDS.TXT";
  run_.options.groups = 2;
  run_.options.wordsPerMinute = "20";
  const cwsuite::TimePoint cqEnd = keyText(start + milliseconds(500), "CQ");
  // Two seconds of silence, some 33 units, part the items. Dahs of 2.4 units last 144 ms instead
  // of 180, which brings the "dahs short" verdict while the text still decodes right.
  keyText(cqEnd + milliseconds(2000), "TEST", 2.4);
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(run_.wrote("Send: CQ"));
  EXPECT_TRUE(run_.wrote("Send: TEST"));
  EXPECT_TRUE(run_.wrote("  Read: CQ  right  20.0 wpm")) << run_.watch.transcript;
  EXPECT_TRUE(run_.wrote("well keyed")) << run_.watch.transcript;
  EXPECT_TRUE(run_.wrote("dahs short")) << run_.watch.transcript;
  const SendingRecord& s = record.run.sending;
  EXPECT_EQ(s.items, 2);
  EXPECT_EQ(s.right, 2);
  // CQ: 3 dits, 5 dahs; TEST: 4 dits, 2 dahs; no word gap inside either.
  EXPECT_EQ(s.counts[0], 7);
  EXPECT_EQ(s.counts[1], 7);
  EXPECT_EQ(s.counts[4], 0);
  EXPECT_FALSE(line.on());
  // 7 dits and 7 dahs make 14 marks, and each switches the line on once and off once.
  EXPECT_EQ(line.changes, 2 * 14);
  // What the summary and the statistics file show of it.
  EXPECT_TRUE(run_.wrote("sent  2 items, 2 decoded right (100%)")) << run_.watch.transcript;
  // Formatting and parsing back must lose nothing of the sending sums.
  const Statistics back = parseStatistics(formatStatistics(record.run));
  EXPECT_EQ(back.sending, s);
}

TEST_F(SendPracticeTest, EscapeEndsTheDrillAndNothingKeyedIsPassedOver) {
  run_.options.groups = 5;
  run_.options.kochLesson = 1;
  send.groupLength = 1;
  // Nothing keyed for the first item: passed over after the wait.
  run_.keys.textAt(start + kSendItemWait + milliseconds(500), "\x1b");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(run_.wrote("  (nothing keyed)"));
  // An item passed over with nothing keyed does not count as sent.
  EXPECT_EQ(record.run.sending.items, 0);
  // The first item was K or M (lesson 1), the second shown before Escape.
  EXPECT_TRUE(run_.wrote("Send: K") || run_.wrote("Send: M"));
}

TEST_F(SendPracticeTest, AHandKeyThatGoesEndsTheDrillWithItsNotice) {
  run_.options.groups = 3;
  paddle.pressAt(start + milliseconds(100), cwsuite::Contact::kDah);
  // The key goes while its contact is still closed, so no release ever arrives; the line must be
  // off at the end all the same.
  paddle.goneAt(start + milliseconds(150), "unplugged");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(run_.wrote("unplugged")) << run_.watch.transcript;
  EXPECT_FALSE(line.on());
  EXPECT_EQ(record.run.sending.items, 0);
}

TEST(SendMeasure, LengthsInUnitsOfTheSpeedKeyedAndTheVerdict) {
  using Kind = cwsuite::KeyedElement::Kind;
  const auto e = [](Kind k, int ms) { return cwsuite::KeyedElement{k, milliseconds(ms), milliseconds(50)}; };
  // "A" at 50 ms a unit with a short dah: dit 50, gap 50, dah 100.
  SendMeasure m = measureSending("A", " A ", {e(Kind::kDit, 50), e(Kind::kElementGap, 50), e(Kind::kDah, 100)});
  EXPECT_TRUE(m.right);
  // 200 ms over 5 units: a unit of 40 ms, 30 wpm.
  EXPECT_NEAR(m.wordsPerMinute, 30.0, 1e-9);
  EXPECT_NEAR(m.units[0], 1.25, 1e-9);
  EXPECT_NEAR(m.units[1], 2.5, 1e-9);
  EXPECT_EQ(verdictOf(m), "dits long: 1.2 units; dahs short: 2.5 units; element gaps long: 1.2 units");
  // Being right and being well keyed are judged apart: 400 ms over 1 + 1 + 3 + 3 units gives an
  // even 50 ms, so the lengths are perfect though the text read is wrong.
  m = measureSending("AN", "AM", {e(Kind::kDit, 50), e(Kind::kElementGap, 50), e(Kind::kDah, 150),
                                  e(Kind::kCharacterGap, 150)});
  EXPECT_FALSE(m.right);
  EXPECT_EQ(verdictOf(m), "well keyed");
  // With no elements there is no unit to divide by, and the speed is given as 0.
  EXPECT_EQ(measureSending("E", "", {}).wordsPerMinute, 0);
}

TEST(SendingRecord, MergesBySummingAndStopsAtTheLargest) {
  Statistics a, b;
  // Lengths are summed in thousandths of a unit: 6000 over 2 dahs is 3 units each, 35000 over 5
  // word gaps is 7.
  a.sending = {.items = 3, .right = 2, .wpmTenths = 600, .counts = {1, 2, 3, 4, 5},
               .milliUnits = {1000, 6000, 3000, 12000, 35000}};
  b.sending = {.items = 1, .right = 1, .wpmTenths = 180, .counts = {1, 0, 0, 0, 0},
               .milliUnits = {900, 0, 0, 0, 0}};
  a.merge(b);
  EXPECT_EQ(a.sending, (SendingRecord{.items = 4, .right = 3, .wpmTenths = 780,
                                      .counts = {2, 2, 3, 4, 5},
                                      .milliUnits = {1900, 6000, 3000, 12000, 35000}}));
  Statistics huge;
  huge.sending = {.items = LONG_MAX, .right = LONG_MAX, .wpmTenths = LONG_MAX,
                  .counts = {LONG_MAX, 0, 0, 0, 0}, .milliUnits = {LONG_MAX, 0, 0, 0, 0}};
  // Adding 4 items to LONG_MAX would overflow, so the sum stays at the largest value, while the
  // dah count beside it still adds up, 0 + 2.
  huge.merge(a);
  EXPECT_EQ(huge.sending.items, LONG_MAX);
  EXPECT_EQ(huge.sending.right, LONG_MAX);
  EXPECT_EQ(huge.sending.milliUnits[0], LONG_MAX);
  EXPECT_EQ(huge.sending.counts[1], 2);
  // The table of it, and a file that says more right than items refused.
  EXPECT_NE(formatTable(a).find("sent  4 items, 3 decoded right (75%), 19.5 wpm keyed"),
            std::string::npos)
      << formatTable(a);
  EXPECT_THROW(parseStatistics("cwsuite statistics 1\nsend 1 2 0 0:0,0:0,0:0,0:0,0:0\n"),
               cwsuite::RunTimeError);
  // Two pairs of sums where five are needed are refused too.
  EXPECT_THROW(parseStatistics("cwsuite statistics 1\nsend 1 1 0 0:0,0:0\n"), cwsuite::RunTimeError);
}

TEST(SendItems, GroupsOfTheCharactersAndWordsOfAText) {
  SendItems groups({"K", "M"}, 3, 1);
  // The draw is random, so twenty groups are checked for length and membership, not for their
  // exact letters.
  for (int i = 0; i < 20; ++i) {
    const std::string item = groups.next();
    ASSERT_EQ(item.size(), 3U);
    EXPECT_EQ(item.find_first_not_of("KM"), std::string::npos) << item;
  }
  // Words split at blanks and line ends and come out in upper case; "~~" has no character to send
  // and is dropped, and after the last word the first comes round again.
  SendItems words = SendItems::wordsOf("cq de\r\ndl1abc  ~~ k", cwsuite::cwdrill::cwdrillEdition().alphabet());
  EXPECT_EQ(words.next(), "CQ");
  EXPECT_EQ(words.next(), "DE");
  EXPECT_EQ(words.next(), "DL1ABC");
  EXPECT_EQ(words.next(), "K");
  EXPECT_EQ(words.next(), "CQ");
  EXPECT_EQ(SendItems::wordsOf("~~", cwsuite::cwdrill::cwdrillEdition().alphabet()).next(), "");
}

}  // namespace
}  // namespace cwsuite::practice
