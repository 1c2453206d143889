#include "core/console/key_decoder.h"

#include <array>
#include <utility>

namespace cwsuite {
namespace {

constexpr unsigned char kEscape = 27;

constexpr std::array<KeyCapability, 22> kCapabilities{{
    {"kcuu1", scan::kUp},     {"kcud1", scan::kDown},
    {"kcub1", scan::kLeft},   {"kcuf1", scan::kRight},
    {"kf1", scan::kF1},       {"kf2", scan::kF1 + 1},
    {"kf3", scan::kF1 + 2},   {"kf4", scan::kF1 + 3},
    {"kf5", scan::kF1 + 4},   {"kf6", scan::kF1 + 5},
    {"kf7", scan::kF1 + 6},   {"kf8", scan::kF1 + 7},
    {"kf9", scan::kF9},       {"kf10", scan::kF10},
    {"kf11", scan::kF11},     {"kf12", scan::kF12},
    {"khome", scan::kHome},   {"kend", scan::kEnd},
    {"kpp", scan::kPageUp},   {"knp", scan::kPageDown},
    {"kich1", scan::kInsert}, {"kdch1", scan::kDelete},
}};

InputEvent keyEvent(PcKey key) {
  return InputEvent{InputEvent::Kind::kKey, std::move(key)};
}

}  // namespace

std::span<const KeyCapability> keyCapabilities() { return kCapabilities; }

std::vector<KeySequence> fallbackKeySequences() {
  using namespace scan;
  std::vector<KeySequence> s = {
      // Cursor keys, normal and application mode.
      {"\x1b[A", kUp},
      {"\x1b[B", kDown},
      {"\x1b[C", kRight},
      {"\x1b[D", kLeft},
      {"\x1bOA", kUp},
      {"\x1bOB", kDown},
      {"\x1bOC", kRight},
      {"\x1bOD", kLeft},
      {"\x1b[H", kHome},
      {"\x1bOH", kHome},
      {"\x1b[1~", kHome},
      {"\x1b[7~", kHome},
      {"\x1b[F", kEnd},
      {"\x1bOF", kEnd},
      {"\x1b[4~", kEnd},
      {"\x1b[8~", kEnd},
      {"\x1b[2~", kInsert},
      {"\x1b[3~", kDelete},
      {"\x1b[5~", kPageUp},
      {"\x1b[6~", kPageDown},
      // F1..F4: VT100 SS3 form, the old xterm form and the linux console's.
      {"\x1bOP", kF1},
      {"\x1bOQ", kF1 + 1},
      {"\x1bOR", kF1 + 2},
      {"\x1bOS", kF1 + 3},
      {"\x1b[11~", kF1},
      {"\x1b[12~", kF1 + 1},
      {"\x1b[13~", kF1 + 2},
      {"\x1b[14~", kF1 + 3},
      {"\x1b[[A", kF1},
      {"\x1b[[B", kF1 + 1},
      {"\x1b[[C", kF1 + 2},
      {"\x1b[[D", kF1 + 3},
      {"\x1b[[E", kF1 + 4},
      {"\x1b[15~", kF1 + 4},
      {"\x1b[17~", kF1 + 5},
      {"\x1b[18~", kF1 + 6},
      {"\x1b[19~", kF1 + 7},
      {"\x1b[20~", kF9},
      {"\x1b[21~", kF10},
      {"\x1b[23~", kF11},
      {"\x1b[24~", kF12},
  };
  return s;
}

KeyDecoder::KeyDecoder(std::vector<KeySequence> sequences) {
  for (auto& s : sequences) {
    if (s.bytes.size() >= 2 &&
        static_cast<unsigned char>(s.bytes[0]) == kEscape) {
      sequences_.push_back(std::move(s));
    }
  }
  for (auto& s : fallbackKeySequences()) sequences_.push_back(std::move(s));
}

std::vector<InputEvent> KeyDecoder::feed(std::string_view bytes) {
  pending_.append(bytes);
  std::vector<InputEvent> out;
  decode(out);
  return out;
}

std::vector<InputEvent> KeyDecoder::elapse(Nanos quiet) {
  std::vector<InputEvent> out;
  if (pending_.empty() || quiet < kEscapeTimeout) return out;
  // Nothing completed the sequence in time: it was Escape typed alone, and
  // whatever followed it quickly was typed too.
  out.push_back(keyEvent(PcKey(1, static_cast<char>(kEscape))));
  for (std::size_t i = 1; i < pending_.size(); ++i) {
    ordinary(static_cast<unsigned char>(pending_[i]), out);
  }
  pending_.clear();
  return out;
}

void KeyDecoder::decode(std::vector<InputEvent>& out) {
  while (!pending_.empty()) {
    const auto first = static_cast<unsigned char>(pending_[0]);
    if (first != kEscape) {
      ordinary(first, out);
      pending_.erase(0, 1);
      continue;
    }
    if (pending_.size() == 1) return;  // Escape alone so far: wait.
    unsigned char scanCode = 0;
    std::size_t length = 0;
    switch (matchKnown(scanCode, length)) {
      case Match::kFull:
        out.push_back(keyEvent(scanKey(scanCode)));
        pending_.erase(0, length);
        continue;
      case Match::kPrefix:
        return;
      case Match::kNone:
        break;
    }
    const int unknown = escapeLength();
    if (unknown == 0) return;  // an unknown sequence, not finished yet
    if (unknown > 0) {
      // A sequence we have no key for is swallowed whole, never delivered as
      // stray characters.
      pending_.erase(0, static_cast<std::size_t>(unknown));
      continue;
    }
    // Escape followed by something that starts no sequence: Escape itself.
    out.push_back(keyEvent(PcKey(1, static_cast<char>(kEscape))));
    pending_.erase(0, 1);
  }
}

KeyDecoder::Match KeyDecoder::matchKnown(unsigned char& scanCode,
                                         std::size_t& length) const {
  bool prefix = false;
  length = 0;
  for (const auto& s : sequences_) {
    if (pending_.starts_with(s.bytes)) {
      if (s.bytes.size() > length) {
        length = s.bytes.size();
        scanCode = s.scanCode;
      }
    } else if (s.bytes.starts_with(pending_)) {
      prefix = true;
    }
  }
  if (length > 0) return Match::kFull;
  return prefix ? Match::kPrefix : Match::kNone;
}

int KeyDecoder::escapeLength() const {
  const std::size_t size = pending_.size();
  const char kind = pending_[1];
  if (kind == 'O') return size >= 3 ? 3 : 0;  // SS3: one final byte
  if (kind != '[') return -1;
  if (size >= 3 && pending_[2] == '[')
    return size >= 4 ? 4 : 0;  // linux console F-keys
  // CSI: parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, final
  // 0x40-0x7E.
  std::size_t i = 2;
  while (i < size) {
    const auto b = static_cast<unsigned char>(pending_[i]);
    if (b >= 0x20 && b <= 0x3F) {
      ++i;
      continue;
    }
    if (b >= 0x40 && b <= 0x7E) return static_cast<int>(i + 1);
    // A byte that cannot be part of it ends a broken sequence; that byte is
    // decoded on its own.
    return static_cast<int>(i);
  }
  return 0;
}

void KeyDecoder::ordinary(unsigned char byte, std::vector<InputEvent>& out) {
  switch (byte) {
    case 3:  // Ctrl-C is Ctrl-Break
      out.push_back(InputEvent{InputEvent::Kind::kBreak, {}});
      return;
    case 10:  // LF from a terminal is Enter too
    case 13:
      out.push_back(keyEvent("\r"));
      return;
    case 127:  // DEL is the Backspace key of most terminals
    case 8:
      out.push_back(keyEvent("\b"));
      return;
    default:
      out.push_back(keyEvent(PcKey(1, static_cast<char>(byte))));
  }
}

}  // namespace cwsuite
