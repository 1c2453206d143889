// Bytes as raw MIDI, cut into reads at fuzzer-chosen points: the same events
// however the stream is cut, each of a mapped note.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/paddle/midi_note_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t step = data[0] % 7 + 1;
  const cwsuite::TimePoint at(std::chrono::seconds(1));
  cwsuite::MidiNoteDecoder whole({.dit = 60, .dah = 62, .straight = 64, .channel = data[0] % 17});
  cwsuite::MidiNoteDecoder cut({.dit = 60, .dah = 62, .straight = 64, .channel = data[0] % 17});
  const std::vector<cwsuite::ContactEvent> want = whole.feed(bytes, at);
  std::vector<cwsuite::ContactEvent> got;
  for (std::size_t i = 0; i < bytes.size(); i += step) {
    for (const cwsuite::ContactEvent& e : cut.feed(bytes.substr(i, step), at)) got.push_back(e);
  }
  if (got != want || want.size() > bytes.size() / 2) std::abort();
  return 0;
}
