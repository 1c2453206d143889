/*
 * Checks how one typed line turns into a text field, a single-precision number or an edited
 * string. Two tables run parseTextField and parseNumberField on whole lines, with no keyboard or
 * screen involved. The fixture feeds keys one by one to a LineEditor and compares both the line it
 * hands back and the text it echoes.
 */
#include "core/console/line_editor.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <optional>
#include <string>
#include <vector>

namespace cwsuite {
namespace {

struct TextCase {
  const char* name;
  std::string line;
  // nullopt means the line is refused. That differs from an empty string: a line of blanks is
  // accepted as an empty field.
  std::optional<std::string> field;
};

TEST(ParseTextField, TakesOneFieldOrRefusesTheLine) {
  const std::vector<TextCase> cases = {
      {"empty", "", ""},
      {"plain", "random", "random"},
      {"blanks around dropped", "   random   ", "random"},
      {"leading tabs dropped", "\t \tMORSE.TXT", "MORSE.TXT"},
      {"inner blanks kept", "my file.txt", "my file.txt"},
      {"only blanks", "    ", ""},
      {"comma refused", "a,b", std::nullopt},
      {"trailing comma refused", "abc,", std::nullopt},
      {"numbers with comma refused", "1,2", std::nullopt},
      {"quoted keeps blanks and comma", "  \" a, b \"", " a, b "},
      {"quoted then blanks", "\"x\"   ", "x"},
      {"quoted then text refused", "\"x\"y", std::nullopt},
      {"quoted then comma refused", "\"x\",y", std::nullopt},
      {"unclosed quote runs to the end", "\"abc, d ", "abc, d "},
      {"empty quotes", "\"\"", ""},
      {"quote inside a plain field kept", "ab\"c", "ab\"c"},
      {"yes", " yes", "yes"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseTextField(c.line), c.field);
  }
}

struct NumberCase {
  const char* name;
  std::string line;
  NumberField::Status status;
  // Compared only when status is kOk, so the zeros in the other rows claim nothing about the
  // value.
  float value;
};

TEST(ParseNumberField, ReadsSinglePrecisionNumbers) {
  using S = NumberField::Status;
  // D serves as an exponent letter like E, so 2D+1 is 2 x 10 = 20. Overflow is kept apart from
  // redo: 1e40 is well formed but above FLT_MAX, about 3.4e38. Too small is no error, and 1e-60
  // becomes an accepted zero.
  const std::vector<NumberCase> cases = {
      {"empty is zero", "", S::kOk, 0},
      {"blanks only is zero", "   ", S::kOk, 0},
      {"whole", "20", S::kOk, 20},
      {"fraction", "12.5", S::kOk, 12.5f},
      {"one point zero", "1.0", S::kOk, 1},
      {"negative", "-5", S::kOk, -5},
      {"plus sign", "+7", S::kOk, 7},
      {"blanks around", "  99.5  ", S::kOk, 99.5f},
      {"leading point", ".5", S::kOk, 0.5f},
      {"trailing point", "3.", S::kOk, 3},
      {"exponent", "1.5E2", S::kOk, 150},
      {"lower exponent, sign", "25e-1", S::kOk, 2.5f},
      {"D exponent", "2D+1", S::kOk, 20},
      {"rounds to float", "0.1", S::kOk, 0.1f},
      {"largest float", "3.4028234e38", S::kOk, FLT_MAX},
      {"too small is zero", "1e-60", S::kOk, 0},
      {"letters", "fast", S::kRedo, 0},
      {"digits then letters", "12abc", S::kRedo, 0},
      {"two numbers", "1,2", S::kRedo, 0},
      {"inner blank", "1 2", S::kRedo, 0},
      {"sign alone", "-", S::kRedo, 0},
      {"point alone", ".", S::kRedo, 0},
      {"exponent without digits", "1E", S::kRedo, 0},
      {"two signs", "--1", S::kRedo, 0},
      {"hex is not a number", "0x10", S::kRedo, 0},
      {"infinity spelled is not a number", "inf", S::kRedo, 0},
      {"quoted is not a number", "\"5\"", S::kRedo, 0},
      {"overflow", "1e40", S::kOverflow, 0},
      {"negative overflow", "-1E39", S::kOverflow, 0},
      {"huge exponent", "1e99999999999", S::kOverflow, 0},
      {"many digits", std::string(60, '9'), S::kOverflow, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    const NumberField field = parseNumberField(c.line);
    EXPECT_EQ(field.status, c.status);
    if (c.status == S::kOk) {
      // Compares without tolerance: 0.1 must give the very float that the literal 0.1f gives.
      EXPECT_EQ(field.value, c.value);
    }
  }
}

class LineEditorTest : public ::testing::Test {
 protected:
  // Returns what the last key produced, because each feed overwrites the result before it. Enter
  // therefore has to be the last key in the list, or its line is lost.
  std::optional<std::string> type(const std::vector<PcKey>& keys) {
    std::optional<std::string> line;
    for (const PcKey& key : keys) line = editor_.feed(key);
    return line;
  }
  // Declared before the editor, whose callback appends to it, so it exists for the editor's whole
  // life.
  std::string echoed_;
  LineEditor editor_{[this](std::string_view text) { echoed_ += text; }};
};

TEST_F(LineEditorTest, EchoesTypedCharactersAndEndsOnEnter) {
  EXPECT_EQ(type({"a", "b"}), std::nullopt);
  // The a and b from the previous call are still in the editor, so a line may be built over
  // several calls. Enter itself echoes nothing.
  EXPECT_EQ(type({"\r"}), "ab");
  EXPECT_EQ(echoed_, "ab");
}

TEST_F(LineEditorTest, BackspaceErasesTheLastCharacterOnly) {
  // The first Backspace finds an empty line, the second removes b, and c then follows a. In the
  // echo an erase is three characters: step back, overwrite with a blank, step back again.
  EXPECT_EQ(type({"\b", "a", "b", "\b", "c", "\r"}), "ac");
  // Backspace on an empty line echoes nothing.
  EXPECT_EQ(echoed_, "ab\b \bc");
}

TEST_F(LineEditorTest, IgnoresKeysWithoutAnOrdinaryCharacter) {
  EXPECT_EQ(
      type({"1", scanKey(scan::kLeft), scanKey(scan::kF1), "\x1b", "2", "\r"}),
      "12");
  EXPECT_EQ(echoed_, "12");
}

TEST_F(LineEditorTest, StartsAFreshLineAfterEnter) {
  type({"x", "\r"});
  // If the x of the finished line stayed in the editor, this would return xy.
  EXPECT_EQ(type({"y", "\r"}), "y");
}

}  // namespace
}  // namespace cwsuite
