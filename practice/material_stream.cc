/*
 * Hands out practice items one unit per call: a character, a gap or a whole prosign. The last unit
 * of an item only sets a flag; the following call draws the next item and returns the gap, because
 * choosing a space or a line end needs the new word's width. The column count runs on across
 * items.
 */
#include "practice/material_stream.h"

namespace cwsuite::practice {

namespace {
constexpr int kLineWidth = 80;
}  // namespace

MaterialStream::MaterialStream(std::unique_ptr<MaterialSource> source,
                               const cwsuite::MorseAlphabet& alphabet)
    : source_(std::move(source)), alphabet_(alphabet) {}

MaterialUnit MaterialStream::next() {
  if (atItemEnd_ || !started_) {
    // The gap after an item, then the next item.
    if (atItemEnd_) {
      atItemEnd_ = false;
      item_ = source_->nextItem();
      pos_ = 0;
      // With 74 columns used, a five-letter word still fits (74 + 1 + 5 = 80); a six-letter one
      // makes 81 and starts a new line.
      const bool breakLine =
          source_->ownLines() ||
          column_ + 1 + wordWidth() > kLineWidth;
      if (breakLine || column_ == 0) {
        column_ = 0;
        return {"\r", ""};
      }
      column_ += 1;
      return {" ", ""};
    }
    started_ = true;
    item_ = source_->nextItem();
    pos_ = 0;
  }
  if (pos_ < item_.size() && item_[pos_] == ' ') {
    ++pos_;
    if (column_ + 1 + wordWidth() > kLineWidth) {
      column_ = 0;
      return {"\r", ""};
    }
    column_ += 1;
    return {" ", ""};
  }
  MaterialUnit unit = unitAt();
  column_ += static_cast<int>(unit.text.size());
  if (pos_ >= item_.size()) {
    atItemEnd_ = true;
    ++itemsGiven_;
  }
  return unit;
}

MaterialUnit MaterialStream::unitAt() {
  if (item_[pos_] == '<') {
    const std::size_t close = item_.find('>', pos_);
    if (close != std::string::npos && close > pos_ + 1) {
      std::string text = item_.substr(pos_, close - pos_ + 1);
      const std::string code = codeOf(text.substr(1, text.size() - 2));
      pos_ = close + 1;
      if (!code.empty()) return {std::move(text), code};
      // Letters the alphabet lacks: sent one by one as any others.
      pos_ -= text.size() - 1;
      // The position is now just past the '<': for "<AR>" it went on four and came back three, so
      // the letters and '>' follow as plain characters.
      return {"<", ""};
    }
  }
  return {std::string(1, item_[pos_++]), ""};
}

int MaterialStream::wordWidth() const {
  const std::size_t end = item_.find(' ', pos_);
  return static_cast<int>((end == std::string::npos ? item_.size() : end) -
                          pos_);
}

std::string MaterialStream::codeOf(const std::string& letters) const {
  std::string code;
  for (char c : letters) {
    const cwsuite::Lookup found =
        alphabet_.lookupCharacter(static_cast<unsigned char>(c));
    // One letter without a row voids the whole prosign, so a partial code is not returned.
    if (found.kind != cwsuite::Lookup::Kind::kRow) return "";
    code += alphabet_.code(found.row);
  }
  return code;
}

}  // namespace cwsuite::practice
