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
  const auto mode = static_cast<cwsuite::KeyerMode>(data[0] % 5);
  const cwsuite::KeyerTimes times{milliseconds(1 + data[1] % 100), milliseconds(3 + data[1] % 100 * 3),
                               milliseconds(1 + data[1] % 100)};
  cwsuite::ContactFilter filter;
  cwsuite::PaddleKeyer keyer(mode, times, (data[0] & 0x80) != 0);
  std::vector<cwsuite::ContactEvent> contacts;
  std::vector<cwsuite::KeyEdge> edges;
  cwsuite::TimePoint now(std::chrono::seconds(100));
  cwsuite::TimePoint latest = now;
  for (std::size_t i = 2; i < size; ++i) {
    const std::uint8_t b = data[i];
    // Steps of 0..31 ms, now and then a jump back of a second.
    now += b >= 0xFC ? -milliseconds(1000) : milliseconds(b >> 3);
    latest = std::max(latest, now);
    const cwsuite::ContactEvent event{static_cast<cwsuite::Contact>(b % 3), (b & 4) != 0, now};
    contacts.clear();
    filter.feed(event, contacts);
    for (const cwsuite::ContactEvent& c : contacts) keyer.contact(c, edges);
  }
  // Quiet from here on: a stamp that went back counts at the latest time.
  const cwsuite::TimePoint end = latest + std::chrono::seconds(11);
  while (true) {
    std::optional<cwsuite::TimePoint> next = filter.nextDeadline();
    if (!next || *next > end) break;
    contacts.clear();
    filter.advanceTo(*next, contacts);
    for (const cwsuite::ContactEvent& c : contacts) keyer.contact(c, edges);
  }
  keyer.advanceTo(end, edges);
  if (keyer.down() || keyer.nextDeadline().has_value()) std::abort();
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (edges[i].down != (i % 2 == 0)) std::abort();
    if (i > 0 && edges[i].at < edges[i - 1].at) std::abort();
  }
  return 0;
}
