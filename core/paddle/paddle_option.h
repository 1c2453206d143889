// The --paddle=SOURCE option: where a hand key's contacts come from and which
// key, note or status line is which contact. Pure parsing; the devices are
// opened by devices/contact_input_device.h. Any thread.
//
//   terminal[:dit=KEY,dah=KEY]         the terminal's keys, under the kitty
//                                      keyboard protocol
//   evdev:PATH|NAME[:dit=KEY,dah=KEY,straight=KEY]
//                                      an input device, or a file or FIFO of
//                                      its records
//   midi:DEVICE[:dit=N,dah=N,straight=N,channel=N]
//                                      ALSA raw MIDI ("virtual" for a
//                                      sequencer port to connect to)
//   serial:PATH[:dit=LINE,dah=LINE,straight=LINE]
//                                      modem status lines: cts, dsr, dcd, ri
// KEY: lctrl, rctrl, lshift, rshift, lalt, ralt or space; else a Linux key
// code (evdev), or a character or a kitty key code (terminal). The defaults: Left Ctrl dit, Right Ctrl dah;
// MIDI notes 60 and 62 on any channel; serial dit=cts, dah=dsr.
#pragma once

#include <string>
#include <string_view>

#include "core/paddle/event_record_decoder.h"
#include "core/paddle/kitty_key_decoder.h"
#include "core/paddle/midi_note_decoder.h"

namespace cwsuite {

enum class StatusLine { kNone, kCts, kDsr, kDcd, kRi };

struct SerialLineMap {
  StatusLine dit = StatusLine::kCts;
  StatusLine dah = StatusLine::kDsr;
  StatusLine straight = StatusLine::kNone;
};

struct PaddleChoice {
  enum class Source { kTerminal, kEvdev, kMidi, kSerial };
  Source source = Source::kEvdev;
  std::string target;  // the path, device name or MIDI device
  KittyContactMap kittyKeys;
  KeyCodeMap keyCodes;
  MidiNoteMap notes;
  SerialLineMap lines;
};

// Throws cwsuite::UsageError naming what is wrong.
PaddleChoice parsePaddleOption(std::string_view value);

}  // namespace cwsuite
