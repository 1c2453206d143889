// Terminal bytes, split at fuzzer-chosen points with quiet gaps between them,
// through the key decoder: every event is a well-formed PC key, and after a
// long enough quiet nothing is held back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/console/key_decoder.h"

namespace {

void check(const std::vector<cwsuite::InputEvent>& events) {
  for (const cwsuite::InputEvent& e : events) {
    if (e.kind != cwsuite::InputEvent::Kind::kKey && e.kind != cwsuite::InputEvent::Kind::kBreak) {
      std::abort();
    }
    if (e.kind != cwsuite::InputEvent::Kind::kKey) continue;
    // One ordinary character, or character 0 and a scan code.
    if (e.key.size() == 2 ? e.key[0] != '\0' : e.key.size() != 1) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cwsuite::KeyDecoder decoder(cwsuite::fallbackKeySequences());
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Byte 0xFF marks a read boundary followed by a quiet gap of the next byte
  // in milliseconds, so the fuzzer explores sequences cut across reads.
  while (!bytes.empty()) {
    const std::size_t cut = bytes.find('\xFF');
    check(decoder.feed(bytes.substr(0, cut)));
    if (cut == std::string_view::npos) break;
    bytes.remove_prefix(cut + 1);
    const int quietMs = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
    if (!bytes.empty()) bytes.remove_prefix(1);
    check(decoder.elapse(std::chrono::milliseconds(quietMs)));
  }
  check(decoder.elapse(std::chrono::seconds(1)));
  if (decoder.waiting()) std::abort();
  return 0;
}
