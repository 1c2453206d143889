// Terminal bytes through the kitty protocol decoder, cut into reads at
// fuzzer-chosen points: the same keys however they are cut, each well
// formed; and through the terminal filter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/paddle/kitty_key_decoder.h"
#include "core/paddle/kitty_terminal_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t step = data[0] % 13 + 1;
  cwsuite::KittyKeyDecoder whole, cut;
  const std::vector<cwsuite::KittyKey> want = whole.feed(bytes);
  std::vector<cwsuite::KittyKey> got;
  for (std::size_t i = 0; i < bytes.size(); i += step) {
    for (const cwsuite::KittyKey& k : cut.feed(bytes.substr(i, step))) got.push_back(k);
  }
  if (got != want || want.size() > bytes.size()) std::abort();
  for (const cwsuite::KittyKey& k : want) {
    if (k.kind != cwsuite::KittyKey::Kind::kKey) continue;
    if (k.type < 1 || k.type > 3 || k.code > 0x110000 || k.modifiers < 0 || k.modifiers > 255) {
      std::abort();
    }
  }
  // The same bytes through the terminal filter: a contact for each mapped
  // press or release at most, and never more bytes out than a key can give.
  cwsuite::KittyTerminalFilter filter;
  const std::string passed = filter.feed(bytes, cwsuite::TimePoint{});
  if (filter.contacts().size() > want.size() || passed.size() > 6 * want.size()) std::abort();
  return 0;
}
