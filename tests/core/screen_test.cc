/*
 * Writes text to a Screen and reads back its cells, its cursor and what its observer was told.
 * Rows and columns count from 1; text flows and scrolls in rows 1 to 24, while row 25 stands
 * apart. The fixture gives each test a new blank Screen, so no test depends on another.
 */
#include "core/console/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cwsuite {
namespace {

// Keeps text and bells in one list, so a test can check their order among each other as well as
// their content.
class RecordingObserver final : public ScreenObserver {
 public:
  void textWritten(std::string_view text) override {
    // Makes a string of its own from the view, so the event stays valid after the call.
    events.emplace_back(text);
  }
  void bell() override { events.emplace_back("<bell>"); }
  std::vector<std::string> events;
};

class ScreenTest : public ::testing::Test {
 protected:
  // Fills every row with 'x' so blanks that are written show up.
  void fillWithX() {
    for (int r = 1; r <= 24; ++r) {
      screen.locate(r, 1);
      // Row 24 gets one character less, since filling its column 80 would scroll the screen and
      // leave that row blank.
      screen.write(std::string(r == 24 ? 79 : 80, 'x'));
    }
  }
  std::string trimmed(int row) const {
    std::string text = screen.rowText(row);
    // On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the whole text is
    // erased and the result is empty.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  Screen screen;
};

TEST_F(ScreenTest, StartsBlankWithTheCursorAtTheTopLeft) {
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
  for (int r = 1; r <= Screen::kRows; ++r)
    EXPECT_EQ(screen.rowText(r), std::string(80, ' '));
}

TEST_F(ScreenTest, WritingColumn80MovesTheCursorToTheNextRow) {
  struct Case {
    const char* name;
    int startColumn;
    int length;
    int row, column;  // cursor after the write
  };
  // The cursor moves on as soon as column 80 is filled, not with the next character. In the last
  // case 10 characters from column 75 fill 75 to 80 with six, and the other four leave the cursor
  // at column 5 of row 2.
  const Case cases[] = {
      {"short write", 1, 3, 1, 4},
      {"up to column 79", 1, 79, 1, 80},
      {"exactly column 80", 1, 80, 2, 1},
      {"runs past column 80", 75, 10, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.clear();
    screen.locate(1, c.startColumn);
    std::string text;
    for (int i = 0; i < c.length; ++i)
      text.push_back(static_cast<char>('a' + i % 26));
    screen.write(text);
    EXPECT_EQ(screen.row(), c.row);
    EXPECT_EQ(screen.column(), c.column);
    // Every character landed in order, the row-1 part then the row-2 part.
    std::string landed =
        screen.rowText(1).substr(static_cast<std::size_t>(c.startColumn - 1));
    landed += screen.rowText(2);
    EXPECT_EQ(landed.substr(0, text.size()), text);
  }
}

TEST_F(ScreenTest, TabWritesBlanksToTheNextEightColumnStop) {
  struct Case {
    int from;
    int row, column;  // cursor after the tab
  };
  // Stops are at columns 1, 9, 17 and so on up to 73. A tab from a stop goes on to the next one,
  // so 9 gives 17, and from 73 on the next stop would be 81, which is column 1 of the next row.
  const Case cases[] = {{1, 1, 9},   {2, 1, 9},   {8, 1, 9},  {9, 1, 17},
                        {30, 1, 33}, {72, 1, 73}, {73, 2, 1}, {80, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("tab from column " + std::to_string(c.from));
    screen.clear();
    fillWithX();
    screen.locate(1, c.from);
    screen.write("\t");
    EXPECT_EQ(screen.row(), c.row);
    EXPECT_EQ(screen.column(), c.column);
    // After a wrap the cursor's column belongs to row 2, so the blanks end at the row's edge: from
    // 73 they cover 73 to 80.
    const int end = c.row == 1 ? c.column : 81;
    for (int col = 1; col <= 80; ++col) {
      const bool blanked = col >= c.from && col < end;
      EXPECT_EQ(screen.cell(1, col).ch, blanked ? ' ' : 'x')
          << "column " << col;
    }
    EXPECT_EQ(screen.cell(2, 1).ch,
              'x');  // the wrap writes nothing on the next row
  }
}

TEST_F(ScreenTest, FourTabsAndABlankFromColumn30EraseColumns30To57) {
  fillWithX();
  screen.locate(24, 30);
  // The tabs go from 30 to 33, 41, 49 and 57, and the blank then covers 57 and leaves the cursor
  // at 58.
  screen.write("\t\t\t\t ");
  EXPECT_EQ(trimmed(24).size(), 79u);
  for (int col = 1; col <= 79; ++col) {
    EXPECT_EQ(screen.cell(24, col).ch, col >= 30 && col <= 57 ? ' ' : 'x')
        << "column " << col;
  }
  EXPECT_EQ(screen.column(), 58);
}

TEST_F(ScreenTest, CarriageReturnAndLineFeedEachEndTheLine) {
  // The "\r\n" counts as two line ends, which is why row 4 stays empty.
  screen.write("ab\rcd\nef\r\ngh");
  EXPECT_EQ(trimmed(1), "ab");
  EXPECT_EQ(trimmed(2), "cd");
  EXPECT_EQ(trimmed(3), "ef");
  EXPECT_EQ(trimmed(4), "");
  EXPECT_EQ(trimmed(5), "gh");
  EXPECT_EQ(screen.row(), 5);
  EXPECT_EQ(screen.column(), 3);
}

TEST_F(ScreenTest, TextScrollsInRows1To24AndRow25StaysBlank) {
  for (int i = 1; i <= 30; ++i) screen.writeLine("line " + std::to_string(i));
  // 30 line ends from row 1: the first 7 lines have scrolled away.
  EXPECT_EQ(trimmed(1), "line 8");
  // The end of each line written on row 24 scrolls it up to row 23, so the last line stands there
  // and row 24 is blank.
  EXPECT_EQ(trimmed(23), "line 30");
  EXPECT_EQ(trimmed(24), "");
  EXPECT_EQ(trimmed(25), "");
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);
}

TEST_F(ScreenTest, FillingRow24ScrollsAtOnce) {
  screen.locate(1, 1);
  screen.write("top");
  screen.locate(24, 1);
  screen.write(std::string(80, 'z'));
  EXPECT_EQ(trimmed(1), "");  // "top" scrolled away
  EXPECT_EQ(screen.rowText(23), std::string(80, 'z'));
  EXPECT_EQ(trimmed(24), "");
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);
}

TEST_F(ScreenTest, TextOnRow25IsKeptWhenTheRowsAboveScroll) {
  screen.locate(25, 1);
  screen.write("bottom");
  // This line end is given on row 25 itself and must not scroll that row either.
  screen.writeLine("");
  for (int i = 0; i < 30; ++i) screen.writeLine("more");
  EXPECT_EQ(trimmed(25), "bottom");
  EXPECT_EQ(screen.row(), 24);
}

TEST_F(ScreenTest, ALongStatusValueContinuesAtTheStartOfRow3) {
  fillWithX();
  screen.locate(2, 63);
  screen.write("freq: ");
  // "freq: " fills columns 63 to 68 and the value 69 to 78. Of the five blanks that follow, two
  // fit in 79 and 80 and three go to row 3, over the first three x.
  screen.write(" 731.2896 ");
  screen.write("     ");
  screen.writeLine("");
  EXPECT_EQ(screen.rowText(2).substr(62), "freq:  731.2896   ");
  EXPECT_EQ(screen.rowText(3).substr(0, 4), "   x");
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 1);
}

TEST_F(ScreenTest, ColoursApplyToTextWrittenFromThenOn) {
  screen.write("a");
  screen.setColor(16, 7);  // blinking black on light grey
  screen.write("b");
  screen.setColor(2, 0);
  // The tab starts at column 3 and blanks up to column 8, so c lands in column 9.
  screen.write("\tc");
  EXPECT_EQ(screen.cell(1, 1), (Cell{'a', 7, 0}));
  EXPECT_EQ(screen.cell(1, 2), (Cell{'b', 16, 7}));
  EXPECT_EQ(screen.cell(1, 3),
            (Cell{' ', 2, 0}));  // the tab's blanks take the colour too
  EXPECT_EQ(screen.cell(1, 9), (Cell{'c', 2, 0}));
  // A row's cells are the same cells.
  for (int col = 1; col <= Screen::kColumns; ++col)
    EXPECT_EQ(screen.rowCells(1)[static_cast<std::size_t>(col - 1)], screen.cell(1, col));
  screen.setColor(14, 1);
  // Clearing fills the cells with the colour set last, row 25 included, and puts the cursor back
  // at the top left.
  screen.clear();
  EXPECT_EQ(screen.cell(25, 80), (Cell{' ', 14, 1}));
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
}

TEST_F(ScreenTest, BellRingsAndWritesNothing) {
  RecordingObserver observer;
  screen.setObserver(&observer);
  // The literal is in two pieces because b is a hex digit: in one piece it would be read as part
  // of the \x escape.
  screen.write(
      "a\x07"
      "b");
  EXPECT_EQ(trimmed(1), "ab");
  EXPECT_EQ(observer.events, (std::vector<std::string>{"a", "<bell>", "b"}));
}

TEST_F(ScreenTest, ObserverGetsTheTextWithLineEndsAsCrLf) {
  RecordingObserver observer;
  screen.setObserver(&observer);
  screen.write("x\ny\rz");
  screen.writeLine("end");
  screen.writeLine("");
  // One write gives one event however many line ends it holds. writeLine reports its text and its
  // line end apart, and for an empty text the line end alone.
  EXPECT_EQ(observer.events,
            (std::vector<std::string>{"x\r\ny\r\nz", "end", "\r\n", "\r\n"}));
}

TEST_F(ScreenTest, PcArrowGlyphsAreStoredAsSuch) {
  // These codes lie below the blank, yet unlike the tab and line ends each is stored as a
  // character and takes a column.
  screen.write(std::string{24, 25, 26, 27});
  EXPECT_EQ(screen.rowText(1).substr(0, 4), (std::string{24, 25, 26, 27}));
  EXPECT_EQ(screen.column(), 5);
}

TEST_F(ScreenTest, LocateKeepsTheCursorOnTheScreen) {
  screen.locate(0, 99);
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 80);
  // Row 30 is brought back to 25, not 24: locate can reach the row that does not scroll.
  screen.locate(30, -4);
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.column(), 1);
}

TEST_F(ScreenTest, EveryChangeMovesTheVersionOn) {
  auto v = screen.version();
  screen.write("a");
  EXPECT_GT(screen.version(), v);
  v = screen.version();
  // Moving the cursor counts as a change even though no cell differs.
  screen.locate(3, 3);
  EXPECT_GT(screen.version(), v);
  v = screen.version();
  screen.clear();
  EXPECT_GT(screen.version(), v);
}

}  // namespace
}  // namespace cwsuite
