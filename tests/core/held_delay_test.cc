// The delay a key line and its PTT follow behind the side tone: read afresh
// only when a line goes down with every line up, held otherwise.
#include "core/keyline/held_delay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace cwsuite {
namespace {

using namespace std::chrono_literals;

// One change of one of two lines (0 = key, 1 = PTT), with the source's
// latency at that moment and the delay the change must get.
struct Change {
  int line;
  bool down;
  Nanos source;
  Nanos expected;
};

struct Case {
  std::string name;
  std::vector<Change> changes;
};

TEST(HeldDelayTest, ReadsAfreshOnlyWhenALineGoesDownWithAllUp) {
  const std::vector<Case> cases = {
      {"a mark keeps the delay it began with; the next mark takes the new one",
       {{0, true, 20ms, 20ms}, {0, false, 25ms, 20ms},
        {0, true, 25ms, 25ms}, {0, false, 19ms, 25ms}}},
      {"a PTT period keeps one delay for every mark inside it",
       {{1, true, 20ms, 20ms}, {0, true, 25ms, 20ms}, {0, false, 25ms, 20ms},
        {0, true, 19ms, 20ms}, {0, false, 19ms, 20ms}, {1, false, 19ms, 20ms},
        {1, true, 19ms, 19ms}}},
      {"a key-up after PTT dropped takes the held delay, not a new one",
       {{1, true, 20ms, 20ms}, {0, true, 20ms, 20ms}, {1, false, 30ms, 20ms},
        {0, false, 30ms, 20ms}, {0, true, 30ms, 30ms}}},
      {"nothing is read before the first key-down; up while up counts nothing",
       {{0, false, 40ms, 0ms}, {0, true, 30ms, 30ms}, {0, true, 10ms, 30ms},
        {0, false, 10ms, 30ms}, {0, true, 10ms, 10ms}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Nanos source = 20ms;
    HeldDelay delay([&source] { return source; });
    bool down[2] = {false, false};
    for (std::size_t i = 0; i < c.changes.size(); ++i) {
      SCOPED_TRACE("change " + std::to_string(i));
      const Change& change = c.changes[i];
      source = change.source;
      EXPECT_EQ(delay.forChange(down[change.line], change.down),
                change.expected);
      down[change.line] = change.down;
    }
  }
}

}  // namespace
}  // namespace cwsuite
