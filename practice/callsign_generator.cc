/*
 * Draws random calls from a weighted table of countries, and finds the country of a given call
 * from the same table. The constructor filters the table once by the characters allowed, leaving
 * countries, usable prefixes and weights in lists that share one index. next() then draws a
 * country, builds its home call and decides on a portable form. All draws come from one engine, so
 * adding or reordering a draw changes the calls that follow for a given seed. The lookup by call
 * uses the full table and ignores the filter.
 */
#include "practice/callsign_generator.h"

#include <algorithm>

#include "core/system/errors.h"

namespace cwsuite::practice {

namespace {

// "DA-DR" is every prefix from DA to DR; "K" or "9A" is itself.
std::vector<std::string> expand(std::initializer_list<std::string_view> blocks) {
  std::vector<std::string> out;
  for (std::string_view b : blocks) {
    // A range varies only in its second character: "7K-7N" gives 7K, 7L, 7M and 7N. The first
    // character is taken from the left end.
    if (b.size() == 5 && b[2] == '-') {
      for (char c = b[1]; c <= b[4]; ++c) out.push_back({b[0], c});
    } else {
      out.emplace_back(b);
    }
  }
  return out;
}

// The prefixes in use within each country's ITU blocks, weighted by a rough
// share of the stations heard on the HF bands in CW (contest logs and skimmer
// spots lean this way: the United States first, then Europe and Japan).
std::vector<CallCountry> buildCountries() {
  // The weights are relative and need not add up to 100. The order matters to callers of
  // countryOf(), which returns an index into this table.
  return {
      {"United States", 22, expand({"K", "W", "N", "KA-KZ", "WA-WZ", "NA-NZ", "AA-AK"}), {3, 4, 5}},
      {"Germany", 9, expand({"DA-DD", "DF-DH", "DJ-DM", "DO"}), {14}},
      {"Russia", 6.8, expand({"R", "RA", "RK", "RN", "RU-RZ", "UA", "UB", "UI"}), {16}},
      {"Japan", 7, expand({"JA", "JE-JS", "7K-7N"}), {25}},
      {"Italy", 5, expand({"I", "IK", "IZ", "IW", "IU", "IV"}), {15}},
      {"Spain", 4, expand({"EA-EH"}), {14}},
      {"England", 4, expand({"G", "M", "2E"}), {14}},
      {"Poland", 3.5, expand({"SP", "SQ", "SN", "SO", "3Z"}), {15}},
      {"France", 3, expand({"F"}), {14}},
      {"Ukraine", 3, expand({"UR-UZ", "EM-EO"}), {16}},
      {"Czech Republic", 2.5, expand({"OK", "OL"}), {15}},
      {"Canada", 2.5, expand({"VA", "VE", "VO", "VY"}), {2, 3, 4, 5}},
      {"Netherlands", 2, expand({"PA-PI"}), {14}},
      {"Brazil", 1.5, expand({"PP-PY"}), {11}},
      {"Belgium", 1.5, expand({"ON-OT"}), {14}},
      {"Sweden", 1.2, expand({"SA", "SM", "7S", "8S"}), {14}},
      {"Finland", 1.2, expand({"OF-OJ"}), {15}},
      {"Austria", 1, expand({"OE"}), {15}},
      {"Switzerland", 1, expand({"HB", "HE"}), {14}},
      {"Hungary", 1, expand({"HA", "HG"}), {15}},
      {"China", 1, expand({"BA", "BD", "BG", "BH", "BI"}), {23, 24}},
      {"Slovakia", 0.8, expand({"OM"}), {15}},
      {"Slovenia", 0.8, expand({"S5"}), {15}},
      {"Croatia", 0.8, expand({"9A"}), {15}},
      {"Romania", 0.8, expand({"YO-YR"}), {20}},
      {"Bulgaria", 0.8, expand({"LZ"}), {20}},
      {"Denmark", 0.8, expand({"OU", "OV", "OZ", "5P", "5Q"}), {14}},
      {"Australia", 0.8, expand({"VK"}), {29, 30}},
      {"Serbia", 0.6, expand({"YT", "YU"}), {15}},
      {"Norway", 0.6, expand({"LA-LE"}), {14}},
      {"Lithuania", 0.6, expand({"LY"}), {15}},
      {"Belarus", 0.6, expand({"EU-EW"}), {16}},
      {"Argentina", 0.6, expand({"LU", "LW", "LO", "AY", "AZ"}), {13}},
      {"South Korea", 0.6, expand({"HL", "DS", "6K", "6L"}), {25}},
      {"Portugal", 0.6, expand({"CT", "CS", "CR"}), {14}},
      {"Greece", 0.5, expand({"SV-SZ"}), {20}},
      {"Scotland", 0.5, expand({"GM", "MM", "2M"}), {14}},
      {"Ireland", 0.4, expand({"EI", "EJ"}), {14}},
      {"Kazakhstan", 0.4, expand({"UN-UQ"}), {17}},
      {"Indonesia", 0.4, expand({"YB-YH"}), {28}},
      {"Estonia", 0.3, expand({"ES"}), {15}},
      {"Latvia", 0.3, expand({"YL"}), {15}},
      {"Israel", 0.3, expand({"4X", "4Z"}), {20}},
      {"New Zealand", 0.3, expand({"ZL", "ZM"}), {32}},
      {"South Africa", 0.3, expand({"ZR-ZU"}), {38}},
      {"Mexico", 0.3, expand({"XE", "XA-XD", "4A", "6D"}), {6}},
      {"Turkey", 0.3, expand({"TA-TC"}), {20}},
      {"Wales", 0.3, expand({"GW", "MW", "2W"}), {14}},
      {"Chile", 0.2, expand({"CE", "CA-CD", "XQ"}), {12}},
      {"Philippines", 0.2, expand({"DU-DZ", "4F", "4I"}), {27}},
      {"India", 0.2, expand({"VU"}), {22}},
      {"Thailand", 0.1, expand({"HS", "E2"}), {26}},
      {"Cuba", 0.1, expand({"CM", "CO"}), {8}},
  };
}

// True for an empty text as well.
bool madeOf(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kDigits = "0123456789";

}  // namespace

const std::vector<CallCountry>& CallsignGenerator::countries() {
  // Built once, at the first call, and never changed, so the pointers that generators keep into it
  // stay valid.
  static const std::vector<CallCountry> table = buildCountries();
  return table;
}

std::optional<std::size_t> CallsignGenerator::countryOf(std::string_view call) {
  if (const std::size_t slash = call.find('/');
      slash != std::string_view::npos) {
    // The home call is the part with a digit after its prefix: the longer
    // one of "DL/W1AW", the first of "W1AW/P".
    const std::string_view first = call.substr(0, slash);
    const std::string_view second = call.substr(slash + 1);
    // "DL/W1AW" compares 2 with 4 characters and keeps W1AW; "W1AW/P" compares 4 with 1 and keeps
    // W1AW. With equal lengths the first part is taken.
    call = first.size() >= second.size() ? first : second;
  }
  std::optional<std::size_t> found;
  std::size_t longest = 0;
  const auto& table = countries();
  for (std::size_t i = 0; i < table.size(); ++i) {
    for (const std::string& p : table[i].prefixes) {
      // The size test requires something after the digit and also keeps call[p.size()] in range.
      // For "GM4ABC" the prefix "G" fails, as M follows it, and "GM" fits.
      if (p.size() > longest && call.size() > p.size() + 1 &&
          call.substr(0, p.size()) == p && isDigit(call[p.size()])) {
        found = i;
        longest = p.size();
      }
    }
  }
  return found;
}

CallsignGenerator::CallsignGenerator(std::uint32_t seed,
                                     std::string_view characters)
    : engine_(seed) {
  // No characters given means no limit: every letter, every digit and the slash.
  const std::string allowed =
      characters.empty() ? std::string(kLetters) + std::string(kDigits) + "/"
                         : std::string(characters);
  // Walking the alphabet rather than the argument puts each letter in once and in a fixed order,
  // however the caller ordered or repeated them.
  for (char c : kLetters)
    if (allowed.find(c) != std::string::npos) letters_ += c;
  for (char c : kDigits)
    if (allowed.find(c) != std::string::npos) digits_ += c;
  slash_ = allowed.find('/') != std::string::npos;
  portable_ = slash_ && allowed.find('P') != std::string::npos;
  mobile_ = slash_ && allowed.find('M') != std::string::npos;
  std::vector<double> weights;
  // Every call needs a digit and at least one letter. An empty set would also make size() - 1 wrap
  // around in homeCall().
  if (!letters_.empty() && !digits_.empty()) {
    for (const CallCountry& c : countries()) {
      std::vector<std::string> usable;
      // A prefix can hold a digit itself: "9A" is usable only if 9 is allowed.
      for (const std::string& p : c.prefixes)
        if (madeOf(p, allowed)) usable.push_back(p);
      // Skipped in all three lists at once; countries_, prefixes_ and the weights must stay in
      // step, because pick_ yields one index for them all.
      if (usable.empty()) continue;
      countries_.push_back(&c);
      prefixes_.push_back(std::move(usable));
      weights.push_back(c.weight);
    }
  }
  if (countries_.empty()) {
    throw cwsuite::UsageError(
        "no callsign can be made of only the characters " + allowed +
        ": a call needs a digit and a country's prefix");
  }
  // The distribution scales the weights to those left: if only the United States (22) and Germany
  // (9) remain, the first gets 22/31, about 71 %.
  pick_ = std::discrete_distribution<std::size_t>(weights.begin(),
                                                  weights.end());
}

// The index is one into prefixes_ and countries_, the filtered lists, not into countries().
std::string CallsignGenerator::homeCall(std::size_t country) {
  const std::vector<std::string>& prefixes = prefixes_[country];
  const std::string& prefix = prefixes[std::uniform_int_distribution<std::size_t>(
      0, prefixes.size() - 1)(engine_)];
  // A one-letter prefix mostly goes with a suffix of two or three letters
  // (K1AB, G4ABC); the longer prefixes with one to three (DL1A is rare).
  static constexpr double kShortPrefix[] = {0.02, 0.40, 0.58};
  // The entries are the shares of one, two and three letters.
  static constexpr double kLongPrefix[] = {0.08, 0.37, 0.55};
  const double* shares = prefix.size() == 1 ? kShortPrefix : kLongPrefix;
  std::discrete_distribution<int> length(shares, shares + 3);
  std::uniform_int_distribution<std::size_t> letter(0, letters_.size() - 1);
  std::uniform_int_distribution<std::size_t> digit(0, digits_.size() - 1);
  std::string call = prefix;
  call += digits_[digit(engine_)];
  // The distribution yields 0 to 2, hence the 1 added.
  const int letters = length(engine_) + 1;
  for (int i = 0; i < letters; ++i) call += letters_[letter(engine_)];
  return call;
}

std::string CallsignGenerator::next() {
  // Kept for lastCountry(). The host country drawn further down must not replace it.
  last_ = pick_(engine_);
  std::string call = homeCall(last_);
  // One draw decides the form: below 0.03 is /P, up to 0.04 /M, up to 0.06 a foreign prefix, and
  // the rest stay plain.
  const double form = std::uniform_real_distribution<double>(0, 1)(engine_);
  if (portable_ && form < kPortableShare) return call + "/P";
  if (mobile_ && form < kPortableShare + kMobileShare) return call + "/M";
  // The lower bound is tested again because a low draw also gets here when P or M is not allowed.
  // Such a draw gives a plain call, so the foreign share does not grow.
  if (form >= kPortableShare + kMobileShare &&
      form < kPortableShare + kMobileShare + kForeignPrefixShare && slash_) {
    // Operating abroad: the host country's prefix before the home call.
    const std::size_t host = pick_(engine_);
    // If the host drawn is the home country, the call stays plain, so foreign prefixes come out
    // slightly rarer than their share.
    if (host != last_) {
      const std::vector<std::string>& p = prefixes_[host];
      return p[std::uniform_int_distribution<std::size_t>(0, p.size() - 1)(
                 engine_)] +
             "/" + call;
    }
  }
  return call;
}

}  // namespace cwsuite::practice
