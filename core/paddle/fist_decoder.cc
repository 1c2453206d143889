#include "core/paddle/fist_decoder.h"

#include <algorithm>
#include <cmath>

namespace cwsuite {
namespace {

const double kMarkSplit = std::sqrt(3.0);  // dit below, dah above, in dots
const double kInnerGap = std::sqrt(3.0);   // inside a character below, in dots
constexpr double kWordGap = 4.4;           // between words from here, in dots
constexpr double kClearSplit = 2.0;        // one mark over another: two kinds
constexpr double kLearning = 0.15;         // weight of each new sample
constexpr std::size_t kLongestCharacter = 12;  // marks; more is no code

}  // namespace

FistDecoder::FistDecoder(const MorseAlphabet& alphabet, Nanos firstDot)
    : dot_(static_cast<double>(std::max(firstDot, Nanos(1'000'000)).count())) {
  for (int row = alphabet.size() - 1; row >= 0; --row) {
    const std::string& character = alphabet.character(row);
    if (character.size() == 1) characters_[alphabet.code(row)] = character[0];
  }
}

double FistDecoder::wordsPerMinute() const { return 1.2e9 / dot_; }

void FistDecoder::learn(double sample, double weight) {
  // A sample far off the estimate moves it by no more than half of it.
  sample = std::clamp(sample, dot_ * 0.5, dot_ * 2.0);
  dot_ += weight * (sample - dot_);
}

void FistDecoder::mark(Nanos length) {
  characterEnded_ = false;
  wordEnded_ = false;
  if (marks_.size() >= kLongestCharacter) endCharacter();
  marks_.push_back(length);
}

bool FistDecoder::spaceOf(Nanos length, bool ended) {
  const double dots = static_cast<double>(length.count()) / dot_;
  if (dots < kInnerGap) return false;
  if (!characterEnded_) {
    characterEnded_ = true;
    endCharacter();
    if (ended) keep({dots < kWordGap ? KeyedElement::Kind::kCharacterGap
                                                    : KeyedElement::Kind::kWordGap,
                                    length, dot()});
  }
  if (dots >= kWordGap && !wordEnded_) {
    wordEnded_ = true;
    if (!atWordStart_) text_ += ' ';
    atWordStart_ = true;
  }
  return true;
}

void FistDecoder::space(Nanos length) {
  if (marks_.empty() && !characterEnded_) return;  // nothing keyed yet
  const bool endedBefore = characterEnded_;
  if (!spaceOf(length, true)) {
    innerGaps_.push_back(length);
  } else if (endedBefore) {
    // idle() ended the character already; the space is judged now it is whole.
    const double dots = static_cast<double>(length.count()) / dot_;
    keep({dots < kWordGap ? KeyedElement::Kind::kCharacterGap
                                         : KeyedElement::Kind::kWordGap,
                         length, dot()});
  }
  characterEnded_ = false;
  wordEnded_ = false;
}

void FistDecoder::idle(Nanos sofar) {
  if (marks_.empty() && !characterEnded_) return;
  spaceOf(sofar, false);
}

std::optional<Nanos> FistDecoder::idleDeadline() const {
  const double dots = !characterEnded_ ? (marks_.empty() ? 0 : kInnerGap)
                      : !wordEnded_    ? kWordGap
                                       : 0;
  if (dots == 0) return std::nullopt;
  return Nanos(static_cast<Nanos::rep>(std::ceil(dots * dot_)));
}

void FistDecoder::finish() {
  if (!marks_.empty()) endCharacter();
}

void FistDecoder::endCharacter() {
  if (marks_.empty()) return;
  // A clear split between two lengths decides the kinds; otherwise the dot
  // estimate does.
  std::vector<Nanos> sorted = marks_;
  std::sort(sorted.begin(), sorted.end());
  double threshold = dot_ * kMarkSplit;
  double widest = 0;
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    const double ratio = static_cast<double>(sorted[i].count()) /
                         std::max<double>(1, static_cast<double>(sorted[i - 1].count()));
    if (ratio > kClearSplit && ratio > widest) {
      widest = ratio;
      threshold = std::sqrt(static_cast<double>(sorted[i].count()) *
                            static_cast<double>(sorted[i - 1].count()));
    }
  }
  std::string code;
  std::size_t gap = 0;
  for (const Nanos m : marks_) {
    const bool dah = static_cast<double>(m.count()) > threshold;
    code += dah ? '-' : '.';
    keep({dah ? KeyedElement::Kind::kDah : KeyedElement::Kind::kDit, m, dot()});
    if (gap < innerGaps_.size()) {
      keep({KeyedElement::Kind::kElementGap, innerGaps_[gap++], dot()});
    }
  }
  if (widest > 0) {
    // The character's own dot, from its two kinds of mark, counts for half.
    double sum = 0;
    for (const Nanos m : marks_) {
      const double length = static_cast<double>(m.count());
      sum += length > threshold ? length / 3 : length;
    }
    dot_ = (dot_ + sum / static_cast<double>(marks_.size())) / 2;
  }
  for (const Nanos m : marks_) {
    const double length = static_cast<double>(m.count());
    learn(length > threshold ? length / 3 : length, kLearning);
  }
  for (const Nanos g : innerGaps_) learn(static_cast<double>(g.count()), kLearning);
  const auto found = characters_.find(code);
  text_ += found == characters_.end() ? '*' : found->second;
  atWordStart_ = false;
  marks_.clear();
  innerGaps_.clear();
}

void FistDecoder::keep(const KeyedElement& element) {
  elements_.push_back(element);
  ++count_;
  // The oldest half goes at twice the bound: amortised, one move per element.
  if (elements_.size() >= 2 * kKeptElements) {
    elements_.erase(elements_.begin(), elements_.end() - static_cast<std::ptrdiff_t>(kKeptElements));
  }
}

std::vector<KeyedElement> FistDecoder::elementsSince(std::uint64_t count) const {
  const std::uint64_t first = count_ - elements_.size();
  const std::uint64_t from = std::clamp(count, first, count_) - first;
  return {elements_.begin() + static_cast<std::ptrdiff_t>(from), elements_.end()};
}

std::string FistDecoder::takeText() {
  std::string text;
  text.swap(text_);
  return text;
}

}  // namespace cwsuite
