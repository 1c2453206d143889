// The statistics of response drills: per character the trials, how many were
// right at the first try, the wrong keys typed for it, the last results and
// the times from the character's heard end to the student's first key.
// Values only; program thread only.
#pragma once

#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cwsuite::practice {

// How many of a character's last results and answer times are kept.
inline constexpr std::size_t kRecentResults = 20;
inline constexpr std::size_t kRecentTimes = 100;
// Longer keys (none the keyboard gives) are not kept.
inline constexpr std::size_t kLongestKey = 8;

// One drilled character: sent until typed.
struct Trial {
  std::string character;
  bool rightFirst = false;
  // The wrong keys typed before the right one, in order.
  std::vector<std::string> wrongKeys;
  // From the heard end of the character's last element to the first key.
  std::optional<std::chrono::milliseconds> answerTime;
};

struct CharacterRecord {
  int trials = 0;
  int rightFirst = 0;
  // Each wrong key with how often it was typed for this character.
  std::map<std::string, int> wrongKeys;
  // '1' right at the first try, '0' not; the last kRecentResults, oldest
  // first.
  std::string recent;
  // Answer times in milliseconds, the last kRecentTimes, oldest first.
  std::vector<int> answerMs;
};

// The sending drill's record: items keyed, decoded right, the speeds keyed
// summed, and per kind of element (dit, dah, element gap, character gap,
// word gap) how many were measured and their lengths in units summed, in
// thousandths so that merging stays exact.
struct SendingRecord {
  long items = 0;
  long right = 0;
  long wpmTenths = 0;
  std::array<long, 5> counts{};
  std::array<long, 5> milliUnits{};
  bool operator==(const SendingRecord&) const = default;
};

// One character's figures in one session.
struct SessionCharacter {
  int trials = 0;
  int rightFirst = 0;
  // Its answer times in milliseconds, at most kRecentTimes, in order.
  std::vector<int> answerMs;
};

// One run that drilled: when, which lesson, how long, and per character.
struct Session {
  // Local date and time, "YYYY-MM-DDTHH:MM".
  std::string date;
  int lesson = 0;
  double minutes = 0;
  std::map<std::string, SessionCharacter> characters;
  // A copy test: the characters sent and copied right (none: 0 sent).
  int copySent = 0;
  int copyRight = 0;
};

// The session a run's statistics make.
Session sessionOf(const class Statistics& run, std::string date, int lesson,
                  double minutes);

class Statistics {
 public:
  void record(const Trial& trial);
  // Adds `later`'s records after this one's: counts summed, recent lists
  // joined and trimmed. The lesson becomes later's when it has one.
  void merge(const Statistics& later);

  const std::map<std::string, CharacterRecord>& characters() const {
    return characters_;
  }
  std::map<std::string, CharacterRecord>& characters() { return characters_; }
  const CharacterRecord* find(const std::string& character) const;
  bool empty() const { return characters_.empty() && sending.items == 0; }

  SendingRecord sending;

  // The Koch lesson reached (0: none).
  int lesson = 0;
  // The history, oldest first; merge() appends later's.
  std::vector<Session> sessions;

 private:
  std::map<std::string, CharacterRecord> characters_;
};

// The value at `percent` of the sorted values by the nearest rank; nullopt
// for none.
std::optional<int> percentile(std::vector<int> values, int percent);

// The table printed after a run: one line per character, then the sending
// drill's line when it was run.
std::string formatTable(const Statistics& statistics);
// The same in the order given (characters not named follow in their own
// order), then a line naming those below 90 % right at the first try.
std::string formatTable(const Statistics& statistics,
                        const std::vector<std::string>& order);

}  // namespace cwsuite::practice
