// Bytes as a stream of input event records, cut into reads at fuzzer-chosen
// points: never more held back than one record, every event of a mapped
// contact, and the same events however the stream is cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/paddle/event_record_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t step = data[0] % 31 + 1;
  cwsuite::EventRecordDecoder whole, cut;
  const std::vector<cwsuite::ContactEvent> want = whole.feed(bytes);
  std::vector<cwsuite::ContactEvent> got;
  for (std::size_t i = 0; i < bytes.size(); i += step) {
    for (const cwsuite::ContactEvent& e : cut.feed(bytes.substr(i, step))) got.push_back(e);
    if (cut.held() >= cwsuite::EventRecordDecoder::kRecordSize) std::abort();
  }
  if (got != want || cut.held() != bytes.size() % cwsuite::EventRecordDecoder::kRecordSize) {
    std::abort();
  }
  for (const cwsuite::ContactEvent& e : got) {
    if (e.contact == cwsuite::Contact::kStraight || e.at.time_since_epoch().count() < 0) std::abort();
  }
  return 0;
}
