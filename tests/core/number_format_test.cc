/*
 * Checks the text that formatNumber gives for a float: a blank or minus sign, at most seven
 * significant digits and a closing blank. One table covers plain and exponent forms, chained
 * pitches bring in values with accumulated rounding, and the last test reads the text back to
 * limit the loss.
 */
#include "core/console/number_format.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace cwsuite {
namespace {

struct FormatCase {
  float value;
  std::string text;
};

TEST(FormatNumber, WritesTheShortestFormWithABlankOrSignAndABlankAfter) {
  // The form depends on the digits needed, not on size alone. 1e-7 fits in seven decimal places
  // and stays .0000001, but 1.5e-7 needs eight and becomes 1.5E-07. At the upper end 9999999 is
  // still plain and 10000000 is not. Negative zero loses its sign.
  const std::vector<FormatCase> cases = {
      {600, " 600 "},
      {662.4f, " 662.4 "},
      {731.2896f, " 731.2896 "},
      {807.3436f, " 807.3436 "},
      {543.4783f, " 543.4783 "},
      {20, " 20 "},
      {21, " 21 "},
      {12.5f, " 12.5 "},
      {0, " 0 "},
      {-0.0f, " 0 "},
      {-1, "-1 "},
      {-3, "-3 "},
      {1086.34f, " 1086.34 "},
      {914.112f, " 914.112 "},
      {679.3478f, " 679.3478 "},
      {828, " 828 "},
      {750, " 750 "},
      {0.5f, " .5 "},
      {-0.25f, "-.25 "},
      {0.1f, " .1 "},
      {32767, " 32767 "},
      {9999999, " 9999999 "},
      {1234567.5f, " 1234568 "},
      {0.0000001f, " .0000001 "},
      {10000000, " 1E+07 "},
      {12345678, " 1.234568E+07 "},
      {16777216, " 1.677722E+07 "},
      {1e20f, " 1E+20 "},
      {-2.5e30f, "-2.5E+30 "},
      {1.5e-7f, " 1.5E-07 "},
      {1e-20f, " 1E-20 "},
      {0.012345678f, " 1.234568E-02 "},
      {std::numeric_limits<float>::infinity(), " Inf "},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formatNumber(c.value), c.text);
  }
}

// The pitches reached by the arrow keys are computed in single precision; their
// shortest forms can need 8 or 9 digits and are rounded to 7.
TEST(FormatNumber, WritesThePitchesOfTheArrowKeysInSevenDigits) {
  struct Chain {
    float start;
    float factor;
    bool up;
    std::vector<std::string> texts;
  };
  const std::vector<Chain> chains = {
      {600,
       1.104f,
       true,
       {" 662.4 ", " 731.2896 ", " 807.3436 ", " 891.3074 ", " 984.0033 ",
        " 1086.34 "}},
      {600,
       1.104f,
       false,
       {" 543.4783 ", " 492.2811 ", " 445.9068 ", " 403.9011 ", " 365.8524 "}},
      {750, 1.104f, true, {" 828 ", " 914.112 "}},
      {750, 1.104f, false, {" 679.3478 "}},
  };
  for (const Chain& chain : chains) {
    float pitch = chain.start;
    for (const std::string& text : chain.texts) {
      // Each step goes on from the unrounded float, not from the text. Upwards 600 x 1.104 =
      // 662.4, then 662.4 x 1.104 = 731.2896; downwards 600 / 1.104 = 543.4783.
      pitch = chain.up ? pitch * chain.factor : pitch / chain.factor;
      SCOPED_TRACE(text);
      EXPECT_EQ(formatNumber(pitch), text);
    }
  }
}

TEST(FormatNumber, ReadsBackAsTheSameFloatWhenSevenDigitsSuffice) {
  for (float value : {0.3f, 123.456f, 1.0f / 3.0f, 98765.43f, 7.0e-5f}) {
    std::string text = formatNumber(value);
    SCOPED_TRACE(text);
    // Digits beyond 7 are never written.
    int digits = 0;
    // Exponent digits do not count, so the text is cut at the E. Without an E, find returns npos
    // and the whole text is used.
    for (char ch : text.substr(0, text.find('E')))
      digits += ch >= '0' && ch <= '9';
    EXPECT_LE(digits, 7);
    // stof skips the blank in front and stops at the one behind. Seven digits cannot restore every
    // float, hence the tolerance of one part in a million.
    EXPECT_NEAR(std::stof(text), value, value * 1e-6f);
  }
}

}  // namespace
}  // namespace cwsuite
