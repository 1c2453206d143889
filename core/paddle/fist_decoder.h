// Reads Morse from key timings alone (how long each mark and each space
// lasted), following the sender's speed as it drifts: the dot length is a
// running estimate, moved by every dit (its length), dah (a third of it) and
// space inside a character. A character whose marks split clearly into two
// lengths (one over twice another) is split there whatever the estimate says,
// which also brings a wrong first estimate round within a few characters.
// Marks below sqrt(3) dots are dits; spaces below sqrt(3) dots are inside a
// character, below 4.4 dots between characters, longer between words. The
// decoded elements are kept with their lengths for a judgement of the fist:
// the last kKeptElements of them at least, and never more than twice that,
// so that a long session does not grow. Pure; one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/morse/morse_alphabet.h"
#include "platform/clock.h"

namespace cwsuite {

struct KeyedElement {
  enum class Kind { kDit, kDah, kElementGap, kCharacterGap, kWordGap };
  Kind kind = Kind::kDit;
  Nanos length{0};
  Nanos dot{0};  // the dot estimate it was judged against
};

class FistDecoder {
 public:
  static constexpr std::size_t kKeptElements = 4096;

  // alphabet: the codes to read (the first row of a code gives its
  // character). firstDot: the first estimate of a dot, as from the speed
  // expected. The alphabet must outlive the decoder.
  FistDecoder(const MorseAlphabet& alphabet, Nanos firstDot);

  // A mark, and a space that has ended (a mark follows it).
  void mark(Nanos length);
  void space(Nanos length);
  // The line has been up for `sofar` since the last mark and still is: the
  // character ends (and a word) as soon as the space is long enough.
  void idle(Nanos sofar);
  // The character under way ends now, as if a character gap had come.
  void finish();
  // How long the space since the last mark must run for idle() to end the
  // character or the word under way; nothing when neither is pending.
  std::optional<Nanos> idleDeadline() const;

  // The text decoded since the last call: characters, a space for a word
  // gap, '*' for a code that is no character of the alphabet.
  std::string takeText();
  // The elements kept (the last ones read, kKeptElements at least when so
  // many have been read), oldest first.
  const std::vector<KeyedElement>& elements() const { return elements_; }
  // How many elements have been read in all.
  std::uint64_t elementCount() const { return count_; }
  // The elements read after the first `count` of them, as far as they are
  // kept.
  std::vector<KeyedElement> elementsSince(std::uint64_t count) const;
  Nanos dot() const { return Nanos(static_cast<Nanos::rep>(dot_)); }
  // The speed of the dot estimate (PARIS: a dot of 1.2 s / wpm).
  double wordsPerMinute() const;

 private:
  void endCharacter();
  void learn(double sample, double weight);
  // Ends the character and the word as far as a space of `length` reaches;
  // returns true when it is longer than a space inside a character.
  bool spaceOf(Nanos length, bool ended);
  void keep(const KeyedElement& element);

  std::unordered_map<std::string, char> characters_;
  double dot_;  // nanoseconds
  std::vector<Nanos> marks_;       // of the character under way
  std::vector<Nanos> innerGaps_;   // between them
  bool characterEnded_ = false;    // by idle(), in the space under way
  bool wordEnded_ = false;
  std::string text_;
  bool atWordStart_ = true;  // no character since the last word gap
  std::vector<KeyedElement> elements_;
  std::uint64_t count_ = 0;
};

}  // namespace cwsuite
