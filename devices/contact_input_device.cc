/*
 * Turns a paddle choice into the device input for its source, which the caller then owns. Each
 * input gets the same target and clock, but its own part of the choice: key codes, notes or lines.
 */
#include "devices/contact_input_device.h"

#include "core/system/errors.h"
#include "devices/event_record_input.h"
#include "devices/midi_contact_input.h"
#include "devices/serial_contact_input.h"

namespace cwsuite {

std::unique_ptr<ContactInput> openContactInput(const PaddleChoice& choice, Clock& clock) {
  switch (choice.source) {
    case PaddleChoice::Source::kEvdev:
      return std::make_unique<EventRecordInput>(choice.target, choice.keyCodes, clock);
    case PaddleChoice::Source::kMidi:
      return std::make_unique<MidiContactInput>(choice.target, choice.notes, clock);
    case PaddleChoice::Source::kSerial:
      return std::make_unique<SerialContactInput>(choice.target, choice.lines, clock);
    // Leaves the switch for the throw below, as a value outside the enumerators would.
    case PaddleChoice::Source::kTerminal:
      break;
  }
  throw DeviceError("the terminal's keys are read by its session (devices/terminal_paddle.h)");
}

}  // namespace cwsuite
