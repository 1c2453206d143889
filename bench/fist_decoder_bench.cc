// The decoder of key timings on synthetic fists: random groups of letters
// and digits keyed with every mark and space off its ideal length by a
// uniform random factor, at steady speeds and at a speed drifting within the
// text, the decoder always starting from a guess of 20 wpm. Prints the share
// of characters read right (edit distance, word gaps left out) and of the
// text with its word gaps. Two fists have normal jitter instead (tails cut
// at 3 sigma). Run: build/bench/fist_decoder_bench
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/paddle/fist_decoder.h"
#include "cwdrill/cwdrill_alphabet.h"

namespace {

using cwsuite::Nanos;

std::size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

std::string withoutSpaces(std::string s) {
  std::erase(s, ' ');
  return s;
}

struct Fist {
  const char* name;
  double jitter;     // each length times 1 + U(-jitter, jitter)
  double fromWpm;    // speed at the start of the text
  double toWpm;      // and at its end
  double weight;     // dots added to each mark and taken off each space
  double sigma = 0;  // instead of the uniform jitter: 1 + N(0, sigma), cut at +-3 sigma
};

struct Score {
  double characters;
  double withGaps;
};

Score run(const Fist& fist, unsigned seed, std::size_t length) {
  const cwsuite::MorseAlphabet& alphabet = cwsuite::cwdrill::cwdrillAlphabet();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> row(0, 35), groupLength(1, 7);
  std::uniform_real_distribution<double> uniform(-fist.jitter, fist.jitter);
  std::normal_distribution<double> normal(0, fist.sigma > 0 ? fist.sigma : 1);
  const auto jitter = [&](std::mt19937& r) {
    return fist.sigma > 0 ? std::clamp(normal(r), -3 * fist.sigma, 3 * fist.sigma) : uniform(r);
  };
  std::string text;
  while (text.size() < length) {
    if (!text.empty()) text += ' ';
    for (int n = groupLength(random); n > 0; --n) text += alphabet.character(row(random));
  }
  cwsuite::FistDecoder decoder(alphabet, Nanos(60'000'000));
  std::string read;
  double pending = -1;  // dots of the space before the next mark; -1 at the start
  const auto lengthOf = [&](double dots, std::size_t at, bool isMark) {
    const double wpm =
        fist.fromWpm + (fist.toWpm - fist.fromWpm) * static_cast<double>(at) /
                           static_cast<double>(text.size());
    const double weighted = dots + (isMark ? fist.weight : -fist.weight);
    return Nanos(static_cast<Nanos::rep>(weighted * (1.2e9 / wpm) * (1 + jitter(random))));
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') {
      pending = 7;
      continue;
    }
    const cwsuite::Lookup lookup = alphabet.lookupCharacter(static_cast<unsigned char>(text[i]));
    for (const char symbol : alphabet.code(lookup.row)) {
      if (pending > 0) {
        const Nanos space = lengthOf(pending, i, false);
        // As a live display would: the line watched while it stays up.
        decoder.idle(space / 2);
        decoder.space(space);
      }
      decoder.mark(lengthOf(symbol == '.' ? 1 : 3, i, true));
      pending = 1;
    }
    pending = pending == 1 ? 3 : pending;
    read += decoder.takeText();
  }
  decoder.finish();
  read += decoder.takeText();
  const std::string want = withoutSpaces(text), got = withoutSpaces(read);
  return {1.0 - static_cast<double>(editDistance(want, got)) / static_cast<double>(want.size()),
          1.0 - static_cast<double>(editDistance(text, read)) / static_cast<double>(text.size())};
}

}  // namespace

int main() {
  const Fist fists[] = {
      {"even, 20 wpm", 0.0, 20, 20, 0},
      {"+-10 %, 12 wpm", 0.10, 12, 12, 0},
      {"+-20 %, 12 wpm", 0.20, 12, 12, 0},
      {"+-20 %, 18 wpm", 0.20, 18, 18, 0},
      {"+-20 %, 25 wpm", 0.20, 25, 25, 0},
      {"+-30 %, 12 wpm", 0.30, 12, 12, 0},
      {"+-30 %, 18 wpm", 0.30, 18, 18, 0},
      {"+-30 %, 25 wpm", 0.30, 25, 25, 0},
      {"+-20 %, drifting 15 -> 25 wpm", 0.20, 15, 25, 0},
      {"+-20 %, drifting 25 -> 15 wpm", 0.20, 25, 15, 0},
      {"+-30 %, drifting 15 -> 25 wpm", 0.30, 15, 25, 0},
      {"+-20 %, heavy (marks +0.2 dot, spaces -0.2), 15 wpm", 0.20, 15, 15, 0.2},
      {"normal sigma 10 %, drifting 15 -> 25 wpm", 0, 15, 25, 0, 0.10},
      {"normal sigma 15 %, 18 wpm", 0, 18, 18, 0, 0.15},
  };
  constexpr int kSeeds = 10;
  constexpr std::size_t kLength = 2000;
  std::printf("fist decoder on synthetic fists: %d texts of %zu characters each, first guess 20 wpm\n",
              kSeeds, kLength);
  std::printf("%-54s %12s %12s %12s\n", "fist", "characters", "worst text", "with gaps");
  for (const Fist& fist : fists) {
    double sum = 0, worst = 1, gaps = 0;
    for (int seed = 1; seed <= kSeeds; ++seed) {
      const Score s = run(fist, static_cast<unsigned>(seed), kLength);
      sum += s.characters;
      worst = std::min(worst, s.characters);
      gaps += s.withGaps;
    }
    std::printf("%-54s %11.2f%% %11.2f%% %11.2f%%\n", fist.name, 100 * sum / kSeeds, 100 * worst,
                100 * gaps / kSeeds);
  }
  return 0;
}
