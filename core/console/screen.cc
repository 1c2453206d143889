#include "core/console/screen.h"

#include <algorithm>

namespace cwsuite {
namespace {

constexpr int kTabWidth = 8;
constexpr unsigned char kBell = 7;
constexpr unsigned char kTab = 9;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kCarriageReturn = 13;

}  // namespace

Screen::Screen() { clear(); }

void Screen::clear() {
  const Cell blank{' ', static_cast<std::uint8_t>(foreground_),
                   static_cast<std::uint8_t>(background_)};
  for (auto& row : cells_) row.fill(blank);
  row_ = 1;
  column_ = 1;
  ++version_;
}

void Screen::locate(int row, int column) {
  // Out-of-range positions are clamped rather than trusted: a stray value must
  // never write outside the cells.
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
  ++version_;
}

void Screen::setColor(int foreground, int background) {
  foreground_ = std::clamp(foreground, 0, 31);
  background_ = std::clamp(background, 0, 7);
}

void Screen::write(std::string_view text) {
  if (text.empty()) return;
  // What the observer is told: the text with each line end as "\r\n" and
  // without the bells, which it hears through bell().
  std::string told;
  told.reserve(text.size());
  for (char c : text) {
    const auto ch = static_cast<unsigned char>(c);
    switch (ch) {
      case kBell:
        if (observer_ != nullptr) {
          if (!told.empty()) observer_->textWritten(told);
          told.clear();
          observer_->bell();
        }
        continue;
      case kTab:
        // Always at least one blank, up to the next stop (9, 17, 25, ...).
        do {
          put(' ');
        } while ((column_ - 1) % kTabWidth != 0);
        break;
      case kLineFeed:
      case kCarriageReturn:
        newLine();
        told += "\r\n";
        continue;
      default:
        put(ch);
    }
    told.push_back(c);
  }
  ++version_;
  if (observer_ != nullptr && !told.empty()) observer_->textWritten(told);
}

void Screen::writeLine(std::string_view text) {
  write(text);
  newLine();
  ++version_;
  if (observer_ != nullptr) observer_->textWritten("\r\n");
}

const Cell& Screen::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>(std::clamp(row, 1, kRows) - 1)]
               [static_cast<std::size_t>(std::clamp(column, 1, kColumns) - 1)];
}

std::string Screen::rowText(int row) const {
  std::string text;
  text.reserve(kColumns);
  for (const Cell& c :
       cells_[static_cast<std::size_t>(std::clamp(row, 1, kRows) - 1)]) {
    text.push_back(static_cast<char>(c.ch));
  }
  return text;
}

void Screen::put(unsigned char ch) {
  cells_[static_cast<std::size_t>(row_ - 1)]
        [static_cast<std::size_t>(column_ - 1)] =
            Cell{ch, static_cast<std::uint8_t>(foreground_),
                 static_cast<std::uint8_t>(background_)};
  // The PC moves on to the next row as soon as column 80 is written.
  if (++column_ > kColumns) newLine();
}

void Screen::newLine() {
  column_ = 1;
  // Row 25 is outside the scrolling area: a line end there (reached only by
  // locate) scrolls rows 1..24 and continues on row 24, as a line end on row
  // 24 does, so row 25 keeps what was written on it.
  if (row_ >= kScrollRows) {
    scroll();
    row_ = kScrollRows;
  } else {
    ++row_;
  }
}

void Screen::scroll() {
  for (int r = 1; r < kScrollRows; ++r) {
    cells_[static_cast<std::size_t>(r - 1)] =
        cells_[static_cast<std::size_t>(r)];
  }
  const Cell blank{' ', static_cast<std::uint8_t>(foreground_),
                   static_cast<std::uint8_t>(background_)};
  cells_[static_cast<std::size_t>(kScrollRows - 1)].fill(blank);
}

}  // namespace cwsuite
