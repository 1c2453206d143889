/*
 * Turns a teaching order into a lesson and adapts it to the student's results. Orders travel as
 * codes: kochOrderOf translates typed characters into codes, and the constructor translates codes
 * back into the alphabet's own names, keeping a leading run of them as the lesson. draw picks from
 * that run by weights taken from the history, and advanceIfKnown lengthens it by one. The history
 * is only read here, so the caller records trials between calls.
 */
#include "practice/koch_lesson.h"

#include <algorithm>

#include "core/system/errors.h"

namespace cwsuite::practice {

namespace {
// How much more a character missed every time weighs than one never missed.
constexpr double kMissWeight = 9;
constexpr double kNewWeightFactor = 2;
}  // namespace

// Built at the first call and kept for the whole run, so the reference stays valid wherever it is
// held.
const KochOrder& courseOrder() {
  static const KochOrder order = [] {
    KochOrder codes;
    for (const KochPlace& place : kKochOrder) codes.emplace_back(place.code);
    return codes;
  }();
  return order;
}

KochOrder kochOrderOf(const cwsuite::MorseAlphabet& alphabet, std::string_view text) {
  if (text == "course") return courseOrder();
  if (text == "alphabet") {
    // The course's set, letters first, then figures, then signs.
    KochOrder codes;
    // The unary plus turns each lambda into a plain function pointer; without it the three would
    // have different types and could not share one braced list.
    for (const auto isKind : {+[](char c) { return c >= 'A' && c <= 'Z'; },
                              +[](char c) { return c >= '0' && c <= '9'; },
                              +[](char c) { return !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9'); }}) {
      std::vector<KochPlace> kind;
      for (const KochPlace& place : kKochOrder)
        if (isKind(place.name[0])) kind.push_back(place);
      std::sort(kind.begin(), kind.end(),
                [](const KochPlace& a, const KochPlace& b) { return a.name < b.name; });
      for (const KochPlace& place : kind) codes.emplace_back(place.code);
    }
    return codes;
  }
  const auto refuse = [text](const std::string& why) {
    throw cwsuite::UsageError("option '--koch-order=" + std::string(text) + "': " + why);
  };
  // A lower-case first letter is taken as a mistyped name, so "kmu" is refused while "KMU" is an
  // order.
  if (text.size() < 2 || text.find_first_of("abcdefghijklmnopqrstuvwxyz") == 0)
    refuse("takes course, alphabet, or the characters in order (two or more)");
  KochOrder codes;
  for (const std::string& character : reviewCharacters(alphabet, text))
    codes.push_back(alphabet.code(alphabet.lookupCharacter(
                                      static_cast<unsigned char>(character[0])).row));
  // reviewCharacters drops repeats, so a shorter result betrays one: "KMK" gives two codes for
  // three characters, and so does "KMk", where the small letter finds the same row.
  if (codes.size() != text.size()) refuse("names a character twice");
  return codes;
}

KochLesson::KochLesson(const cwsuite::MorseAlphabet& alphabet, int lesson,
                       bool held, const KochOrder& order)
    : held_(held) {
  for (const std::string& code : order) {
    for (int row = 0; row < alphabet.size(); ++row) {
      if (alphabet.code(row) != code) continue;
      // The edition's own name of the row, which is what the student types
      // and what the draw hands back to the lookup.
      const std::string& character = alphabet.character(row);
      const cwsuite::Lookup found =
          alphabet.lookupCharacter(static_cast<unsigned char>(character.at(0)));
      // Kept only if the name is one character that looks up to this very row; otherwise a drawn
      // name could not be traced back to its code.
      if (character.size() == 1 && found.kind == cwsuite::Lookup::Kind::kRow &&
          found.row == row)
        order_.push_back(character);
      break;
    }
  }
  // Lesson N needs N + 1 characters, so 41 characters make 40 lessons. The inner max keeps clamp's
  // upper bound from falling below its lower one when fewer than two characters were matched.
  const int highest = static_cast<int>(order_.size()) - 1;
  lesson_ = std::clamp(lesson, 1, std::max(highest, 1));
  characters_.assign(order_.begin(),
                     order_.begin() + std::min<long>(lesson_ + 1,
                                                     static_cast<long>(order_.size())));
}

std::vector<double> KochLesson::shares(const Statistics& history) const {
  std::vector<double> weights;
  double total = 0;
  for (const std::string& c : characters_) {
    double weight = 1;
    if (const CharacterRecord* r = history.find(c)) {
      if (!r->recent.empty()) {
        const auto misses = std::count(r->recent.begin(), r->recent.end(), '0');
        weight += kMissWeight * static_cast<double>(misses) /
                  static_cast<double>(r->recent.size());
      }
      if (r->trials < kTrialsToKnow) weight *= kNewWeightFactor;
    } else {
      weight *= kNewWeightFactor;
    }
    weights.push_back(weight);
    total += weight;
  }
  const double k = static_cast<double>(characters_.size());
  std::vector<double> shares;
  for (double w : weights) shares.push_back(0.5 / k + 0.5 * w / total);
  return shares;
}

const std::string& KochLesson::draw(float fraction,
                                    const Statistics& history) const {
  const std::vector<double> s = shares(history);
  double sum = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    sum += s[i];
    if (fraction < sum) return characters_[i];
  }
  // Rounding can leave the sum just under 1; a fraction above it falls to the last character.
  return characters_.back();
}

std::optional<std::string> KochLesson::advanceIfKnown(
    const Statistics& history) {
  if (held_ || complete()) return std::nullopt;
  for (const std::string& c : characters_) {
    const CharacterRecord* r = history.find(c);
    // The length test also guards the count below, which steps back 20 results from the end.
    if (r == nullptr || r->trials < kTrialsToKnow ||
        r->recent.size() < static_cast<std::size_t>(kTrialsToKnow))
      return std::nullopt;
    const auto right = std::count(r->recent.end() - kTrialsToKnow,
                                  r->recent.end(), '1');
    if (right < kRightOfLastTwentyToKnow) return std::nullopt;
  }
  // The lesson is a leading run of order_, so its size is the index of the next character;
  // complete() has already ruled out running past the end.
  characters_.push_back(order_[characters_.size()]);
  lesson_ += 1;
  return characters_.back();
}

// Must be held: the replaced characters need not be a leading run of the order, which
// advanceIfKnown relies on to find the next one. An empty list keeps the lesson's own characters.
KochLesson KochLesson::review(const cwsuite::MorseAlphabet& alphabet, int lesson,
                              std::vector<std::string> characters,
                              const KochOrder& order) {
  KochLesson review(alphabet, lesson, true, order);
  if (!characters.empty()) review.characters_ = std::move(characters);
  return review;
}

std::vector<std::string> reviewCharacters(const cwsuite::MorseAlphabet& alphabet,
                                          std::string_view text) {
  std::vector<std::string> out;
  for (char c : text) {
    const cwsuite::Lookup found = alphabet.lookupCharacter(static_cast<unsigned char>(c));
    if (found.kind != cwsuite::Lookup::Kind::kRow)
      throw cwsuite::UsageError("option '--review=" + std::string(text) + "': \"" +
                             std::string(1, c) + "\" is not a character this program sends");
    const std::string& character = alphabet.character(found.row);
    if (std::find(out.begin(), out.end(), character) == out.end())
      out.push_back(character);
  }
  return out;
}

std::vector<std::string> weakestCharacters(const KochLesson& lesson,
                                           const Statistics& history,
                                           std::size_t count) {
  std::vector<std::string> out = lesson.characters();
  const auto share = [&history](const std::string& c) {
    const CharacterRecord* r = history.find(c);
    // Below any real share, so an untried character sorts before one that was always missed.
    if (r == nullptr || r->recent.empty()) return -1.0;
    return static_cast<double>(std::count(r->recent.begin(), r->recent.end(), '1')) /
           static_cast<double>(r->recent.size());
  };
  // Stable: the lesson's characters are in Koch order already.
  std::stable_sort(out.begin(), out.end(), [&](const std::string& a, const std::string& b) {
    return share(a) < share(b);
  });
  // Those the advance rule does not count as known, at least two.
  std::size_t weak = 0;
  while (weak < out.size()) {
    const CharacterRecord* r = history.find(out[weak]);
    const bool known = r != nullptr && r->trials >= kTrialsToKnow &&
                       r->recent.size() >= static_cast<std::size_t>(kTrialsToKnow) &&
                       std::count(r->recent.end() - kTrialsToKnow, r->recent.end(), '1') >=
                           kRightOfLastTwentyToKnow;
    if (known) break;
    ++weak;
  }
  // The floor of two yields to count and to the list's size: with six characters and a count of 5,
  // none weak gives 2 and six weak give 5; a count of 1 gives 1.
  out.resize(std::min(std::max<std::size_t>(weak, 2), std::min(count, out.size())));
  return out;
}

}  // namespace cwsuite::practice
