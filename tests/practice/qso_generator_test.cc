// Generated QSOs and contest exchanges: what a QSO must hold, in its order,
// how much they vary, and the exchanges' numbers.
#include "practice/qso_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>

#include "morse/morse_edition.h"
#include "practice/exchange_generator.h"

namespace {

// The optional /P or /M is a non-capturing group, so the group numbers in the patterns below stay
// put. The bare | makes parentheses necessary wherever kCall is used.
constexpr const char* kCall = "[A-Z0-9]{1,2}[0-9][A-Z]{1,3}(?:/[PM])?|[A-Z0-9]{1,2}/[A-Z0-9]{1,2}[0-9][A-Z]{1,3}";

TEST(QsoGeneratorTest, AQsoHoldsTheCallsReportNameQthAndEndsWith73) {
  cwsuite::practice::QsoGenerator qsos(11);
  // With A calling and B answering, this matches CQ CQ CQ DE A A K A DE B B K B DE A. Group 1 is
  // A, group 2 its repetition and group 3 is B, so \1 and \3 force the later mentions to be the
  // same calls.
  const std::regex opening("CQ CQ CQ DE (" + std::string(kCall) + ") \\1 K (\\1) DE (" +
                           kCall + ") \\3 K \\3 DE \\1 .*");
  const std::regex report("UR RST (5NN|[345][3-9]9)");
  const std::regex name("(NAME|OP) [A-Z]+");
  for (int i = 0; i < 200; ++i) {
    const std::string q = qsos.nextItem();
    SCOPED_TRACE(q);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(q, m, opening));
    const std::string a = m[1], b = m[3];
    EXPECT_TRUE(std::regex_search(q, report));
    EXPECT_TRUE(std::regex_search(q, name));
    for (const char* part : {"QTH ", "RIG ", "ANT ", "WX ", "<AR> ", "<KN> ", "<BT> "})
      EXPECT_NE(q.find(part), std::string::npos) << part;
    // The last overs: 73 and <SK> from each, the last from the answering
    // station.
    const std::size_t last73 = q.rfind(" 73 ");
    ASSERT_NE(last73, std::string::npos);
    EXPECT_LT(q.find(" 73 "), last73);
    EXPECT_EQ(q.substr(q.rfind("<SK> ")), "<SK> " + a + " DE " + b + " E E");
    // The last 73 must lie in the final tenth: in a text of 400 characters, beyond position 360.
    EXPECT_GT(last73, q.size() * 9 / 10);
  }
}

TEST(QsoGeneratorTest, QsosVaryInTheirWordsAndOrder) {
  cwsuite::practice::QsoGenerator qsos(12);
  std::set<std::string> texts, orders;
  for (int i = 0; i < 100; ++i) {
    const std::string q = qsos.nextItem();
    texts.insert(q);
    // The order of the answering station's rig, antenna and weather.
    const std::size_t from = q.find("TNX FER RPRT");
    std::string order;
    // A letter is added at its first sighting only, so a later mention by the other station
    // changes nothing. Without the thanks phrase, from is npos, the loop does not run and the
    // order stays empty.
    for (std::size_t at = from; at < q.size(); ++at) {
      if (q.compare(at, 4, "RIG ") == 0 && order.find('R') == std::string::npos) order += 'R';
      if (q.compare(at, 4, "ANT ") == 0 && order.find('A') == std::string::npos) order += 'A';
      if (q.compare(at, 3, "WX ") == 0 && order.find('W') == std::string::npos) order += 'W';
    }
    orders.insert(order);
  }
  EXPECT_EQ(texts.size(), 100u);
  // Three items can stand in 3 x 2 x 1 = 6 orders, and all must turn up; a text lacking an item
  // would add a seventh, shorter string.
  EXPECT_EQ(orders.size(), 6u);
}

TEST(QsoGeneratorTest, EveryCharacterIsSendableInTheCompactEditionToo) {
  const cwsuite::MorseAlphabet& alphabet = cwsuite::morse::morseEdition().alphabet();
  cwsuite::practice::QsoGenerator qsos(13);
  for (int i = 0; i < 100; ++i) {
    const std::string q = qsos.nextItem();
    for (char c : q) {
      // The brackets mark prosigns such as <AR> and are not looked up; the letters inside them
      // are.
      if (c == '<' || c == '>') continue;
      EXPECT_NE(alphabet.lookupCharacter(static_cast<unsigned char>(c)).kind,
                cwsuite::Lookup::Kind::kSkip) << c << " in " << q;
    }
  }
}

TEST(ExchangeGeneratorTest, SerialsAndZonesFollow5NNAndNumbersCanBeCut) {
  using Kind = cwsuite::practice::ExchangeGenerator::Kind;
  struct Case {
    const char* name;
    Kind kind;
    bool cut;
    const char* number;
  } cases[] = {
      {"serial", Kind::kSerial, false, "[0-9]{3,4}"},
      {"zone", Kind::kZone, false, "(0[1-9]|[1-3][0-9]|40)"},
      {"cut serial", Kind::kSerial, true, "[T2-8AN]{3,4}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cwsuite::practice::ExchangeGenerator exchanges(14, c.kind, c.cut);
    const std::regex shape("(" + std::string(kCall) + ") 5NN (" + c.number + ")");
    std::set<std::string> numbers;
    for (int i = 0; i < 500; ++i) {
      const std::string x = exchanges.nextItem();
      std::smatch m;
      ASSERT_TRUE(std::regex_match(x, m, shape)) << x;
      numbers.insert(m[2]);
      if (c.cut) {
        // The search starts after 5NN and its space, since the call sign before it may hold 0, 1
        // or 9.
        EXPECT_EQ(x.substr(x.find("5NN ") + 4).find_first_of("019"),
                  std::string::npos);
      }
    }
    // The zone pattern allows 40 values, so more than 20 is asked there; serials have a far wider
    // range and must give more than 200 different ones in 500 draws.
    EXPECT_GT(numbers.size(), c.kind == Kind::kZone ? 20u : 200u);
  }
  EXPECT_EQ(cwsuite::practice::cutNumbers("1090"), "ATNT");
}

TEST(ExchangeGeneratorTest, TheZoneIsTheCallersCountrys) {
  cwsuite::practice::ExchangeGenerator exchanges(15, cwsuite::practice::ExchangeGenerator::Kind::kZone, false);
  for (int i = 0; i < 300; ++i) {
    const std::string x = exchanges.nextItem();
    const std::string call = x.substr(0, x.find(' '));
    const auto country = cwsuite::practice::CallsignGenerator::countryOf(call);
    ASSERT_TRUE(country) << x;
    const auto& zones = cwsuite::practice::CallsignGenerator::countries()[*country].cqZones;
    // The zone is the last two characters; stoi reads them as decimal, so 05 gives 5.
    EXPECT_NE(std::find(zones.begin(), zones.end(), std::stoi(x.substr(x.size() - 2))),
              zones.end()) << x;
  }
}

}  // namespace
