// Mirrors the Screen model into a terminal with ncurses: characters as PC
// glyphs, PC colours and blink, the cursor where the model has it. Owned by
// the TerminalSession; only the program's thread calls it.
#pragma once

#include <array>
#include <cstdio>
#include <map>
#include <string>

#include "core/console/screen.h"

struct screen;  // ncurses' SCREEN

namespace cwsuite {

class CursesRenderer {
 public:
  static constexpr int kMinColumns = 80;
  static constexpr int kMinRows = 24;

  // Starts curses on `out` for the terminfo type `term` (nullptr: $TERM).
  // `utf8`: the locale can show Unicode glyphs. Throws cwsuite::DeviceError when
  // the terminal is smaller than 80x24 (before anything is written to it) or
  // its type is unknown. out and in must outlive this object.
  CursesRenderer(const char* term, std::FILE* out, std::FILE* in, bool utf8);
  ~CursesRenderer();  // finish(nullptr) if not done
  CursesRenderer(const CursesRenderer&) = delete;
  CursesRenderer& operator=(const CursesRenderer&) = delete;

  // Brings the terminal up to date with `model`; `all` repaints every cell
  // (after a resize).
  void draw(const Screen& model, bool all);
  // Takes the terminal's new size after SIGWINCH.
  void resize();
  // After the process was stopped with the terminal handed back: curses is
  // told it left the screen, so the next draw (with `all`) takes it again.
  void resume();
  void beep();
  // Shows a device's notice while the run goes on, outside the 80x25 model:
  // on the first row below it when the terminal has one, else on the
  // terminal's status line when terminfo names one (hs, tsl, fsl), else in
  // the title of a terminal that terminfo marks as taking xterm's titles
  // (XT). Without a row below or a title, on the bottom row over the
  // model's, beside a status line too (it may be out of sight, as tmux's
  // with its status off). The latest one stays, but on the bottom row only
  // until takeDownNotice(). Returns true when it went on the bottom row.
  bool showNotice(const std::string& text);
  // A notice on the bottom row is taken down: the next draw puts the model's
  // row back.
  void takeDownNotice();
  // Bytes that put the terminal back in a usable state (attributes off,
  // cursor shown, alternate screen left), for the crash path.
  std::string restoreBytes() const;
  // Ends curses; when the terminal had put us on its alternate screen, which
  // endwin() wipes, prints `last` as plain text so it stays readable.
  void finish(const Screen* last) noexcept;

 private:
  short pairFor(int foreground, int background);
  void putCell(int row, int column, const Cell& cell);
  // `fresh`: a new notice, which may take the bottom row.
  void drawNotice(bool fresh);

  std::FILE* out_;
  screen* screen_ = nullptr;
  bool utf8_;
  bool finished_ = false;
  bool alternateScreen_ = false;
  std::map<int, short> pairs_;
  // What was last put in each cell, so a draw puts only the cells changed
  // since (curses would send no more, but every put costs a colour lookup).
  std::array<std::array<Cell, Screen::kColumns>, Screen::kRows> drawn_{};
  bool drawnValid_ = false;
  std::string notice_;
  bool noticeOnStatusLine_ = false;
  bool noticeInTitle_ = false;
  bool noticeOnBottomRow_ = false;
  bool bottomRowStale_ = false;  // the model's bottom row to be drawn anew
};

// The model's rows as plain text: trailing blanks trimmed, trailing empty
// rows dropped, one "\n" after each row.
std::string screenAsText(const Screen& model, bool utf8);

}  // namespace cwsuite
