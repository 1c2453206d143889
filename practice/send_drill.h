// The sending drill: a character, group or word is shown, the student keys
// it on the hand key, and what the decoder of key timings read is compared
// with it and judged (practice/send_measure.h). Items come from the Koch
// lesson's characters, the alphabet's letters and digits, or the words of a
// practice file, in order. Escape ends the drill; so does a hand key that
// has gone, with its notice. Program thread only; everything lent must
// outlive the drill.
#pragma once

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/paddle/hand_key.h"
#include "practice/practice_console.h"
#include "practice/practice_devices.h"
#include "practice/stepped_sound.h"
#include "practice/send_measure.h"
#include "practice/statistics.h"

namespace cwsuite::practice {

// Nothing keyed this long after an item is shown: the item is passed over.
inline constexpr std::chrono::seconds kSendItemWait{30};

// Where the drill's items come from.
class SendItems {
 public:
  // Random groups of `groupLength` (1 for single characters) of `characters`.
  SendItems(std::vector<std::string> characters, int groupLength, std::uint32_t seed);
  // The words of `text`, in order, again from the start at its end; words
  // of no character of `alphabet` are passed over, the rest folded to upper
  // case with their unknown characters dropped.
  static SendItems wordsOf(std::string_view text, const cwsuite::MorseAlphabet& alphabet);

  // The next item; "" when there is none (a text with no words).
  std::string next();

 private:
  SendItems() = default;
  std::vector<std::string> characters_;
  int groupLength_ = 1;
  std::mt19937 random_;
  std::vector<std::string> words_;
  std::size_t nextWord_ = 0;
};

class SendDrill {
 public:
  // present (may be empty): called before each wait on the key.
  SendDrill(PracticeConsole& console, cwsuite::HandKey& key, cwsuite::Clock& clock,
            std::function<void()> present = {});

  // Shows `asked` and waits while it is keyed, until the student pauses for
  // a word gap. Nothing when the drill ends (Escape, the key gone) or when
  // nothing was keyed within kSendItemWait (`skipped` is then set).
  std::optional<SendMeasure> keyItem(const std::string& asked, bool& skipped);
  bool ended() const { return ended_; }

 private:
  void showNotices();

  PracticeConsole& console_;
  cwsuite::HandKey& key_;
  cwsuite::Clock& clock_;
  std::function<void()> present_;
  bool ended_ = false;
};

// One measured item added to the record.
void recordSending(SendingRecord& record, const SendMeasure& measure);

// The drill's lines of one item: what was read and the speed, the lengths
// in units and the verdict.
std::vector<std::string> describeSending(const SendMeasure& measure);

}  // namespace cwsuite::practice
