/*
 * Turns Statistics into the line-based text of the statistics file and back, and merges a finished
 * run into the stored file. Reading splits the text into lines and each line at spaces; the first
 * field picks the parse function, which fills one shared Statistics. Lines that belong to a
 * session attach to the session read last, so their order matters. A bad field throws LineError,
 * which parseStatistics turns into a RunTimeError with the line number and parseAt prefixes with
 * the path. Saving parses the stored text before writing, so text that does not parse stops the
 * save.
 */
#include "practice/statistics_file.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <vector>

#include "core/system/split_fields.h"

namespace cwsuite::practice {

namespace {
// The trailing space is part of the header, so what follows it is exactly the version number.
constexpr std::string_view kHeader = "cwsuite statistics ";
constexpr int kHexVersion = 1;  // characters as hexadecimal bytes, no history

// A character or key as the file shows it: itself when printable, else (and
// for the separators \ , :) \xHH for each byte.
std::string shownKey(const std::string& bytes) {
  std::string out;
  // A backslash, an x, two hex digits and the closing zero make 5.
  char escaped[5];
  // Unsigned, because isgraph needs a value in unsigned char's range and a negative char would
  // print as ffffffc3 instead of c3.
  for (unsigned char c : bytes) {
    // isgraph is false for a space, which therefore becomes \x20 and cannot break the split of a
    // line at spaces. A bare comma or colon would break the list of wrong keys.
    if (std::isgraph(c) && c != '\\' && c != ',' && c != ':') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
  }
  return out;
}

// Says what is wrong with one line; the parsers that throw it do not know the line's number. It
// has no std::exception base, so it must be caught by its own type, as parseStatistics does around
// each line.
class LineError {
 public:
  explicit LineError(std::string what) : what_(std::move(what)) {}
  const std::string& what() const { return what_; }

 private:
  std::string what_;
};

// Reads a whole field as a count from 0 to the largest int. from_chars stops at the first
// character that does not fit, so "12x" fails because stop is not at the end, "-3" by its sign and
// a number too large by the error code. `what` names the field in the message.
int count(std::string_view text, const char* what) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < 0)
    throw LineError(std::string("bad ") + what + " \"" + std::string(text) + "\"");
  return value;
}

// Decodes two hex digits per byte: "4b" gives K. It reads a whole version 1 key, or the two digits
// of one escape for unescape().
std::string unhex(std::string_view text) {
  if (text.empty() || text.size() % 2 != 0 || text.size() > 2 * kLongestKey)
    throw LineError("bad character \"" + std::string(text) + "\"");
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    const char* end = text.data() + i + 2;
    const auto [stop, error] =
        std::from_chars(text.data() + i, end, value, 16);
    // A pair such as "4g" gives no error after its first digit; only the stop position shows that
    // the second was not one.
    if (error != std::errc() || stop != end)
      throw LineError("bad character \"" + std::string(text) + "\"");
    out += static_cast<char>(value);
  }
  return out;
}

// Reverses shownKey() and accepts only the text shownKey() would write.
std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c != '\\') {
      if (!std::isgraph(c) || c == ',' || c == ':')
        throw LineError("bad character \"" + std::string(text) + "\"");
      out += static_cast<char>(c);
      continue;
    }
    // An escape takes the 4 characters i to i + 3. substr may start at the very end and then gives
    // an empty view, so a lone last backslash is refused here.
    if (text.substr(i + 1, 1) != "x" || i + 4 > text.size())
      throw LineError("bad character \"" + std::string(text) + "\"");
    out += unhex(text.substr(i + 2, 2));
    // The loop's own ++i takes the fourth step.
    i += 3;
  }
  // Writing the result again must give the same text, so each key has one spelling: \x41 is
  // refused because A is printable, and \x2C because the digits are written in lower case.
  if (out.empty() || out.size() > kLongestKey || shownKey(out) != text)
    throw LineError("bad character \"" + std::string(text) + "\"");
  return out;
}

// The file's way of writing characters, by its version.
std::string keyOf(std::string_view text, int version) {
  return version == kHexVersion ? unhex(text) : unescape(text);
}

std::vector<int> times(std::string_view field) {
  std::vector<int> out;
  if (field == "-") return out;
  for (std::string_view ms : splitFields(field, ',')) out.push_back(count(ms, "time"));
  if (out.size() > kRecentTimes) throw LineError("too many times");
  return out;
}

// The inverse of times(). The dash for an empty list keeps the field from vanishing between two
// spaces.
std::string timesText(const std::vector<int>& ms) {
  std::string out;
  for (int t : ms) {
    if (!out.empty()) out += ',';
    out += std::to_string(t);
  }
  return out.empty() ? "-" : out;
}

// The record is built aside and stored only once its fields have passed. The field count includes
// the word "char" itself.
void parseCharacter(const std::vector<std::string_view>& f, int version,
                    Statistics& s) {
  if (f.size() != 7) throw LineError("a char line has 7 fields");
  const std::string character = keyOf(f[1], version);
  if (s.find(character) != nullptr)
    throw LineError("character " + std::string(f[1]) + " twice");
  CharacterRecord r;
  r.trials = count(f[2], "trials");
  r.rightFirst = count(f[3], "count right");
  if (r.rightFirst > r.trials) throw LineError("more right than trials");
  if (f[4] != "-") {
    if (f[4].size() > kRecentResults ||
        f[4].find_first_not_of("01") != std::string_view::npos)
      throw LineError("bad results \"" + std::string(f[4]) + "\"");
    r.recent = std::string(f[4]);
  }
  r.answerMs = times(f[5]);
  if (f[6] != "-") {
    for (std::string_view pair : splitFields(f[6], ',')) {
      // A colon inside a version 2 key is written \x3a, so the last colon is the one before the
      // count: "M:2" gives key M and count 2.
      const std::size_t colon = pair.rfind(':');
      if (colon == std::string_view::npos) throw LineError("bad wrong key");
      const std::string key = keyOf(pair.substr(0, colon), version);
      if (r.wrongKeys.count(key) != 0) throw LineError("wrong key twice");
      r.wrongKeys[key] = count(pair.substr(colon + 1), "count");
    }
  }
  s.characters()[character] = std::move(r);
}

// "YYYY-MM-DDTHH:MM"
bool isDate(std::string_view text) {
  // A d asks for a digit in its place; the other characters must match as they stand.
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd";
  if (text.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
  }
  return true;
}

constexpr double kLongestSession = 1e6;  // minutes

void parseSession(const std::vector<std::string_view>& f, Statistics& s) {
  if (f.size() != 4) throw LineError("a session line has 4 fields");
  if (!isDate(f[1])) throw LineError("bad date \"" + std::string(f[1]) + "\"");
  Session session;
  session.date = std::string(f[1]);
  session.lesson = count(f[2], "lesson");
  double minutes = 0;
  const char* end = f[3].data() + f[3].size();
  const auto [stop, error] =
      std::from_chars(f[3].data(), end, minutes, std::chars_format::fixed);
  // NaN, which from_chars can read, fails !(minutes >= 0) where minutes < 0 would let it through;
  // infinity fails the upper limit. The fixed format leaves an exponent unread, so "4e1" fails at
  // stop != end.
  if (f[3].empty() || error != std::errc() || stop != end || !(minutes >= 0) ||
      minutes > kLongestSession)
    throw LineError("bad minutes \"" + std::string(f[3]) + "\"");
  session.minutes = minutes;
  s.sessions.push_back(std::move(session));
}

void parseCopy(const std::vector<std::string_view>& f, Statistics& s) {
  if (s.sessions.empty()) throw LineError("a copy line before any session");
  if (f.size() != 3) throw LineError("a copy line has 3 fields");
  Session& session = s.sessions.back();
  // copySent at 0 means no copy line yet. That works as a mark only because the check below
  // refuses a stored 0.
  if (session.copySent != 0) throw LineError("a second copy line");
  session.copySent = count(f[1], "count sent");
  session.copyRight = count(f[2], "count right");
  if (session.copySent == 0 || session.copyRight > session.copySent)
    throw LineError("bad copy counts");
}

void parseSeen(const std::vector<std::string_view>& f, Statistics& s) {
  if (s.sessions.empty()) throw LineError("a seen line before any session");
  if (f.size() != 5) throw LineError("a seen line has 5 fields");
  Session& session = s.sessions.back();
  // No version is needed, since parseStatistics passes no seen line of a version 1 file to this
  // function.
  const std::string character = unescape(f[1]);
  if (session.characters.count(character) != 0)
    throw LineError("character " + std::string(f[1]) + " twice in a session");
  SessionCharacter c;
  c.trials = count(f[2], "trials");
  c.rightFirst = count(f[3], "count right");
  if (c.rightFirst > c.trials) throw LineError("more right than trials");
  c.answerMs = times(f[4]);
  session.characters[character] = std::move(c);
}

// The rules of count(), for the long fields of SendingRecord.
long total(std::string_view text, const char* what) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < 0)
    throw LineError(std::string("bad ") + what + " \"" + std::string(text) + "\"");
  return value;
}

// send ITEMS RIGHT WPM-TENTHS COUNT:MILLIUNITS x5 (dit, dah, element gap,
// character gap, word gap)
void parseSending(const std::vector<std::string_view>& f, SendingRecord& r) {
  if (f.size() != 5) throw LineError("a send line has 5 fields");
  // The fields go straight into the caller's record. If a later one throws, parseStatistics throws
  // too and the half-filled record is dropped with its Statistics.
  r.items = total(f[1], "items");
  r.right = total(f[2], "count right");
  if (r.right > r.items) throw LineError("more right than items");
  r.wpmTenths = total(f[3], "speed");
  const std::vector<std::string_view> kinds = splitFields(f[4], ',');
  if (kinds.size() != r.counts.size()) throw LineError("a send line has 5 kinds of element");
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const std::size_t colon = kinds[k].find(':');
    if (colon == std::string_view::npos) throw LineError("bad element kind");
    // "120:121000" as the first kind sets counts[0] to 120 and milliUnits[0] to 121000: 121 units
    // over 120 dits, about 1.008 each.
    r.counts[k] = total(kinds[k].substr(0, colon), "count");
    r.milliUnits[k] = total(kinds[k].substr(colon + 1), "units");
  }
}

}  // namespace

// Writes the current version whatever version was read, which is how an old file is upgraded. The
// maps iterate in key order, so equal statistics give equal text.
std::string formatStatistics(const Statistics& statistics) {
  std::string out = std::string(kHeader) + std::to_string(kStatisticsVersion) + "\n";
  if (statistics.lesson != 0) out += "lesson " + std::to_string(statistics.lesson) + "\n";
  for (const auto& [character, r] : statistics.characters()) {
    out += "char " + shownKey(character) + " " + std::to_string(r.trials) + " " +
           std::to_string(r.rightFirst) + " " + (r.recent.empty() ? "-" : r.recent) + " ";
    out += timesText(r.answerMs) + " ";
    std::string wrong;
    for (const auto& [key, n] : r.wrongKeys) {
      if (!wrong.empty()) wrong += ',';
      wrong += shownKey(key);
      wrong += ':';
      wrong += std::to_string(n);
    }
    out += (wrong.empty() ? "-" : wrong) + "\n";
  }
  // The longest session the parser accepts prints as 1000000.00, 10 characters.
  char minutesText[32];
  for (const Session& session : statistics.sessions) {
    std::snprintf(minutesText, sizeof minutesText, "%.2f", session.minutes);
    out += "session " + session.date + " " + std::to_string(session.lesson) + " " +
           minutesText + "\n";
    // A count of 0 must be left out, because parseCopy() refuses it. The copy and seen lines come
    // right after their session line, since they carry no date of their own.
    if (session.copySent != 0)
      out += "copy " + std::to_string(session.copySent) + " " +
             std::to_string(session.copyRight) + "\n";
    for (const auto& [character, c] : session.characters) {
      out += "seen " + shownKey(character) + " " + std::to_string(c.trials) + " " +
             std::to_string(c.rightFirst) + " " + timesText(c.answerMs) + "\n";
    }
  }
  const SendingRecord& send = statistics.sending;
  if (send.items > 0) {
    out += "send " + std::to_string(send.items) + " " + std::to_string(send.right) + " " +
           std::to_string(send.wpmTenths) + " ";
    for (std::size_t k = 0; k < send.counts.size(); ++k) {
      out += (k == 0 ? "" : ",") + std::to_string(send.counts[k]) + ":" +
             std::to_string(send.milliUnits[k]);
    }
    out += "\n";
  }
  return out;
}

Statistics parseStatistics(std::string_view text) {
  std::vector<std::string_view> lines = splitFields(text, '\n');
  // The newline that ends the last line leaves an empty field after it.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty() || lines[0].substr(0, kHeader.size()) != kHeader)
    throw cwsuite::RunTimeError("not a cwsuite statistics file");
  const std::string_view versionText = lines[0].substr(kHeader.size());
  int version = 0;
  // Compared as text, so "02" or "2 " is not taken for version 2.
  if (versionText == std::to_string(kHexVersion)) {
    version = kHexVersion;
  } else if (versionText == std::to_string(kStatisticsVersion)) {
    version = kStatisticsVersion;
  } else {
    throw cwsuite::RunTimeError("statistics of a version not known (" +
                             std::string(versionText) + ")");
  }
  Statistics s;
  bool lessonSeen = false;
  bool sendSeen = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    try {
      const std::vector<std::string_view> f = splitFields(lines[i], ' ');
      // A second lesson line fails this test and falls to the last branch as an error, as a second
      // send line does. Session, seen and copy lines fall there too in a version 1 file.
      if (f[0] == "lesson" && f.size() == 2 && !lessonSeen) {
        s.lesson = count(f[1], "lesson");
        lessonSeen = true;
      } else if (f[0] == "char") {
        parseCharacter(f, version, s);
      } else if (f[0] == "session" && version != kHexVersion) {
        parseSession(f, s);
      } else if (f[0] == "seen" && version != kHexVersion) {
        parseSeen(f, s);
      } else if (f[0] == "copy" && version != kHexVersion) {
        parseCopy(f, s);
      } else if (f[0] == "send" && !sendSeen) {
        parseSending(f, s.sending);
        sendSeen = true;
      } else {
        throw LineError("not a statistics line");
      }
    } catch (const LineError& e) {
      // The header is lines[0], so index i is line i + 1 counted from one.
      throw cwsuite::RunTimeError("damaged statistics, line " + std::to_string(i + 1) +
                               ": " + e.what());
    }
  }
  return s;
}

namespace {
// No text at all gives empty statistics, but a file that exists and is empty has no header and
// throws.
Statistics parseAt(const std::string& path, const std::optional<std::string>& text) {
  if (!text) return {};
  try {
    return parseStatistics(*text);
  } catch (const cwsuite::RunTimeError& e) {
    throw cwsuite::RunTimeError(path + ": " + e.what() + "; it is left as it is");
  }
}
}  // namespace

Statistics loadStatistics(cwsuite::StateStore& store, const std::string& path) {
  return parseAt(path, store.read(path));
}

void saveStatistics(cwsuite::StateStore& store, const std::string& path,
                    const Statistics& run) {
  // Merged into what the file holds now, under the store's lock, so that
  // runs ending side by side lose nothing.
  store.update(path, [&](const std::optional<std::string>& now) {
    // The stored statistics come first and the run second, because merge() appends its argument as
    // the later records and lets its lesson win. The other way round, the oldest-first lists would
    // end with old results and trimming would drop new ones.
    Statistics merged = parseAt(path, now);
    merged.merge(run);
    return formatStatistics(merged);
  });
}

}  // namespace cwsuite::practice
