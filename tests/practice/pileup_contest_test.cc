// The callers' side of a pileup: who answers what the user sends, with
// what, and when; repeats and give-ups when left waiting; and the log
// checked against what the stations really sent.
#include "practice/pileup/pileup_contest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "practice/pileup/cabrillo_log.h"
#include "tests/support/letters_and_digits.h"

namespace {

using cwsuite::Ticks;
using cwsuite::practice::UserMessage;

Ticks seconds(double s) {
  return std::chrono::duration_cast<Ticks>(std::chrono::duration<double>(s));
}

class PileupContestTest : public ::testing::Test {
 protected:
  explicit PileupContestTest(int callers = 5)
      : options(makeOptions(callers)),
        field(test_support::lettersAndDigits(), options, 600, 0.5, 42),
        contest(field, false) {}

  static cwsuite::practice::PileupOptions makeOptions(int callers) {
    cwsuite::practice::PileupOptions o;
    o.callers = callers;
    return o;
  }

  // Runs the contest's side from `from` for `span` seconds, as the session's
  // passes do; returns what was sent in that time.
  std::vector<cwsuite::practice::SentText> listen(Ticks from, double span) {
    const std::size_t before = field.transcript().size();
    for (Ticks t = from; t < from + seconds(span); t += seconds(0.02)) {
      now = t;
      contest.tick(t);
    }
    return {field.transcript().begin() + static_cast<long>(before),
            field.transcript().end()};
  }

  Ticks lastEnd() const {
    Ticks end{0};
    for (const auto& s : field.transcript()) end = std::max(end, s.end);
    return end;
  }

  // A CQ that ends at `at`, and the first callers heard.
  std::vector<cwsuite::practice::SentText> cq(Ticks at) {
    contest.userSending();
    contest.userSent(UserMessage::kCq, "", at);
    return listen(at, 2.4);
  }

  cwsuite::practice::PileupOptions options;
  cwsuite::practice::PileupField field;
  cwsuite::practice::PileupContest contest;
  Ticks now{0};
};

TEST_F(PileupContestTest, CallersAnswerACqAfterItEndsWithTheirCalls) {
  const Ticks end = seconds(3);
  const auto heard = cq(end);
  ASSERT_FALSE(heard.empty());
  for (const auto& s : heard) {
    SCOPED_TRACE(s.call);
    EXPECT_GE(s.start, end + seconds(0.15));
    EXPECT_LE(s.start, end + seconds(1.1));
    EXPECT_TRUE(s.text == s.call || s.text == s.call + " " + s.call) << s.text;
  }
  // Nothing before the CQ's end, whatever the passes before it.
  EXPECT_TRUE(listen(seconds(0), 2.5).empty() || now < end);
}

TEST_F(PileupContestTest, WhatTheUserSendsDecidesWhoAnswersAndWithWhat) {
  struct Row {
    const char* name;
    UserMessage kind;
    // The call sent, made from the first caller's: "exact", "one off",
    // "partial" (its first two characters and '?'), "unknown".
    const char* call;
    bool onlyThatStation;
    const char* says;  // "exchange", "correction", "call"
  };
  const Row rows[] = {
      {"his call with the exchange", UserMessage::kExchange, "exact", true, "exchange"},
      {"one character off", UserMessage::kExchange, "one off", true, "correction"},
      {"a partial call", UserMessage::kHisCall, "partial", true, "call"},
      {"a call nobody has", UserMessage::kExchange, "unknown", false, "call"},
  };
  Ticks at = seconds(1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto heard = cq(at);
    ASSERT_FALSE(heard.empty());
    const std::string first = heard.front().call;
    std::string call = first;
    if (std::string(row.call) == "one off") call.back() = call.back() == 'Q' ? 'X' : 'Q';
    if (std::string(row.call) == "partial") call = first.substr(0, 2) + "?" + first.back();
    if (std::string(row.call) == "unknown") call = "ZZ9ZZZ";
    // Once they have all finished calling.
    const Ticks sent = std::max(now, lastEnd()) + seconds(0.5);
    contest.userSending();
    contest.userSent(row.kind, call, sent);
    const auto answer = listen(sent, 2);
    ASSERT_FALSE(answer.empty());
    const cwsuite::practice::PileupStation* station = nullptr;
    for (const auto& s : field.stations()) {
      if (s.call == first) station = &s;
    }
    ASSERT_NE(station, nullptr);
    for (const auto& s : answer) {
      if (row.onlyThatStation) {
        EXPECT_EQ(s.call, first);
      }
      const std::string says = row.says;
      if (says == "exchange") {
        EXPECT_EQ(s.text, station->exchange());
      } else if (says == "correction") {
        EXPECT_EQ(s.text, first + " " + station->exchange());
      } else {
        EXPECT_TRUE(s.text == s.call || s.text == s.call + " " + s.call) << s.text;
      }
    }
    // AGN? in a QSO: the exchange again.
    if (contest.inQso()) {
      const Ticks agn = now + seconds(1);
      contest.userSending();
      contest.userSent(UserMessage::kRepeat, "", agn);
      // After his exchange has ended: he never talks over himself.
      const auto again = listen(agn, 8);
      ASSERT_EQ(again.size(), 1u);
      EXPECT_EQ(again.front().text, station->exchange());
    }
    at = std::max(now, lastEnd()) + seconds(1);
    // Every row starts from a fresh CQ: the QSO, if any, is dropped.
  }
}

TEST_F(PileupContestTest, CallersLeftWaitingCallAgainAndInTheEndGiveUp) {
  const auto heard = cq(seconds(1));
  ASSERT_FALSE(heard.empty());
  // After the last call of the round and 2.5 s of waiting for the user.
  const auto later = listen(now, 12);
  EXPECT_FALSE(later.empty());
  // Patience is at most four repeats: a minute later nobody calls.
  listen(now, 60);
  EXPECT_TRUE(listen(now, 20).empty());
}

TEST_F(PileupContestTest, TheLogIsCheckedAgainstWhatWasSentForBustsAndDupes) {
  const auto heard = cq(seconds(1));
  ASSERT_FALSE(heard.empty());
  const std::string call = heard.front().call;
  std::string number;
  for (const auto& s : field.stations()) {
    if (s.call == call) number = s.number();
  }
  contest.userSent(UserMessage::kExchange, call, now + seconds(1));
  listen(now + seconds(1), 2);
  const auto& good = contest.log(call, number, now);
  EXPECT_FALSE(good.busted());
  EXPECT_FALSE(good.dupe);
  // The number miscopied: busted; the same call again: a dupe.
  const auto& miscopied = contest.log(call, number + "1", now);
  EXPECT_TRUE(miscopied.busted());
  EXPECT_TRUE(miscopied.dupe);
  // Nobody sent an exchange to this one.
  contest.userSent(UserMessage::kThanks, "", now + seconds(1));
  const auto& nobody = contest.log("ZZ9ZZZ", "5", now + seconds(1));
  EXPECT_TRUE(nobody.sentCall.empty());
  EXPECT_TRUE(nobody.busted());

  const cwsuite::practice::PileupSummary summary = contest.summary(seconds(0), seconds(360));
  EXPECT_EQ(summary.qsos, 3);
  EXPECT_EQ(summary.dupes, 1);
  EXPECT_EQ(summary.busted, 2);
  EXPECT_DOUBLE_EQ(summary.ratePerHour, 30);  // 3 in 6 minutes

  const std::string log = cwsuite::practice::formatCabrillo(
      "TE5T", contest.logged(),
      std::chrono::sys_seconds(std::chrono::seconds(1798761600)));  // 2027-01-01
  EXPECT_NE(log.find("START-OF-LOG: 3.0\n"), std::string::npos);
  EXPECT_NE(log.find("QSO:  7025 CW 2027-01-01 0000 TE5T          599 001  " +
                     std::string(call)), std::string::npos) << log;
  EXPECT_NE(log.find("599 003  ZZ9ZZZ        599 5\n"), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 12), "END-OF-LOG:\n");
}

TEST(PileupCallTest, PartialCallsAndDistances) {
  struct Row {
    const char* call;
    const char* heard;
    bool matches;
    int distance;
  };
  const Row rows[] = {
      {"DL?", "DL1ABC", true, 4},   {"?ABC", "DL1ABC", true, 3},
      {"D?C", "DL1ABC", true, 4},   {"DL1ABC", "DL1ABC", true, 0},
      {"DL1ABD", "DL1ABC", false, 1}, {"K?", "DL1ABC", false, 6},
      {"DL1AB", "DL1ABC", false, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    EXPECT_EQ(cwsuite::practice::matchesPartial(row.call, row.heard), row.matches);
    EXPECT_EQ(cwsuite::practice::callDistance(row.call, row.heard), row.distance);
  }
}

}  // namespace
