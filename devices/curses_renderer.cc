#include "devices/curses_renderer.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>

#include "core/system/errors.h"
#include "devices/terminal_glyphs.h"

namespace cwsuite {
namespace {

// PC colour numbers 0..7 (black, blue, green, cyan, red, magenta, brown,
// light grey) in the ANSI order of curses.
constexpr short kAnsi[8] = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                            COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                            COLOR_YELLOW, COLOR_WHITE};

std::string tooSmall(int width, int height) {
  return "the terminal has " + std::to_string(width) + " columns and " +
         std::to_string(height) + " rows; at least " +
         std::to_string(CursesRenderer::kMinColumns) + " columns and " +
         std::to_string(CursesRenderer::kMinRows) + " rows are needed";
}

std::string capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

}  // namespace

CursesRenderer::CursesRenderer(const char* term, std::FILE* out, std::FILE* in,
                               bool utf8)
    : out_(out), utf8_(utf8) {
  winsize size{};
  if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      size.ws_row > 0 &&
      (size.ws_col < kMinColumns || size.ws_row < kMinRows)) {
    throw DeviceError(tooSmall(size.ws_col, size.ws_row));
  }
  screen_ = newterm(term, out, in);
  if (screen_ == nullptr) {
    throw DeviceError(
        std::string("unknown terminal type \"") +
        (term != nullptr ? term : (getenv("TERM") ? getenv("TERM") : "")) +
        "\"");
  }
  if (COLS < kMinColumns || LINES < kMinRows) {
    const std::string message = tooSmall(COLS, LINES);
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    throw DeviceError(message);
  }
  alternateScreen_ = !capability("rmcup").empty();
  // Keys are read and decoded by us, never by curses; it must not peek at
  // the input either (it would cut screen updates short while keys wait).
  raw();
  noecho();
  nonl();
  typeahead(-1);
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  if (has_colors()) start_color();
}

CursesRenderer::~CursesRenderer() { finish(nullptr); }

short CursesRenderer::pairFor(int foreground, int background) {
  if (!has_colors()) return 0;
  const int key = foreground * 256 + background;
  if (auto it = pairs_.find(key); it != pairs_.end()) return it->second;
  const auto pair = static_cast<short>(pairs_.size() + 1);
  if (pair >= COLOR_PAIRS || init_pair(pair, static_cast<short>(foreground),
                                       static_cast<short>(background)) == ERR) {
    return 0;
  }
  pairs_.emplace(key, pair);
  return pair;
}

void CursesRenderer::putCell(int row, int column, const Cell& cell) {
  const int pc = cell.foreground & 15;
  attr_t attrs = (cell.foreground & 16) ? A_BLINK : A_NORMAL;
  short fg = kAnsi[pc & 7];
  if (pc >= 8) {
    // Bright colours: a colour of its own on 16-colour terminals, bold on the
    // others.
    if (has_colors() && COLORS >= 16) {
      fg = static_cast<short>(fg + 8);
    } else {
      attrs |= A_BOLD;
    }
  }
  if (!has_colors() && (cell.background & 7) != 0) attrs |= A_REVERSE;
  const short pair = pairFor(fg, kAnsi[cell.background & 7]);
  const unsigned char ch = cell.ch;
  if (utf8_) {
    wchar_t text[2] = {static_cast<wchar_t>(pcGlyph(ch)), 0};
    cchar_t wide{};
    setcchar(&wide, text, attrs, pair, nullptr);
    mvadd_wch(row - 1, column - 1, &wide);
    return;
  }
  chtype glyph;
  switch (ch) {
    case 24:
      glyph = ACS_UARROW;
      break;
    case 25:
      glyph = ACS_DARROW;
      break;
    case 26:
      glyph = ACS_RARROW;
      break;
    case 27:
      glyph = ACS_LARROW;
      break;
    default:
      glyph = static_cast<unsigned char>(glyphText(ch, false)[0]);
  }
  mvaddch(row - 1, column - 1, glyph | attrs | COLOR_PAIR(pair));
}

void CursesRenderer::draw(const Screen& model, bool all) {
  if (finished_) return;
  if (all) clearok(curscr, TRUE);
  const bool every = all || !drawnValid_;
  const int rows = std::min(Screen::kRows, LINES);
  const int width = std::min(Screen::kColumns, COLS);
  for (int r = 1; r <= rows; ++r) {
    // A notice holds the bottom row; the model's row comes back after it.
    if (noticeOnBottomRow_ && r == LINES) continue;
    const bool row = every || (bottomRowStale_ && r == LINES);
    // Most draws change a cell or two: the rows that are as drawn are
    // passed over whole.
    if (!row && drawn_[r - 1] == model.rowCells(r)) continue;
    for (int c = 1; c <= width; ++c) {
      const Cell& cell = model.cell(r, c);
      Cell& drawn = drawn_[r - 1][c - 1];
      if (!row && drawn == cell) continue;
      putCell(r, c, cell);
      drawn = cell;
    }
  }
  drawnValid_ = true;
  if (!noticeOnBottomRow_) bottomRowStale_ = false;
  if (all) drawNotice(false);
  move(std::min(model.row(), rows) - 1, std::min(model.column(), width) - 1);
  refresh();
}

bool CursesRenderer::showNotice(const std::string& text) {
  if (finished_) return false;
  notice_ = text;
  drawNotice(true);
  refresh();
  return noticeOnBottomRow_;
}

void CursesRenderer::takeDownNotice() {
  if (!noticeOnBottomRow_) return;
  noticeOnBottomRow_ = false;
  bottomRowStale_ = true;
  if (finished_) return;
  int row;
  int column;
  getyx(stdscr, row, column);
  move(LINES - 1, 0);
  clrtoeol();
  move(row, column);
}

void CursesRenderer::drawNotice(bool fresh) {
  if (notice_.empty()) return;
  if (LINES > Screen::kRows) {
    move(Screen::kRows, 0);
    clrtoeol();
    attrset(A_BOLD);
    addnstr(notice_.c_str(), COLS);
    attrset(A_NORMAL);
    return;
  }
  const std::string to = capability("tsl");
  const std::string from = capability("fsl");
  if (tigetflag("hs") > 0 && !to.empty() && !from.empty()) {
    // Straight to the terminal: curses keeps no model of the status line.
    refresh();
    std::fputs(tiparm(to.c_str(), 0), out_);
    std::fputs((notice_ + from).c_str(), out_);
    std::fflush(out_);
    noticeOnStatusLine_ = true;
  } else if (tigetflag("XT") > 0) {
    // An xterm-like terminal without a status line: its title bar. The
    // user's own title is pushed first and put back by finish().
    refresh();
    if (!noticeInTitle_) std::fputs("\033[22;2t", out_);
    std::fputs(("\033]2;" + notice_ + "\007").c_str(), out_);
    std::fflush(out_);
    noticeInTitle_ = true;
    return;
  }
  // No row below and no title: the bottom row, over the model's, for a
  // while; beside a status line too, which may be out of sight (tmux with
  // its status off shows none).
  if (!fresh && !noticeOnBottomRow_) return;
  noticeOnBottomRow_ = true;
  int row;
  int column;
  getyx(stdscr, row, column);
  move(LINES - 1, 0);
  clrtoeol();
  attrset(A_BOLD);
  // Short of the last cell, which would scroll some terminals.
  addnstr(notice_.c_str(), COLS - 1);
  attrset(A_NORMAL);
  move(row, column);
}

void CursesRenderer::resize() {
  if (finished_) return;
  winsize size{};
  if (ioctl(fileno(out_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      size.ws_row > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
}

void CursesRenderer::resume() {
  if (finished_) return;
  endwin();
  resize();
}

void CursesRenderer::beep() {
  if (!finished_) ::beep();
}

std::string CursesRenderer::restoreBytes() const {
  return capability("sgr0") + capability("cnorm") + capability("rmcup") +
         "\r\n";
}

void CursesRenderer::finish(const Screen* last) noexcept {
  if (finished_ || screen_ == nullptr) return;
  finished_ = true;
  if (noticeOnStatusLine_) {
    const std::string clear = capability("dsl");
    std::fputs(clear.c_str(), out_);
  }
  if (noticeInTitle_) std::fputs("\033[23;2t", out_);
  if (noticeOnBottomRow_) {
    move(LINES - 1, 0);
    clrtoeol();
    refresh();
  }
  endwin();
  if (last != nullptr && alternateScreen_) {
    const std::string text = screenAsText(*last, utf8_);
    std::fputs(text.c_str(), out_);
  }
  std::fflush(out_);
  delscreen(screen_);
  screen_ = nullptr;
}

std::string screenAsText(const Screen& model, bool utf8) {
  std::string rows[Screen::kRows];
  int lastUsed = 0;
  for (int r = 1; r <= Screen::kRows; ++r) {
    std::string raw = model.rowText(r);
    raw.erase(raw.find_last_not_of(std::string(" \0", 2)) + 1);
    for (char c : raw)
      rows[r - 1] += glyphText(static_cast<unsigned char>(c), utf8);
    if (!raw.empty()) lastUsed = r;
  }
  std::string text;
  for (int r = 0; r < lastUsed; ++r) text += rows[r] + "\n";
  return text;
}

}  // namespace cwsuite
