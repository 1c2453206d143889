/*
 * Supplies the items of a sending drill, runs one item on the hand key and turns its measure into
 * lines and totals. SendItems yields either random groups or the words of a text. keyItem() shows
 * an item, serves the key in short waits until a pause, then passes the decoded text and element
 * timings to measureSending(). recordSending() adds the result to a running record.
 */
#include "practice/send_drill.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace cwsuite::practice {

SendItems::SendItems(std::vector<std::string> characters, int groupLength, std::uint32_t seed)
    : characters_(std::move(characters)), groupLength_(std::max(1, groupLength)), random_(seed) {}

SendItems SendItems::wordsOf(std::string_view text, const cwsuite::MorseAlphabet& alphabet) {
  SendItems items;
  std::string word;
  const auto endWord = [&] {
    if (!word.empty()) items.words_.push_back(word);
    word.clear();
  };
  for (const char c : text) {
    const cwsuite::Lookup lookup = alphabet.lookupCharacter(static_cast<unsigned char>(c));
    if (lookup.kind == cwsuite::Lookup::Kind::kRow) {
      // A character with no row that is not a gap is dropped without ending the word, so the
      // letters around it join.
      word += alphabet.character(lookup.row);
    } else if (lookup.kind == cwsuite::Lookup::Kind::kWordGap || c == '\n' || c == '\t') {
      endWord();
    }
  }
  endWord();
  return items;
}

std::string SendItems::next() {
  if (!words_.empty()) {
    const std::string word = words_[nextWord_];
    nextWord_ = (nextWord_ + 1) % words_.size();
    return word;
  }
  // Without this, size() - 1 would wrap around to a huge index range.
  if (characters_.empty()) return "";
  std::uniform_int_distribution<std::size_t> pick(0, characters_.size() - 1);
  std::string item;
  for (int i = 0; i < groupLength_; ++i) item += characters_[pick(random_)];
  return item;
}

SendDrill::SendDrill(PracticeConsole& console, cwsuite::HandKey& key, cwsuite::Clock& clock,
                     std::function<void()> present)
    : console_(console), key_(key), clock_(clock), present_(std::move(present)) {}

void SendDrill::showNotices() {
  for (const std::string& notice : key_.takeNotices()) console_.writeLine(notice);
}

// An empty result with `skipped` set means nothing was keyed; with it clear, the drill has ended.
std::optional<SendMeasure> SendDrill::keyItem(const std::string& asked, bool& skipped) {
  skipped = false;
  key_.beginAfresh();
  // Discards text left from before, so that it is not judged as part of this item.
  key_.takeText();
  const std::uint64_t first = key_.decoder().elementCount();
  console_.writeLine("Send: " + asked);
  const cwsuite::TimePoint shown = clock_.now();
  while (true) {
    const cwsuite::TimePoint now = clock_.now();
    const bool keyedAny = key_.busy() || key_.lastKeyUp() > shown;
    // Done once the student has paused for a word gap at the speed keyed.
    const cwsuite::TimePoint done =
        keyedAny ? key_.lastKeyUp() + 7 * key_.decoder().dot() : shown + kSendItemWait;
    if (!key_.busy() && now >= done) {
      if (!keyedAny) {
        skipped = true;
        console_.writeLine("  (nothing keyed)");
        return std::nullopt;
      }
      break;
    }
    if (present_) present_();
    // At most a second at a time, so the keyboard is read even while keying.
    key_.serveUntil(std::min(key_.busy() ? now + std::chrono::seconds(1) : done,
                             now + std::chrono::seconds(1)));
    // Shown before the test for a lost key, so its notice still appears when the drill ends.
    showNotices();
    if (key_.gone() || console_.poll() == "\x1b") {
      ended_ = true;
      return std::nullopt;
    }
  }
  key_.beginAfresh();
  const std::vector<cwsuite::KeyedElement> elements = key_.decoder().elementsSince(first);
  const SendMeasure measure = measureSending(asked, key_.takeText(), elements);
  for (const std::string& line : describeSending(measure)) console_.writeLine(line);
  return measure;
}

void recordSending(SendingRecord& record, const SendMeasure& m) {
  ++record.items;
  if (m.right) ++record.right;
  record.wpmTenths += std::lround(m.wordsPerMinute * 10);
  for (std::size_t k = 0; k < record.counts.size(); ++k) {
    record.counts[k] += m.counts[k];
    // Mean times count gives the total length in thousandths of a unit, so items weigh by their
    // elements: 4 dahs averaging 3.1 units add 12400.
    record.milliUnits[k] += std::lround(m.units[k] * 1000 * m.counts[k]);
  }
}

std::vector<std::string> describeSending(const SendMeasure& m) {
  char line[160];
  std::snprintf(line, sizeof line, "  Read: %s  %s  %.1f wpm", m.decoded.empty() ? "-" : m.decoded.c_str(),
                m.right ? "right" : "wrong", m.wordsPerMinute);
  std::vector<std::string> lines{line};
  // Indexed like the counts, so each element kind needs its name here, in the same order.
  constexpr const char* kNames[] = {"dit", "dah", "gap", "char gap", "word gap"};
  std::string units = " ";
  for (std::size_t k = 0; k < m.counts.size(); ++k) {
    if (m.counts[k] == 0) continue;
    std::snprintf(line, sizeof line, " %s %.1f/%g", kNames[k], m.units[k], kIdealUnits[k]);
    units += line;
  }
  lines.push_back(units + "  " + verdictOf(m));
  return lines;
}

}  // namespace cwsuite::practice
