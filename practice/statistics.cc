/*
 * Collects drill results per character and for sending, joins them across runs and prints them as
 * text. Trials go in through record, a run is added to older statistics through merge, and the
 * tables are worked out from the stored counts on demand. Totals cover everything recorded, while
 * recent results and answer times are cut to a fixed length from the front, so medians and 90 %
 * times speak of the latest answers only.
 */
#include "practice/statistics.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>

namespace cwsuite::practice {

namespace {
// Counts stop at the largest int rather than wrap, however many runs merge.
void add(int& count, int more) {
  // Compared by subtraction because testing count + more would itself overflow. This relies on
  // count not being negative.
  count = more > INT_MAX - count ? INT_MAX : count + more;
}

void add(long& count, long more) {
  count = more > LONG_MAX - count ? LONG_MAX : count + more;
}

// New results are appended, so cutting the front drops the oldest.
void trimFront(std::string& s, std::size_t keep) {
  if (s.size() > keep) s.erase(0, s.size() - keep);
}
void trimFront(std::vector<int>& v, std::size_t keep) {
  if (v.size() > keep) v.erase(v.begin(), v.end() - static_cast<long>(keep));
}

// A key as the table shows it: printable characters as they are, others as
// hexadecimal bytes in angle brackets.
std::string shown(const std::string& key) {
  // isgraph excludes the blank, so a space shows as "<20>"; the cast keeps bytes above 127 from
  // reaching it as negative values.
  if (key.size() == 1 && std::isgraph(static_cast<unsigned char>(key[0])))
    return key;
  std::string out = "<";
  // Two digits and the terminating null.
  char hex[3];
  for (unsigned char c : key) {
    std::snprintf(hex, sizeof hex, "%02x", c);
    out += hex;
  }
  return out + ">";
}
}  // namespace

void Statistics::record(const Trial& trial) {
  CharacterRecord& r = characters_[trial.character];
  add(r.trials, 1);
  if (trial.rightFirst) add(r.rightFirst, 1);
  // Empty or overlong keys are left out of the wrong keys, but the trial itself still counts.
  for (const std::string& key : trial.wrongKeys)
    if (!key.empty() && key.size() <= kLongestKey) add(r.wrongKeys[key], 1);
  // One digit per trial, newest last.
  r.recent += trial.rightFirst ? '1' : '0';
  trimFront(r.recent, kRecentResults);
  if (trial.answerTime) {
    r.answerMs.push_back(static_cast<int>(trial.answerTime->count()));
    trimFront(r.answerMs, kRecentTimes);
  }
}

// The argument must be the newer of the two: its results are appended behind the ones here, and
// the trimming then drops the oldest. Merged the other way round, old results would push out new
// ones.
void Statistics::merge(const Statistics& later) {
  for (const auto& [character, l] : later.characters_) {
    CharacterRecord& r = characters_[character];
    add(r.trials, l.trials);
    add(r.rightFirst, l.rightFirst);
    for (const auto& [key, count] : l.wrongKeys) add(r.wrongKeys[key], count);
    r.recent += l.recent;
    trimFront(r.recent, kRecentResults);
    r.answerMs.insert(r.answerMs.end(), l.answerMs.begin(), l.answerMs.end());
    trimFront(r.answerMs, kRecentTimes);
  }
  // Lesson 0 means none was set, so the lesson already held stays.
  if (later.lesson != 0) lesson = later.lesson;
  sessions.insert(sessions.end(), later.sessions.begin(), later.sessions.end());
  add(sending.items, later.sending.items);
  // Right stays at most the items, however the sums stop.
  add(sending.right, later.sending.right);
  sending.right = std::min(sending.right, sending.items);
  add(sending.wpmTenths, later.sending.wpmTenths);
  for (std::size_t k = 0; k < sending.counts.size(); ++k) {
    add(sending.counts[k], later.sending.counts[k]);
    add(sending.milliUnits[k], later.sending.milliUnits[k]);
  }
}

// Takes the statistics of a single run, not the merged history, since the totals are copied as
// that session's own. The answer times are those still kept, at most the last kRecentTimes for a
// character.
Session sessionOf(const Statistics& run, std::string date, int lesson,
                  double minutes) {
  Session session;
  session.date = std::move(date);
  session.lesson = lesson;
  session.minutes = minutes;
  for (const auto& [character, r] : run.characters()) {
    SessionCharacter& c = session.characters[character];
    c.trials = r.trials;
    c.rightFirst = r.rightFirst;
    c.answerMs = r.answerMs;
  }
  return session;
}

const CharacterRecord* Statistics::find(const std::string& character) const {
  const auto it = characters_.find(character);
  return it == characters_.end() ? nullptr : &it->second;
}

// The values come as a copy because sorting would destroy the order of arrival that trimming
// depends on. An empty list gives no value; percent must not exceed 100, or the rank passes the
// end.
std::optional<int> percentile(std::vector<int> values, int percent) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  // Nearest rank: the smallest value with at least `percent` % at or below.
  const auto rank = static_cast<std::size_t>(
      std::ceil(static_cast<double>(percent) / 100.0 *
                static_cast<double>(values.size())));
  // Ranks start at 1: of four values, 50 % gives rank 2, the second smallest, and 90 % gives 3.6,
  // raised to 4, the largest. The lower bound keeps 0 % on the first value.
  return values[std::max<std::size_t>(rank, 1) - 1];
}

// The sending drill's two lines: items, right and speed, then each kind's
// mean length in units.
std::string formatSending(const SendingRecord& s) {
  char line[160];
  // Rounding down keeps 100 % for a record with no miss: 199 of 200 is 99.5 and shows as 99. The
  // speed is a sum of tenths over the items, so 450 over 2 items shows as 22.5.
  std::snprintf(line, sizeof line, "sent  %ld items, %ld decoded right (%.0f%%), %.1f wpm keyed\n",
                s.items, s.right,
                s.items > 0 ? std::floor(100.0 * static_cast<double>(s.right) /
                                         static_cast<double>(s.items))
                            : 0.0,
                s.items > 0 ? static_cast<double>(s.wpmTenths) / 10.0 / static_cast<double>(s.items)
                            : 0.0);
  std::string out = line;
  // Both arrays follow the index order of counts and need an entry for each of its kinds.
  constexpr const char* kNames[] = {"dit", "dah", "gap", "char gap", "word gap"};
  constexpr const char* kIdeal[] = {"1", "3", "1", "3", "7"};
  out += "units ";
  for (std::size_t k = 0; k < s.counts.size(); ++k) {
    if (s.counts[k] == 0) {
      std::snprintf(line, sizeof line, " %s -", kNames[k]);
    } else {
      // milliUnits holds a sum in thousandths of a unit: 5800 over 2 dahs prints as "2.90/3". A
      // kind never keyed has no mean, and the branch above avoids dividing by zero.
      std::snprintf(line, sizeof line, " %s %.2f/%s", kNames[k],
                    static_cast<double>(s.milliUnits[k]) / 1000.0 / static_cast<double>(s.counts[k]),
                    kIdeal[k]);
    }
    out += line;
  }
  return out + "\n";
}

namespace {
std::string tableLine(const std::string& character, const CharacterRecord& r);
}  // namespace

// With sending results and no characters, only the sending lines are given, without the table's
// heading.
std::string formatTable(const Statistics& statistics) {
  if (statistics.sending.items > 0 && statistics.characters().empty())
    return formatSending(statistics.sending);
  std::string out =
      "char  trials  right first  median ms  90% ms  wrong keys\n";
  for (const auto& [character, r] : statistics.characters())
    out += tableLine(character, r);
  if (statistics.sending.items > 0) out += formatSending(statistics.sending);
  return out;
}

// Rows follow the given order first; recorded characters it does not name come after, so none is
// lost. Names in the order without a record are passed over. The sending lines are not part of
// this form.
std::string formatTable(const Statistics& statistics,
                        const std::vector<std::string>& order) {
  std::vector<std::string> rows;
  for (const std::string& c : order)
    if (statistics.find(c) != nullptr) rows.push_back(c);
  for (const auto& [character, r] : statistics.characters())
    if (std::find(rows.begin(), rows.end(), character) == rows.end())
      rows.push_back(character);
  std::string out =
      "char  trials  right first  median ms  90% ms  wrong keys\n";
  // The share is compared in whole numbers, free of rounding: 9 of 10 gives 90 against 90 and is
  // not listed, 17 of 19 gives 170 against 171 and is.
  std::string practise;
  for (const std::string& c : rows) {
    // Each row was taken from the records above, so find cannot return null here.
    const CharacterRecord& r = *statistics.find(c);
    out += tableLine(c, r);
    // Below 90 %, as the lesson's rule asks.
    if (r.rightFirst * 10 < r.trials * 9) practise += " " + shown(c);
  }
  if (!practise.empty()) out += "To practise:" + practise + "\n";
  return out;
}

namespace {
// The percentage is cut, not rounded: 2 right of 3 shows 66. A character without answer times
// shows "-" for both times.
std::string tableLine(const std::string& character, const CharacterRecord& r) {
  const auto median = percentile(r.answerMs, 50);
  const auto p90 = percentile(r.answerMs, 90);
  const std::string medianText = median ? std::to_string(*median) : "-";
  const std::string p90Text = p90 ? std::to_string(*p90) : "-";
  char line[96];
  std::snprintf(line, sizeof line, "%-4s  %6d  %6d %3d%%  %9s  %6s  ",
                shown(character).c_str(), r.trials, r.rightFirst,
                r.trials > 0 ? r.rightFirst * 100 / r.trials : 0,
                medianText.c_str(), p90Text.c_str());
  // Built as a string apart from the fixed buffer, because the number of different wrong keys has
  // no small limit.
  std::string wrong;
  for (const auto& [key, count] : r.wrongKeys) {
    if (!wrong.empty()) wrong += ' ';
    wrong += shown(key) + "x" + std::to_string(count);
  }
  return line + (wrong.empty() ? "-" : wrong) + "\n";
}
}  // namespace

}  // namespace cwsuite::practice
