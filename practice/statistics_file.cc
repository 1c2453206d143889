#include "practice/statistics_file.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace practice {

namespace {
constexpr std::string_view kHeader = "cwsuite statistics ";

std::string hex(const std::string& bytes) {
  std::string out;
  char pair[3];
  for (unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", c);
    out += pair;
  }
  return out;
}

std::vector<std::string_view> split(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(by, from);
    parts.push_back(text.substr(from, at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

class LineError {
 public:
  explicit LineError(std::string what) : what_(std::move(what)) {}
  const std::string& what() const { return what_; }

 private:
  std::string what_;
};

int count(std::string_view text, const char* what) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < 0)
    throw LineError(std::string("bad ") + what + " \"" + std::string(text) + "\"");
  return value;
}

std::string unhex(std::string_view text) {
  if (text.empty() || text.size() % 2 != 0 || text.size() > 2 * kLongestKey)
    throw LineError("bad character \"" + std::string(text) + "\"");
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    const char* end = text.data() + i + 2;
    const auto [stop, error] =
        std::from_chars(text.data() + i, end, value, 16);
    if (error != std::errc() || stop != end)
      throw LineError("bad character \"" + std::string(text) + "\"");
    out += static_cast<char>(value);
  }
  return out;
}

void parseCharacter(const std::vector<std::string_view>& f, Statistics& s) {
  if (f.size() != 7) throw LineError("a char line has 7 fields");
  const std::string character = unhex(f[1]);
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
  if (f[5] != "-") {
    for (std::string_view ms : split(f[5], ',')) r.answerMs.push_back(count(ms, "time"));
    if (r.answerMs.size() > kRecentTimes) throw LineError("too many times");
  }
  if (f[6] != "-") {
    for (std::string_view pair : split(f[6], ',')) {
      const std::size_t colon = pair.find(':');
      if (colon == std::string_view::npos) throw LineError("bad wrong key");
      const std::string key = unhex(pair.substr(0, colon));
      if (r.wrongKeys.count(key) != 0) throw LineError("wrong key twice");
      r.wrongKeys[key] = count(pair.substr(colon + 1), "count");
    }
  }
  s.characters()[character] = std::move(r);
}
}  // namespace

std::string formatStatistics(const Statistics& statistics) {
  std::string out = std::string(kHeader) + std::to_string(kStatisticsVersion) + "\n";
  if (statistics.lesson != 0) out += "lesson " + std::to_string(statistics.lesson) + "\n";
  for (const auto& [character, r] : statistics.characters()) {
    out += "char " + hex(character) + " " + std::to_string(r.trials) + " " +
           std::to_string(r.rightFirst) + " " + (r.recent.empty() ? "-" : r.recent) + " ";
    std::string times;
    for (int ms : r.answerMs) {
      if (!times.empty()) times += ',';
      times += std::to_string(ms);
    }
    out += (times.empty() ? "-" : times) + " ";
    std::string wrong;
    for (const auto& [key, n] : r.wrongKeys) {
      if (!wrong.empty()) wrong += ',';
      wrong += hex(key);
      wrong += ':';
      wrong += std::to_string(n);
    }
    out += (wrong.empty() ? "-" : wrong) + "\n";
  }
  return out;
}

Statistics parseStatistics(std::string_view text) {
  std::vector<std::string_view> lines = split(text, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty() || lines[0].substr(0, kHeader.size()) != kHeader)
    throw core::RunTimeError("not a cwsuite statistics file");
  if (lines[0] != std::string(kHeader) + std::to_string(kStatisticsVersion))
    throw core::RunTimeError("statistics of a version not known (" +
                             std::string(lines[0].substr(kHeader.size())) + ")");
  Statistics s;
  bool lessonSeen = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    try {
      const std::vector<std::string_view> f = split(lines[i], ' ');
      if (f[0] == "lesson" && f.size() == 2 && !lessonSeen) {
        s.lesson = count(f[1], "lesson");
        lessonSeen = true;
      } else if (f[0] == "char") {
        parseCharacter(f, s);
      } else {
        throw LineError("not a statistics line");
      }
    } catch (const LineError& e) {
      throw core::RunTimeError("damaged statistics, line " + std::to_string(i + 1) +
                               ": " + e.what());
    }
  }
  return s;
}

namespace {
Statistics parseAt(const std::string& path, const std::optional<std::string>& text) {
  if (!text) return {};
  try {
    return parseStatistics(*text);
  } catch (const core::RunTimeError& e) {
    throw core::RunTimeError(path + ": " + e.what() + "; it is left as it is");
  }
}
}  // namespace

Statistics loadStatistics(core::StateStore& store, const std::string& path) {
  return parseAt(path, store.read(path));
}

void saveStatistics(core::StateStore& store, const std::string& path,
                    const Statistics& run) {
  // Merged into what the file holds now, under the store's lock, so that
  // runs ending side by side lose nothing.
  store.update(path, [&](const std::optional<std::string>& now) {
    Statistics merged = parseAt(path, now);
    merged.merge(run);
    return formatStatistics(merged);
  });
}

}  // namespace practice
