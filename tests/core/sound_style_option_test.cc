// The options that shape the sound: values taken, values refused with their
// bounds named, and the outputs each applies to.
#include "core/sound/sound_style_option.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/system/errors.h"

namespace {

using Parse = std::function<void(std::string_view, cwsuite::SoundStyle&)>;

// One style goes through all the parsers, each setting its own field. The values are mostly the
// bounds themselves, which shows that the ranges include their ends.
TEST(SoundStyleOptionTest, TakesValuesWithinTheirBounds) {
  cwsuite::SoundStyle style;
  cwsuite::parseRateOption("8000", style);
  EXPECT_EQ(style.rate, 8000);
  cwsuite::parseRateOption("96000", style);
  EXPECT_EQ(style.rate, 96000);
  cwsuite::parseRiseOption("1", style);
  // The option is given in milliseconds and stored in seconds, so 2.5 becomes 0.0025. The
  // comparison allows for the rounding of that conversion.
  EXPECT_DOUBLE_EQ(style.riseSeconds, 0.001);
  cwsuite::parseRiseOption("2.5", style);
  EXPECT_DOUBLE_EQ(style.riseSeconds, 0.0025);
  cwsuite::parseNoiseOption("-10", style);
  EXPECT_EQ(style.noiseDb, -10);
  cwsuite::parseNoiseOption("12.5", style);
  EXPECT_EQ(style.noiseDb, 12.5);
  cwsuite::parseQsbOption("600", style);
  EXPECT_EQ(style.fadeSeconds, 600);
  // The largest 64-bit unsigned value, 2^64 - 1. Parsing through a signed integer or a double
  // would refuse or round it.
  cwsuite::parseSeedOption("18446744073709551615", style);
  EXPECT_EQ(style.seed, 18446744073709551615ULL);
  cwsuite::parseQualityOption("0", style);
  EXPECT_EQ(style.quality, 0);
  // An empty value is taken here and stands for the default rate of crashes, while an empty --rate
  // is refused below.
  cwsuite::parseCrashesOption("", style);
  EXPECT_EQ(style.crashesPerMinute, cwsuite::kDefaultCrashesPerMinute);
  cwsuite::parseCrashesOption("600", style);
  EXPECT_EQ(style.crashesPerMinute, 600);
  cwsuite::parseDriftOption("0", style);
  EXPECT_EQ(style.driftHertz, 0);
  cwsuite::parseDriftOption("12.5", style);
  EXPECT_EQ(style.driftHertz, 12.5);
  cwsuite::parseChirpOption("-200", style);
  EXPECT_EQ(style.chirpHertz, -200);
}

TEST(SoundStyleOptionTest, RefusesValuesOutsideTheirBoundsNamingThem) {
  struct Case {
    Parse parse;
    const char* value;
    const char* named;  // in the message
  };
  // The longer texts pin the start of the message, with the option and value as typed; the shorter
  // ones only a part of it. "nan" needs its own case because it compares false with both bounds,
  // so a check for below 1 or above 10 alone would let it pass. The seed 18446744073709551616 is
  // one more than the largest taken above.
  const Case cases[] = {
      {cwsuite::parseRateOption, "7999",
       "--rate=7999: give a whole number of hertz from 8000 to 96000"},
      {cwsuite::parseRateOption, "96001", "from 8000 to 96000"},
      {cwsuite::parseRateOption, "44100.5", "whole number"},
      {cwsuite::parseRateOption, "", "--rate="},
      {cwsuite::parseRiseOption, "0.9",
       "--rise=0.9: give a number from 1 to 10 milliseconds"},
      {cwsuite::parseRiseOption, "11", "from 1 to 10"},
      {cwsuite::parseRiseOption, "5ms", "--rise=5ms"},
      {cwsuite::parseRiseOption, "nan", "from 1 to 10"},
      {cwsuite::parseNoiseOption, "-11",
       "--noise=-11: give a number from -10 to 60 dB"},
      {cwsuite::parseNoiseOption, "inf", "from -10 to 60 dB"},
      {cwsuite::parseQsbOption, "0.5",
       "--qsb=0.5: give a number from 1 to 600 seconds"},
      {cwsuite::parseSeedOption, "-1", "--seed=-1: give a whole number"},
      {cwsuite::parseSeedOption, "18446744073709551616", "whole number"},
      {cwsuite::parseCrashesOption, "0.5",
       "--crashes=0.5: give a number from 1 to 600 a minute"},
      {cwsuite::parseDriftOption, "-1",
       "--drift=-1: give a number from 0 to 100 Hz"},
      {cwsuite::parseDriftOption, "101", "from 0 to 100 Hz"},
      {cwsuite::parseChirpOption, "201",
       "--chirp=201: give a number from -200 to 200 Hz"},
      {cwsuite::parseChirpOption, "fast", "--chirp=fast"},
      {cwsuite::parseQualityOption, "11",
       "--quality=11: give a whole number from 0 (smallest) to 10 (best)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    cwsuite::SoundStyle style;
    // Kept to show that a refused value leaves the style as it was: a parser must check before it
    // stores.
    const cwsuite::SoundStyle before = style;
    try {
      c.parse(c.value, style);
      ADD_FAILURE() << "taken";
    } catch (const cwsuite::UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(style, before);
  }
}

// The last argument tells whether a rate was given. The plain style is the same in the taken and
// the refused call, so only this flag and the kind of output can decide about the rate.
TEST(SoundStyleOptionTest, RateOnlyForFilesQualityOnlyForLossyFiles) {
  const auto file = [](const char* name) {
    cwsuite::SoundChoice choice;
    choice.kind = cwsuite::SoundChoice::Kind::kFile;
    choice.name = name;
    return choice;
  };
  cwsuite::SoundStyle plain;
  cwsuite::SoundStyle quality;
  // The plain style passes with "a.wav" and this one does not, so a quality the user never set
  // must be told apart from one that was.
  quality.quality = 5;
  // Taken.
  EXPECT_NO_THROW(cwsuite::checkSoundStyle(plain, file("a.wav"), true));
  EXPECT_NO_THROW(cwsuite::checkSoundStyle(plain, cwsuite::SoundChoice{}, false));
  // The file's ending decides, in either case and behind a directory.
  for (const char* name : {"a.ogg", "a.OPUS", "x/y.mp3"}) {
    EXPECT_NO_THROW(cwsuite::checkSoundStyle(quality, file(name), false)) << name;
  }
  // Refused.
  EXPECT_THROW(cwsuite::checkSoundStyle(plain, cwsuite::SoundChoice{}, true),
               cwsuite::UsageError);
  // Two lossless formats, and a name that is "mp3" without a dot and so has no ending at all.
  for (const char* name : {"a.wav", "a.flac", "mp3"}) {
    EXPECT_THROW(cwsuite::checkSoundStyle(quality, file(name), false),
                 cwsuite::UsageError)
        << name;
  }
  // No file at all, so there is nothing a quality could apply to, even with no rate given.
  EXPECT_THROW(cwsuite::checkSoundStyle(quality, cwsuite::SoundChoice{}, false),
               cwsuite::UsageError);
}

}  // namespace
