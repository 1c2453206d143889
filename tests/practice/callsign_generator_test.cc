// Callsigns drawn as real ones: their shape, the countries' shares, the
// portable forms and the limit to a Koch lesson's characters.
#include "practice/callsign_generator.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "core/system/errors.h"

namespace {

using cwsuite::practice::CallsignGenerator;

// Sets how tight the tolerances below can be: a share of 0.25 has a standard error of sqrt(0.25 x
// 0.75 / 20000), about 0.003. Fewer draws would need wider limits.
constexpr int kDraws = 20000;

// The home call of a call with its portable parts, and the host prefix.
struct Parts {
  std::string host;
  std::string home;
  std::string suffix;
};

// Returns empty parts when the whole string does not fit the shape. A match always has a home
// call, so an empty home means a malformed call. "DL/W1AW/P" splits into DL, W1AW and /P.
Parts partsOf(const std::string& call) {
  static const std::regex shape(
      "(?:([A-Z0-9]{1,2})/)?([A-Z0-9]{1,2}[0-9][A-Z]{1,3})(/P|/M)?");
  std::smatch m;
  if (!std::regex_match(call, m, shape)) return {};
  return {m[1], m[2], m[3]};
}

TEST(CallsignGeneratorTest, EveryCallIsACountrysPrefixADigitAndASuffix) {
  CallsignGenerator calls(1);
  for (int i = 0; i < kDraws; ++i) {
    const std::string call = calls.next();
    SCOPED_TRACE(call);
    const Parts parts = partsOf(call);
    ASSERT_FALSE(parts.home.empty()) << "not shaped as a call";
    const auto country = CallsignGenerator::countryOf(call);
    ASSERT_TRUE(country.has_value());
    EXPECT_EQ(CallsignGenerator::countries()[*country].name,
              calls.lastCountry().name);
    // countryOf is given a whole call, so "1A" completes the bare prefix with a digit and a suffix
    // before the lookup.
    if (!parts.host.empty()) {
      // The host prefix is another country's.
      const auto host = CallsignGenerator::countryOf(parts.host + "1A");
      ASSERT_TRUE(host.has_value());
      EXPECT_NE(*host, *country);
    }
  }
}

// Weights are relative, so they are divided by their sum before being compared with the observed
// shares.
TEST(CallsignGeneratorTest, CountriesAreDrawnByHowOftenTheyAreHeard) {
  const auto& table = CallsignGenerator::countries();
  double total = 0;
  for (const auto& c : table) total += c.weight;
  std::map<std::string_view, int> drawn;
  CallsignGenerator calls(2);
  for (int i = 0; i < kDraws; ++i) {
    calls.next();
    // lastCountry describes the latest call, so it has to be read after next and before the
    // following draw.
    ++drawn[calls.lastCountry().name];
  }
  for (const auto& c : table) {
    SCOPED_TRACE(c.name);
    // Four standard errors of the largest share (about 0.003) at most.
    EXPECT_NEAR(drawn[c.name] / double(kDraws), c.weight / total, 0.012);
  }
  EXPECT_GT(drawn["United States"], drawn["Germany"]);
  EXPECT_GT(drawn["Germany"], drawn["Cuba"] * 20);
}

// The host prefix and the suffix are counted independently, as one call can carry both. Each
// comparison adds 0 or 1 to its count.
TEST(CallsignGeneratorTest, PortableFormsComeAtASmallRate) {
  int portable = 0, mobile = 0, abroad = 0;
  CallsignGenerator calls(3);
  for (int i = 0; i < kDraws; ++i) {
    const Parts p = partsOf(calls.next());
    portable += p.suffix == "/P";
    mobile += p.suffix == "/M";
    abroad += !p.host.empty();
  }
  EXPECT_NEAR(portable / double(kDraws), cwsuite::practice::kPortableShare, 0.005);
  EXPECT_NEAR(mobile / double(kDraws), cwsuite::practice::kMobileShare, 0.003);
  // Less the draws whose host is the home country.
  EXPECT_NEAR(abroad / double(kDraws), cwsuite::practice::kForeignPrefixShare * 0.9,
              0.005);
}

// The set limits the portable forms too: "DLWAKP/1234" has the slash and P but no M, so /P may
// appear and /M may not. Each call must still have a complete home call.
TEST(CallsignGeneratorTest, KochCharactersAloneMakeTheCalls) {
  struct Case {
    const char* name;
    const char* characters;
  } cases[] = {
      {"lesson 20 and its one digit", "KMURESNAPTLWI.JZ=FOY,VG5"},
      {"no slash: no portable forms", "ABCDEFGHIJKLMNOPQRSTUVWXYZ12"},
      {"slash and P", "DLWAKP/1234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallsignGenerator calls(4, c.characters);
    const std::string allowed = c.characters;
    for (int i = 0; i < 2000; ++i) {
      const std::string call = calls.next();
      ASSERT_EQ(call.find_first_not_of(allowed), std::string::npos) << call;
      ASSERT_FALSE(partsOf(call).home.empty()) << call;
    }
  }
}

// The constructor itself throws, so an unusable set is reported before any call is asked for.
TEST(CallsignGeneratorTest, CharactersThatMakeNoCallAreRefused) {
  // No digit; then no country's whole prefix.
  EXPECT_THROW(CallsignGenerator(5, "KMURESNAPTLWI"), cwsuite::UsageError);
  EXPECT_THROW(CallsignGenerator(5, "XZ2"), cwsuite::UsageError);
}

TEST(CallsignGeneratorTest, TheSeedGivesTheSameCallsAndAnotherSeedOthers) {
  CallsignGenerator a(7), b(7), c(8);
  int same = 0;
  for (int i = 0; i < 50; ++i) {
    // Stored because another a.next() would advance the generator and put it out of step with b.
    const std::string x = a.next();
    EXPECT_EQ(x, b.next());
    same += x == c.next();
  }
  // Different seeds may still produce the same call now and then, so a few matches in 50 are
  // tolerated.
  EXPECT_LT(same, 5);
}

}  // namespace
