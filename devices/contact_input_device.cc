#include "devices/contact_input_device.h"

#include "core/system/errors.h"
#include "devices/event_record_input.h"
#include "devices/midi_contact_input.h"
#include "devices/serial_contact_input.h"

namespace cwsuite {

std::unique_ptr<ContactInput> openContactInput(const PaddleSpec& spec, Clock& clock) {
  switch (spec.source) {
    case PaddleSpec::Source::kEvdev:
      return std::make_unique<EventRecordInput>(spec.target, spec.keyCodes, clock);
    case PaddleSpec::Source::kMidi:
      return std::make_unique<MidiContactInput>(spec.target, spec.notes, clock);
    case PaddleSpec::Source::kSerial:
      return std::make_unique<SerialContactInput>(spec.target, spec.lines, clock);
    case PaddleSpec::Source::kTerminal:
      break;
  }
  throw DeviceError("the terminal's keys are read by its session (devices/terminal_paddle.h)");
}

}  // namespace cwsuite
