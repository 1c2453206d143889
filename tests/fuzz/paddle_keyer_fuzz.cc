// Contact events made of fuzzer bytes (contact, press or release, a step of
// time) through the contact filter and every keyer mode: the key edges
// alternate and go forward in time, and once the contacts have been quiet
// for longer than the longest hold the line is up and the keyer idle, so no
// input can leave a key held.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/paddle/contact_filter.h"
#include "core/paddle/paddle_keyer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  using std::chrono::milliseconds;
  const auto mode = static_cast<core::KeyerMode>(data[0] % 5);
  const core::KeyerTimes times{milliseconds(1 + data[1] % 100), milliseconds(3 + data[1] % 100 * 3),
                               milliseconds(1 + data[1] % 100)};
  core::ContactFilter filter;
  core::PaddleKeyer keyer(mode, times, (data[0] & 0x80) != 0);
  std::vector<core::ContactEvent> contacts;
  std::vector<core::KeyEdge> edges;
  core::TimePoint now(std::chrono::seconds(100));
  core::TimePoint latest = now;
  for (std::size_t i = 2; i < size; ++i) {
    const std::uint8_t b = data[i];
    // Steps of 0..31 ms, now and then a jump back of a second.
    now += b >= 0xFC ? -milliseconds(1000) : milliseconds(b >> 3);
    latest = std::max(latest, now);
    const core::ContactEvent event{static_cast<core::Contact>(b % 3), (b & 4) != 0, now};
    contacts.clear();
    filter.feed(event, contacts);
    for (const core::ContactEvent& c : contacts) keyer.contact(c, edges);
  }
  // Quiet from here on: a stamp that went back counts at the latest time.
  const core::TimePoint end = latest + std::chrono::seconds(11);
  while (true) {
    std::optional<core::TimePoint> next = filter.nextDeadline();
    if (!next || *next > end) break;
    contacts.clear();
    filter.advanceTo(*next, contacts);
    for (const core::ContactEvent& c : contacts) keyer.contact(c, edges);
  }
  keyer.advanceTo(end, edges);
  if (keyer.down() || keyer.nextDeadline().has_value()) std::abort();
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (edges[i].down != (i % 2 == 0)) std::abort();
    if (i > 0 && edges[i].at < edges[i - 1].at) std::abort();
  }
  return 0;
}
