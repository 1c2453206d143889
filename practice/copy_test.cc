/*
 * Sends random groups of characters while collecting what is typed, then aligns the two texts and
 * scores them. Sending and typing share one thread: after each character or gap sent, the waiting
 * keys are taken, and a short wait at the end catches the last ones. The sent and copied texts
 * grow in members as the test runs, and scoring happens once, after the last keys. The scoring is
 * a plain function of the two texts and needs no devices.
 */
#include "practice/copy_test.h"

#include <algorithm>

#include "core/console/keyboard.h"

namespace cwsuite::practice {

namespace {
constexpr int kShortestGroup = 2;
constexpr int kLongestGroup = 7;
// After the last group, the time left to type what is still in the ear.
constexpr std::chrono::seconds kLastKeys{3};
constexpr std::size_t kLineWidth = 78;

// Where the student puts the spaces must not count, so both texts lose theirs before the
// alignment.
std::string withoutSpaces(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}
}  // namespace

CopyScore scoreCopy(const std::string& sentText, const std::string& copiedText) {
  const std::string a = withoutSpaces(sentText);
  const std::string b = withoutSpaces(copiedText);
  // Edit distance with the alignment traced back: a match costs nothing, a
  // wrong, left-out or added character one.
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  // cost[i][j] is the fewest changes that turn the first i characters sent into the first j
  // copied. The extra row and column stand for an empty text.
  std::vector<std::vector<int>> cost(n + 1, std::vector<int>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) cost[i][0] = static_cast<int>(i);
  for (std::size_t j = 0; j <= m; ++j) cost[0][j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= n; ++i)
    for (std::size_t j = 1; j <= m; ++j)
      cost[i][j] = std::min({cost[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1),
                             cost[i - 1][j] + 1, cost[i][j - 1] + 1});
  CopyScore score;
  score.sent = static_cast<int>(n);
  std::size_t i = n;
  std::size_t j = m;
  while (i > 0 || j > 0) {
    // Walks back from the end, trying the diagonal first, so on a tie a pair is preferred to a
    // gap. Sent "KMR" and copied "KR" align as "KMR" over "K-R": 2 right of 3 places, 66 %.
    if (i > 0 && j > 0 &&
        cost[i][j] == cost[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)) {
      const bool same = a[i - 1] == b[j - 1];
      score.right += same;
      score.sentLine += a[i - 1];
      score.copiedLine += b[j - 1];
      score.marks += same ? '|' : 'x';
      --i;
      --j;
    } else if (i > 0 && cost[i][j] == cost[i - 1][j] + 1) {
      score.sentLine += a[i - 1];
      score.copiedLine += '-';
      score.marks += ' ';
      --i;
    } else {
      // Only an added character is left as the way here; with i at 0, j is still above 0.
      score.sentLine += '-';
      score.copiedLine += b[j - 1];
      score.marks += ' ';
      --j;
    }
  }
  // The trace ran from the end to the start. Every step added one character to each of the three
  // strings, so they stay equally long.
  std::reverse(score.sentLine.begin(), score.sentLine.end());
  std::reverse(score.copiedLine.begin(), score.copiedLine.end());
  std::reverse(score.marks.begin(), score.marks.end());
  return score;
}

CopyTest::CopyTest(PracticeConsole& console, cwsuite::MorseSender& sender,
                   const cwsuite::SendParameters& now,
                   const cwsuite::MorseAlphabet& alphabet,
                   std::vector<std::string> characters, std::function<float()> draw)
    : console_(console),
      sender_(sender),
      now_(now),
      alphabet_(alphabet),
      characters_(std::move(characters)),
      draw_(std::move(draw)) {}

// Takes all keys waiting and returns at the first empty one, without waiting for more.
void CopyTest::takeKeys() {
  for (cwsuite::PcKey key = console_.poll(); !key.empty(); key = console_.poll()) {
    if (key.size() != 1) continue;
    char c = key[0];
    // Raised to upper case before the lookup and the scoring, which compares characters exactly.
    if (cwsuite::isLowerLetter(static_cast<unsigned char>(c)))
      c = static_cast<char>(cwsuite::toUpperLetter(static_cast<unsigned char>(c)));
    if (c == '\b') {
      // Takes back the last entry, a space included; on an empty copy there is nothing to remove.
      if (!copied_.empty()) copied_.pop_back();
      continue;
    }
    if (c == '\r') c = ' ';
    // A character without a row in the code table is neither kept nor echoed, so a stray key costs
    // no points.
    if (c != ' ' && alphabet_.lookupCharacter(static_cast<unsigned char>(c)).kind !=
                        cwsuite::Lookup::Kind::kRow)
      continue;
    copied_ += c;
    console_.write(std::string(1, c));
  }
}

CopyScore CopyTest::run(std::chrono::nanoseconds duration) {
  console_.writeLine("Copy test: type what you hear.");
  const cwsuite::TimePoint start = console_.now();
  // The time is checked only between groups, so a group once begun is sent to its end.
  while (console_.now() - start < duration) {
    // Six lengths are possible: a draw of 0.5 gives 2 + 3 = 5. The min holds the result at 7
    // should the product reach 6.
    const int length =
        kShortestGroup + std::min(static_cast<int>(draw_() * (kLongestGroup - kShortestGroup + 1)),
                                  kLongestGroup - kShortestGroup);
    for (int k = 0; k < length; ++k) {
      // The min keeps the index in range if the float product rounds up to the size. The list must
      // not be empty.
      const auto pick = std::min(static_cast<std::size_t>(draw_() * characters_.size()),
                                 characters_.size() - 1);
      const std::string& c = characters_[pick];
      // Recorded before it is sent, so a break during the character still leaves it in sent().
      sent_ += c;
      const cwsuite::Lookup found = alphabet_.lookupCharacter(static_cast<unsigned char>(c[0]));
      sender_.sendCharacter(found.row, now_);
      takeKeys();
    }
    sent_ += ' ';
    sender_.sendWordGap(now_);
    takeKeys();
  }
  const cwsuite::TimePoint end = console_.now() + kLastKeys;
  while (console_.now() < end) {
    // Waiting in short pieces lets keys be echoed soon after they are typed.
    console_.waitFor(std::chrono::milliseconds(50));
    takeKeys();
  }
  const CopyScore score = scoreCopy(sent_, copied_);
  console_.writeLine("");
  // Leaves 70 places a line. The same cut is made in all three strings, which keeps the marks
  // under their characters.
  constexpr std::size_t kStep = kLineWidth - 8;  // after "copied: "
  for (std::size_t at = 0; at < score.sentLine.size(); at += kStep) {
    console_.writeLine("sent:   " + score.sentLine.substr(at, kStep));
    console_.writeLine("copied: " + score.copiedLine.substr(at, kStep));
    console_.writeLine("        " + score.marks.substr(at, kStep));
  }
  // The percentage is rounded down: 179 right of 200 places is 89 % and does not pass.
  console_.writeLine(std::to_string(score.right) + " of " + std::to_string(score.places()) +
                     " right, " + std::to_string(score.percent()) + " %: " +
                     (score.passed() ? "passed." : "not passed (90 % passes)."));
  return score;
}

}  // namespace cwsuite::practice
