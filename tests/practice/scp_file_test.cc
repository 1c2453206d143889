// Super-check-partial files: the calls kept, comments and blanks passed
// over, damaged and empty files refused by name.
#include "practice/scp_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/memory_file_system.h"

namespace {

using cwsuite::practice::ScpFile;

// Mixes CRLF and LF line ends, an indented lower-case call and a last line with no line end; the
// expected list shows calls trimmed, put in upper case and kept in file order.
TEST(ScpFileTest, CallsAreKeptInOrderAndCommentsAndBlanksPassedOver) {
  const ScpFile f = ScpFile::parse(
      "# Check partial file\r\n#Date 2026-12-01\r\n\r\nW1AW\r\n  dl1abc  \n"
      "VP2E/DL1ABC\nK1AB/P", "MASTER.SCP");
  EXPECT_EQ(f.calls(), (std::vector<std::string>{"W1AW", "DL1ABC",
                                                 "VP2E/DL1ABC", "K1AB/P"}));
}

TEST(ScpFileTest, ADamagedFileIsRefusedNamingItAndTheLine) {
  struct Case {
    const char* name;
    // A string with its length given, because W1AW, a line end, a zero byte and a line end make 7
    // bytes and a plain C string would stop at the zero.
    std::string text;
    const char* message;
  } cases[] = {
      {"two calls on a line", "W1AW\nK1AB DL1ABC\n", "x.scp: line 2 "},
      {"no digit", "W1AW\nHELLO\n", "x.scp: line 2 "},
      {"bytes of another file", std::string("\x7f" "ELF\x02\x01", 6),
       "x.scp: line 1 "},
      {"a zero byte", std::string("W1AW\n\0\n", 7), "x.scp: line 2 "},
      {"a word processor's line", "W1AW\nK1AB,DL1ABC\n", "x.scp: line 2 "},
      {"a line too long", "W1AW1234567890123456789\n", "x.scp: line 1 "},
      {"empty", "", "x.scp: no callsign"},
      {"comments only", "# nothing\n\n# more\n", "x.scp: no callsign"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ScpFile::parse(c.text, "x.scp");
      ADD_FAILURE() << "taken";
    } catch (const cwsuite::RunTimeError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(ScpFileTest, AFileIsReadThroughTheFileSystemAndAMissingOneNamed) {
  test_support::MemoryFileSystem files;
  files.add("calls.scp", "# calls\nOH2BH\n");
  EXPECT_EQ(ScpFile::read(files, "calls.scp").calls(),
            std::vector<std::string>{"OH2BH"});
  try {
    ScpFile::read(files, "gone.scp");
    ADD_FAILURE() << "opened";
  } catch (const cwsuite::RunTimeError& e) {
    // Compared whole: the file name, then the reason.
    EXPECT_EQ(std::string(e.what()), "gone.scp: File not found");
  }
}

}  // namespace
