// The 80x25 text screen of the practice programs: cells of character and
// colour, a cursor, wrapping, tab stops and scrolling. A renderer mirrors it
// into the terminal; tests read it back directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cwsuite {

struct Cell {
  unsigned char ch = ' ';
  std::uint8_t foreground = 7;  // 0..31; 16..31 blink
  std::uint8_t background = 0;  // 0..7
  bool operator==(const Cell&) const = default;
};

// Told about what the model cannot do itself. Called from the program's thread.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  // Every write, as written (a plain-stream renderer prints exactly this;
  // line ends arrive as "\r\n").
  virtual void textWritten(std::string_view text) { (void)text; }
  // Character 7 was written.
  virtual void bell() {}
};

// Not thread-safe: the program's thread owns it.
class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  // Rows 1..24 scroll; row 25 stays blank while the key labels are hidden.
  static constexpr int kScrollRows = 24;

  Screen();
  void setObserver(ScreenObserver* observer) { observer_ = observer; }

  // Blanks every cell in the current colours; cursor to row 1, column 1.
  void clear();
  // Rows and columns count from 1. REQUIRES: 1 <= row <= 25, 1 <= column <= 80.
  void locate(int row, int column);
  int row() const { return row_; }
  int column() const { return column_; }
  // For text written from now on. foreground 0..31 (16..31 blink), background 0..7.
  void setColor(int foreground, int background);
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  // Writes at the cursor: wraps after column 80, a tab writes blanks to the
  // next 8-column stop, a carriage return moves to the start of the next line,
  // character 7 rings the bell; scrolls rows 1..24 at the bottom.
  void write(std::string_view text);
  // write(text) and then a line end.
  void writeLine(std::string_view text);
  // The text screen draws no function-key labels, so there is nothing to
  // hide; kept so the console can ask it as the old screen was asked.
  void hideKeyLabels() {}

  const Cell& cell(int row, int column) const;
  // The 80 cells of a row. REQUIRES: 1 <= row <= 25.
  const std::array<Cell, kColumns>& rowCells(int row) const {
    return cells_[static_cast<std::size_t>(row - 1)];
  }
  // The characters of a row, trailing blanks included (80 characters).
  std::string rowText(int row) const;
  // Incremented on every change, so a renderer can tell it must redraw.
  std::uint64_t version() const { return version_; }

 private:
  void put(unsigned char ch);
  void newLine();
  void scroll();

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  std::uint64_t version_ = 0;
  ScreenObserver* observer_ = nullptr;
};

}  // namespace cwsuite
