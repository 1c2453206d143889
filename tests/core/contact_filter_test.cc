/*
 * Feeds raw contact changes with set times to a ContactFilter and compares the debounced events it
 * appends to a vector. A change to a settled contact is reported at once with its own time, and
 * what follows within the debounce time is held back until that time is up. run() feeds a script
 * and advances the filter, which stays with the caller so that its deadline, held-too-long flag
 * and later feeds can be tested too.
 */
#include "core/paddle/contact_filter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace cwsuite {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TimePoint ms(long m) { return TimePoint(milliseconds(m)); }
constexpr Contact kDit = Contact::kDit, kDah = Contact::kDah;

struct Raw {
  long at;
  Contact contact;
  bool pressed;
};

// The raws must be in time order. The closing advanceTo brings out what no later change would:
// with a press at 0 and a release at 2, the release is reported at 5, once the time has moved on.
std::vector<ContactEvent> run(ContactFilter& filter, std::initializer_list<Raw> raws, long until) {
  std::vector<ContactEvent> out;
  for (const Raw& r : raws) filter.feed({r.contact, r.pressed, ms(r.at)}, out);
  filter.advanceTo(ms(until), out);
  return out;
}

TEST(ContactFilter, BounceIsFilteredAndCleanChangesCostNothing) {
  struct Case {
    const char* name;
    std::initializer_list<Raw> raws;
    std::vector<ContactEvent> want;
  };
  const Case cases[] = {
      {"a clean press and release pass at their own times",
       {{0, kDit, true}, {60, kDit, false}},
       {{kDit, true, ms(0)}, {kDit, false, ms(60)}}},
      {"a burst after the press settles pressed: one press",
       {{0, kDit, true}, {1, kDit, false}, {2, kDit, true}, {3, kDit, false}, {4, kDit, true},
        {200, kDit, false}},
       {{kDit, true, ms(0)}, {kDit, false, ms(200)}}},
      {"a burst at the release settles released: one release",
       {{0, kDah, true}, {100, kDah, false}, {101, kDah, true}, {103, kDah, false}},
       {{kDah, true, ms(0)}, {kDah, false, ms(100)}}},
      {"a press let go within the bounce time ends when the time is up",
       {{0, kDit, true}, {2, kDit, false}},
       {{kDit, true, ms(0)}, {kDit, false, ms(5)}}},
      {"two contacts bounce on their own",
       {{0, kDit, true}, {1, kDah, true}, {2, kDit, false}, {3, kDit, true}, {20, kDah, false},
        {300, kDit, false}},
       {{kDit, true, ms(0)}, {kDah, true, ms(1)}, {kDah, false, ms(20)}, {kDit, false, ms(300)}}},
      {"a repeated press is no change",
       {{0, kDit, true}, {50, kDit, true}, {90, kDit, false}},
       {{kDit, true, ms(0)}, {kDit, false, ms(90)}}},
  };
  for (const Case& c : cases) {
    ContactFilter filter;
    // 1000 ms lies past the last change of each case, 300 ms at most, and its debounce, but short
    // of the 10 s hold limit.
    EXPECT_EQ(run(filter, c.raws, 1000), c.want) << c.name;
    // Every contact ends released and settled: nothing is left to come.
    EXPECT_FALSE(filter.nextDeadline().has_value()) << c.name;
  }
}

TEST(ContactFilter, ADebounceOfZeroPassesEveryChange) {
  ContactFilter filter({.debounce = Nanos(0), .longestHold = seconds(10)});
  EXPECT_EQ(run(filter, {{0, kDit, true}, {1, kDit, false}, {2, kDit, true}}, 3),
            (std::vector<ContactEvent>{{kDit, true, ms(0)}, {kDit, false, ms(1)},
                                       {kDit, true, ms(2)}}));
}

TEST(ContactFilter, AContactHeldTooLongIsLetGoUntilReleased) {
  ContactFilter filter;
  // One millisecond short of the 10 s limit, so just the press is out yet.
  std::vector<ContactEvent> out = run(filter, {{0, kDah, true}}, 9999);
  EXPECT_EQ(out.size(), 1U);
  EXPECT_EQ(filter.nextDeadline(), ms(10000));
  EXPECT_FALSE(filter.takeHeldTooLong());
  filter.advanceTo(ms(10000), out);
  ASSERT_EQ(out.size(), 2U);
  EXPECT_EQ(out[1], (ContactEvent{kDah, false, ms(10000)}));
  // Reading the flag clears it, so one long hold is told of once.
  EXPECT_TRUE(filter.takeHeldTooLong());
  EXPECT_FALSE(filter.takeHeldTooLong());
  // Still held by the source: nothing more, and no deadline.
  EXPECT_FALSE(filter.nextDeadline().has_value());
  out.clear();
  // After the forced release a repeated press does not start the contact again, and the source's
  // own release adds no second event; it only makes the next press count.
  filter.feed({kDah, true, ms(11000)}, out);
  filter.feed({kDah, false, ms(12000)}, out);
  EXPECT_TRUE(out.empty());
  // Pressed afresh, it counts again.
  filter.feed({kDah, true, ms(13000)}, out);
  EXPECT_EQ(out, (std::vector<ContactEvent>{{kDah, true, ms(13000)}}));
}

TEST(ContactFilter, ReleaseAllLetsGoUntilTheSourceReleases) {
  ContactFilter filter;
  std::vector<ContactEvent> out = run(filter, {{0, kDit, true}, {10, kDah, true}}, 100);
  out.clear();
  filter.releaseAll(ms(200), out);
  // Both events bear the time given to releaseAll, not those of the presses.
  EXPECT_EQ(out, (std::vector<ContactEvent>{{kDit, false, ms(200)}, {kDah, false, ms(200)}}));
  out.clear();
  // This release was already reported at 200, so it passes silently and lets the press at 400
  // count.
  filter.feed({kDit, false, ms(300)}, out);
  filter.feed({kDit, true, ms(400)}, out);
  EXPECT_EQ(out, (std::vector<ContactEvent>{{kDit, true, ms(400)}}));
}

}  // namespace
}  // namespace cwsuite
