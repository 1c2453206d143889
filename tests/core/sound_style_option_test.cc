// The options that shape the sound: values taken, values refused with their
// bounds named, and the outputs each applies to.
#include "core/sound/sound_style_option.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/system/errors.h"

namespace {

using Parse = std::function<void(std::string_view, core::SoundStyle&)>;

// One style goes through all the parsers in turn, each setting its own field. Most of the values
// are the very ends of their ranges, which are included.
TEST(SoundStyleOptionTest, TakesValuesWithinTheirBounds) {
  core::SoundStyle style;
  core::parseRateOption("8000", style);
  EXPECT_EQ(style.rate, 8000);
  core::parseRateOption("96000", style);
  EXPECT_EQ(style.rate, 96000);
  core::parseRiseOption("1", style);
  // The option is in milliseconds and the field in seconds, so 2.5 becomes 0.0025; the comparison
  // allows for rounding in that conversion.
  EXPECT_DOUBLE_EQ(style.riseSeconds, 0.001);
  core::parseRiseOption("2.5", style);
  EXPECT_DOUBLE_EQ(style.riseSeconds, 0.0025);
  core::parseNoiseOption("-10", style);
  EXPECT_EQ(style.noiseDb, -10);
  core::parseNoiseOption("12.5", style);
  EXPECT_EQ(style.noiseDb, 12.5);
  core::parseQsbOption("600", style);
  EXPECT_EQ(style.fadeSeconds, 600);
  // The largest unsigned 64-bit number, 2^64 - 1, which a signed or floating-point parse would not
  // keep exactly.
  core::parseSeedOption("18446744073709551615", style);
  EXPECT_EQ(style.seed, 18446744073709551615ULL);
  core::parseQualityOption("0", style);
  EXPECT_EQ(style.quality, 0);
}

TEST(SoundStyleOptionTest, RefusesValuesOutsideTheirBoundsNamingThem) {
  struct Case {
    Parse parse;
    const char* value;
    const char* named;  // in the message
  };
  // Numbers sit just outside a bound or have the wrong form. "nan" needs its own case because it
  // compares false with both bounds, so a check for below or above would let it through. The last
  // seed is 2^64, one more than fits.
  const Case cases[] = {
      {core::parseRateOption, "7999",
       "--rate=7999: give a whole number of hertz from 8000 to 96000"},
      {core::parseRateOption, "96001", "from 8000 to 96000"},
      {core::parseRateOption, "44100.5", "whole number"},
      {core::parseRateOption, "", "--rate="},
      {core::parseRiseOption, "0.9",
       "--rise=0.9: give a number from 1 to 10 milliseconds"},
      {core::parseRiseOption, "11", "from 1 to 10"},
      {core::parseRiseOption, "5ms", "--rise=5ms"},
      {core::parseRiseOption, "nan", "from 1 to 10"},
      {core::parseNoiseOption, "-11",
       "--noise=-11: give a number from -10 to 60 dB"},
      {core::parseNoiseOption, "inf", "from -10 to 60 dB"},
      {core::parseQsbOption, "0.5",
       "--qsb=0.5: give a number from 1 to 600 seconds"},
      {core::parseSeedOption, "-1", "--seed=-1: give a whole number"},
      {core::parseSeedOption, "18446744073709551616", "whole number"},
      {core::parseQualityOption, "11",
       "--quality=11: give a whole number from 0 (smallest) to 10 (best)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    core::SoundStyle style;
    // A copy taken before the call shows that a refused value leaves the style as it was, with
    // nothing half written.
    const core::SoundStyle before = style;
    try {
      c.parse(c.value, style);
      ADD_FAILURE() << "taken";
    } catch (const core::UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(style, before);
  }
}

// The last argument tells whether a rate was asked for: true passes with a file and is refused
// with a default-constructed choice.
TEST(SoundStyleOptionTest, RateOnlyForFilesQualityOnlyForLossyFiles) {
  const auto file = [](const char* name) {
    core::SoundChoice choice;
    choice.kind = core::SoundChoice::Kind::kFile;
    choice.name = name;
    return choice;
  };
  core::SoundStyle plain;
  core::SoundStyle quality;
  quality.quality = 5;
  // Taken.
  EXPECT_NO_THROW(core::checkSoundStyle(plain, file("a.wav"), true));
  EXPECT_NO_THROW(core::checkSoundStyle(plain, core::SoundChoice{}, false));
  // The file's extension decides, whatever its case or directory: "a.OPUS" counts as lossy.
  for (const char* name : {"a.ogg", "a.OPUS", "x/y.mp3"}) {
    EXPECT_NO_THROW(core::checkSoundStyle(quality, file(name), false)) << name;
  }
  // Refused.
  EXPECT_THROW(core::checkSoundStyle(plain, core::SoundChoice{}, true),
               core::UsageError);
  // WAV and FLAC are lossless, so a quality means nothing to them. "mp3" without a dot is a bare
  // file name, not an extension, and is refused too.
  for (const char* name : {"a.wav", "a.flac", "mp3"}) {
    EXPECT_THROW(core::checkSoundStyle(quality, file(name), false),
                 core::UsageError)
        << name;
  }
  EXPECT_THROW(core::checkSoundStyle(quality, core::SoundChoice{}, false),
               core::UsageError);
}

}  // namespace
