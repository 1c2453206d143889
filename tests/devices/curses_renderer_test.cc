/*
 * Draws screens through a curses renderer into a pseudo-terminal and checks the bytes that come
 * out at the other end. A test opens the pair at a chosen size, builds a renderer for a named
 * terminal type, fills the fixture's screen, draws it and reads the master side. Reading uses the
 * bytes up, so a drain before a draw throws away what came earlier and the next one holds that
 * draw's output alone. The last test needs no terminal: it checks the plain text made from a
 * screen.
 */
#include "devices/curses_renderer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "core/system/errors.h"

namespace cwsuite {
namespace {

// A pseudo-terminal whose slave side the renderer draws on; the test reads
// the bytes from the master side.
class RendererTest : public ::testing::Test {
 protected:
  // The size goes into the pty itself, where the renderer finds it. A failed assertion here ends
  // only this helper, not the test that called it.
  void open(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    // Each stream owns a duplicate of the slave, so closing one leaves the other stream and slave_
    // open.
    out_ = fdopen(dup(slave_), "w");
    in_ = fdopen(dup(slave_), "r");
  }
  // The guards let this run when nothing was opened. It closes the handles but does not reset the
  // fields, so a caller that opens again must clear them first. The locale belongs to the whole
  // process and is put back for the tests that follow.
  void TearDown() override {
    if (out_ != nullptr) fclose(out_);
    if (in_ != nullptr) fclose(in_);
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    std::setlocale(LC_CTYPE, "C");
  }
  // Everything written so far.
  std::string drain() {
    std::string bytes;
    pollfd p{master_, POLLIN, 0};
    char buffer[4096];
    // Silence of 50 ms counts as the end of the output; bytes that come later fall into the next
    // drain.
    while (poll(&p, 1, 50) > 0) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }
  // Position of `needle` in `bytes` at or after `from`; fails when absent.
  static std::size_t at(const std::string& bytes, const std::string& needle,
                        std::size_t from = 0) {
    const std::size_t pos = bytes.find(needle, from);
    // EXPECT is used because ASSERT cannot return a value. After a miss npos is returned, and a
    // search starting from npos misses as well, so an ordered chain of searches keeps failing.
    EXPECT_NE(pos, std::string::npos)
        << testing::PrintToString(needle) << " not in "
        << testing::PrintToString(bytes);
    return pos;
  }

  int master_ = -1;
  int slave_ = -1;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  Screen screen_;
};

TEST_F(RendererTest, ColourChangesBecomeTheTerminalsColourSequences) {
  open(80, 25);
  CursesRenderer renderer("xterm-256color", out_, in_, false);
  // The start-up sequences are dropped here, so that the searches below see only what the draw
  // sent.
  drain();
  screen_.setColor(4, 0);  // red on black
  screen_.write("R");
  screen_.setColor(12, 1);  // bright red on blue
  screen_.write("B");
  screen_.setColor(22, 7);  // blinking brown on light grey
  screen_.write("K");
  renderer.draw(screen_, false);
  const std::string bytes = drain();
  // The screen's colour numbers are not the terminal's: 4 comes out as 31, 12 as 91 and background
  // 1 as 44. The value 22 is 16 for blinking plus 6 for brown, which comes out as 33.
  const std::size_t red = at(bytes, "\x1b[31m");
  const std::size_t r = at(bytes, "R", red);
  const std::size_t bright = at(bytes, "\x1b[91m", r);
  // Foreground and background are both searched from the same letter, which leaves their order
  // open.
  at(bytes, "\x1b[44m", r);
  const std::size_t b = at(bytes, "B", bright);
  // Only the tail of the sequence is matched, so blinking may be sent alone or joined with other
  // attributes.
  const std::size_t blink = at(bytes, "5m", b);
  at(bytes, "\x1b[33m", b);
  at(bytes, "\x1b[47m", b);
  at(bytes, "K", blink);
  renderer.finish(nullptr);
}

// After the first draw only what changed is sent, on whichever rows it is:
// a new character, a colour alone; nothing when nothing changed.
TEST_F(RendererTest, LaterDrawsSendTheChangedCellsOfEveryRowAndNothingElse) {
  open(80, 25);
  CursesRenderer renderer("xterm-256color", out_, in_, false);
  screen_.locate(7, 10);
  screen_.write("Q");
  renderer.draw(screen_, false);
  drain();
  renderer.draw(screen_, false);
  // Characters that no control sequence holds.
  EXPECT_EQ(drain().find_first_of("Q#&*!"), std::string::npos);
  struct Change {
    int row;
    int column;
    char ch;
  };
  // The rows take in the top, the middle and the last two, so a draw that skips an edge row is
  // caught.
  for (const Change change : {Change{1, 1, '#'}, Change{13, 40, '&'},
                              Change{24, 79, '*'}, Change{25, 5, '!'}}) {
    screen_.locate(change.row, change.column);
    screen_.write(std::string(1, change.ch));
  }
  renderer.draw(screen_, false);
  std::string bytes = drain();
  for (const char ch : std::string("#&*!")) at(bytes, std::string(1, ch));
  // Q is still on the screen at row 7, but its cell did not change and must not be sent again.
  EXPECT_EQ(bytes.find('Q'), std::string::npos);
  // The same character in another colour.
  screen_.locate(7, 10);
  screen_.setColor(4, 0);
  screen_.write("Q");
  renderer.draw(screen_, false);
  bytes = drain();
  // The inner search gives the place of the red sequence and the outer one demands the Q after it.
  at(bytes, "Q", at(bytes, "\x1b[31m"));
  renderer.finish(nullptr);
}

TEST_F(RendererTest, BrightColoursAreBoldOnAnEightColourTerminal) {
  open(80, 25);
  CursesRenderer renderer("xterm", out_, in_, false);
  drain();
  screen_.setColor(10, 0);  // bright green
  screen_.write("G");
  renderer.draw(screen_, false);
  const std::string bytes = drain();
  const std::size_t green = at(bytes, "\x1b[32m");
  EXPECT_EQ(bytes.find("\x1b[92m"), std::string::npos);
  // rfind looks backwards from the green, so the bold must have started before it.
  EXPECT_NE(bytes.rfind("1m", green), std::string::npos)
      << "no bold before the green";
  at(bytes, "G", green);
  renderer.finish(nullptr);
}

TEST_F(RendererTest, ArrowGlyphsAreUnicodeInAUtf8Locale) {
  // Curses takes the character encoding from the locale, so this has to come before the renderer
  // is built.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  open(80, 25);
  CursesRenderer renderer("xterm-256color", out_, in_, true);
  screen_.write(std::string{24, 25, 26, 27});
  renderer.draw(screen_, false);
  at(drain(), "\u2191\u2193\u2192\u2190");
  renderer.finish(nullptr);
}

TEST_F(RendererTest, TooSmallTerminalIsRefusedBeforeAnythingIsWritten) {
  // One column short, one row short, and short in both.
  for (auto [columns, rows] :
       {std::pair{79, 25}, std::pair{80, 23}, std::pair{60, 20}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    // Each round needs a fresh pty, so the fixture is taken down by hand and its fields cleared;
    // otherwise the next teardown would close the old handles twice. The last round's pty is left
    // to the normal teardown.
    TearDown();
    out_ = in_ = nullptr;
    master_ = slave_ = -1;
    open(columns, rows);
    try {
      CursesRenderer renderer("xterm-256color", out_, in_, false);
      ADD_FAILURE() << "not refused";
    } catch (const DeviceError& e) {
      EXPECT_NE(std::string(e.what()).find("at least 80 columns and 24 rows"),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(drain(), "");
  }
}

TEST_F(RendererTest,
       FinishPrintsTheLastScreenBelowWhenTheAlternateScreenIsLeft) {
  open(80, 25);
  CursesRenderer renderer("xterm-256color", out_, in_, false);
  screen_.writeLine("Hello");
  screen_.writeLine("  world   ");
  screen_.writeLine("");
  renderer.draw(screen_, false);
  drain();
  renderer.finish(&screen_);
  const std::string bytes = drain();
  // The search for the text starts at the sequence that leaves the alternate screen, so only text
  // printed after it counts.
  const std::size_t leave = at(bytes, "\x1b[?1049l");
  // Trailing blanks and the empty rows after the last text are dropped.
  EXPECT_EQ(bytes.substr(bytes.find("Hello", leave)), "Hello\r\n  world\r\n");
}

TEST_F(RendererTest,
       FinishLeavesTheScreenAloneOnATerminalWithoutAlternateScreen) {
  open(80, 25);
  CursesRenderer renderer("linux", out_, in_, false);
  screen_.writeLine("Hello");
  renderer.draw(screen_, false);
  drain();
  renderer.finish(&screen_);
  // Without an alternate screen the drawn text stays in view, and sending it again would show it
  // twice.
  EXPECT_EQ(drain().find("Hello"), std::string::npos);
}

TEST(ScreenAsTextTest, GlyphsAsUnicodeOrAscii) {
  Screen screen;
  // The cast is needed because 0xB0 does not fit a signed char inside braces. As Unicode it
  // becomes a light shade; with no ASCII likeness it becomes a question mark.
  screen.write(std::string{24, ' ', 25, ' ', 'a', static_cast<char>(0xB0)});
  EXPECT_EQ(screenAsText(screen, true), "\u2191 \u2193 a\u2591\n");
  EXPECT_EQ(screenAsText(screen, false), "^ v a?\n");
  // A blank screen gives no text at all, not even a newline.
  EXPECT_EQ(screenAsText(Screen(), true), "");
}

}  // namespace
}  // namespace cwsuite
