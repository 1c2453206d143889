/*
 * Parses values of the paddle option and checks the source, target and settings that come out,
 * then the values that must be refused with a UsageError. Each source reads its settings in its
 * own terms, so the same word can give another number or be an error.
 */
#include "core/paddle/paddle_option.h"

#include <gtest/gtest.h>

#include "core/system/errors.h"

namespace cwsuite {
namespace {

using Source = PaddleChoice::Source;

TEST(PaddleOption, SourcesAndTheirSettings) {
  PaddleChoice s = parsePaddleOption("terminal");
  EXPECT_EQ(s.source, Source::kTerminal);
  EXPECT_EQ(s.kittyKeys.dit, KittyKey::kLeftControl);
  EXPECT_EQ(s.kittyKeys.dah, KittyKey::kRightControl);
  s = parsePaddleOption("terminal:dit=z,dah=rshift");
  // A single letter stands for its own character code, while key names such as rshift have codes
  // of their own.
  EXPECT_EQ(s.kittyKeys.dit, std::uint32_t{'z'});
  EXPECT_EQ(s.kittyKeys.dah, 57447U);

  s = parsePaddleOption("evdev:/dev/input/event7");
  EXPECT_EQ(s.source, Source::kEvdev);
  EXPECT_EQ(s.target, "/dev/input/event7");
  EXPECT_EQ(s.keyCodes.dit, KeyCodeMap::kLeftCtrl);
  EXPECT_EQ(s.keyCodes.dah, KeyCodeMap::kRightCtrl);

  // A device name with a colon of its own; settings after it.
  s = parsePaddleOption("evdev:Paddle Co: Keyer 2:dit=26,dah=27,straight=space");
  // Only the last part is taken as settings; the earlier colon stays in the name. The midi target
  // below keeps its commas in the same way.
  EXPECT_EQ(s.target, "Paddle Co: Keyer 2");
  EXPECT_EQ(s.keyCodes.dit, 26);
  EXPECT_EQ(s.keyCodes.dah, 27);
  EXPECT_EQ(s.keyCodes.straight, 57);
  s = parsePaddleOption("evdev:/dev/x:dit=rshift,dah=lalt");
  // The same rshift that gave 57447 for the terminal is 54 here.
  EXPECT_EQ(s.keyCodes.dit, 54);
  EXPECT_EQ(s.keyCodes.dah, 56);

  s = parsePaddleOption("midi:hw:1,0,0:dit=1,dah=2,channel=10");
  EXPECT_EQ(s.source, Source::kMidi);
  EXPECT_EQ(s.target, "hw:1,0,0");
  EXPECT_EQ(s.notes.dit, 1);
  EXPECT_EQ(s.notes.dah, 2);
  EXPECT_EQ(s.notes.channel, 10);

  s = parsePaddleOption("serial:/dev/ttyUSB0");
  EXPECT_EQ(s.source, Source::kSerial);
  EXPECT_EQ(s.target, "/dev/ttyUSB0");
  EXPECT_EQ(s.lines.dit, StatusLine::kCts);
  EXPECT_EQ(s.lines.dah, StatusLine::kDsr);
  s = parsePaddleOption("serial:/dev/ttyUSB0:dit=dcd,dah=ri,straight=cts");
  EXPECT_EQ(s.lines.dit, StatusLine::kDcd);
  EXPECT_EQ(s.lines.dah, StatusLine::kRi);
  EXPECT_EQ(s.lines.straight, StatusLine::kCts);
}

TEST(PaddleOption, RefusesWhatItCannotRead) {
  for (const char* value :
       {"", "joystick:/dev/js0", "evdev:", "evdev::dit=1", "midi:", "serial:/dev/ttyS0:dit=rts",
        "serial:/dev/ttyS0:dit=", "midi:hw:1:dit=128", "midi:hw:1:channel=17",
        "evdev:/dev/x:dit=ctrl", "evdev:/dev/x:dit=z", "evdev:/dev/x:dit=768", "terminal:dah=ab",
        "terminal:straight=a", "terminal:wpm=3", "terminalx",
        "evdev:/dev/x:dit=1,bogus", "evdev:/dev/x:channel=2", "serial:/dev/x:dit=cts,wpm=3"}) {
    // Several values sit just past a limit: note 128, channel 17, key code 768. Others are good
    // for another source only, such as dit=z, which the terminal takes.
    EXPECT_THROW(parsePaddleOption(value), UsageError) << value;
  }
  try {
    // The loop above already shows that this value throws; here the wording counts, which repeats
    // the option and names the bad word.
    parsePaddleOption("serial:/dev/ttyS0:dit=rts");
  } catch (const UsageError& e) {
    EXPECT_STREQ(e.what(), "--paddle=serial:/dev/ttyS0:dit=rts: 'rts' is no status line (cts, dsr, dcd or ri)");
  }
}

}  // namespace
}  // namespace cwsuite
