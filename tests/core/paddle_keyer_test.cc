/*
 * Feeds a PaddleKeyer contact changes with made-up millisecond stamps and compares the key edges
 * it appends to a vector. No real clock runs: time moves on through the stamps given to contact,
 * stop and advanceTo, so a whole sequence is checked at once. The table of cases goes through run,
 * which turns the edges into short text. The tests after it hold the keyer themselves, to change
 * its times or stop it in mid-sequence and to compare lengths finer than a millisecond.
 */
#include "core/paddle/paddle_keyer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace cwsuite {
namespace {

using std::chrono::milliseconds;

// 20 wpm in round numbers: dot 60 ms, dash 180, 60 after each element.
constexpr KeyerTimes kTimes{milliseconds(60), milliseconds(180), milliseconds(60)};

// Counts from the clock's epoch, so run gets the same number back through time_since_epoch.
TimePoint ms(int m) { return TimePoint(milliseconds(m)); }

// One change of one contact. The steps of a case go to the keyer in the order listed, even where a
// stamp is earlier than the one before.
struct Step {
  int at;  // ms
  Contact contact;
  bool pressed;
};

// "0d 60u ..." : the key edges in ms.
std::string run(KeyerMode mode, std::initializer_list<Step> steps, bool swap = false) {
  // Each case gets its own keyer, so no remembered press or held contact carries over to the next
  // one.
  PaddleKeyer keyer(mode, kTimes, swap);
  std::vector<KeyEdge> edges;
  for (const Step& s : steps) keyer.contact({s.contact, s.pressed, ms(s.at)}, edges);
  // The last contact change in the table comes at 610 ms, so by 5000 ms all that was remembered
  // has been sent. A keyer that went on repeating would show up as extra edges in the text.
  keyer.advanceTo(ms(5000), edges);
  std::string text;
  for (const KeyEdge& e : edges) {
    // The blank goes between edges and not before the first, so a run without edges gives the
    // empty text that some cases expect.
    if (!text.empty()) text += ' ';
    text += std::to_string(std::chrono::duration_cast<milliseconds>(e.at.time_since_epoch()).count());
    text += e.down ? 'd' : 'u';
  }
  // With both paddles up and the last element sent, the line must be up and no deadline may be
  // left.
  EXPECT_FALSE(keyer.down());
  EXPECT_FALSE(keyer.nextDeadline().has_value());
  return text;
}

constexpr Contact kDit = Contact::kDit, kDah = Contact::kDah;

struct Case {
  const char* name;
  KeyerMode mode;
  // The list only refers to its steps, which live as long as the table entry does. A Case copied
  // out of a shorter-lived one would be left pointing at steps that are gone.
  std::initializer_list<Step> steps;
  const char* edges;
  bool swap = false;
};

// The timing diagrams of the iambic keyers, at dot 60 ms.
const Case kCases[] = {
    {"tap of dit: one whole dit", KeyerMode::kIambicB, {{0, kDit, true}, {30, kDit, false}}, "0d 60u"},
    {"dit held through its space repeats",
     KeyerMode::kIambicB,
     {{0, kDit, true}, {130, kDit, false}},
     "0d 60u 120d 180u"},
    {"squeeze let go during the dah, mode B: one more dit",
     KeyerMode::kIambicB,
     {{0, kDit, true}, {10, kDah, true}, {250, kDit, false}, {250, kDah, false}},
     "0d 60u 120d 300u 360d 420u"},
    {"squeeze let go during the dah, mode A: stops after it",
     KeyerMode::kIambicA,
     {{0, kDit, true}, {10, kDah, true}, {250, kDit, false}, {250, kDah, false}},
     "0d 60u 120d 300u"},
    {"dit tapped during a dah is remembered (mode A)",
     KeyerMode::kIambicA,
     {{0, kDah, true}, {50, kDit, true}, {70, kDit, false}, {100, kDah, false}},
     "0d 180u 240d 300u"},
    {"dit tapped during a dah is remembered (mode B)",
     KeyerMode::kIambicB,
     {{0, kDah, true}, {50, kDit, true}, {70, kDit, false}, {100, kDah, false}},
     "0d 180u 240d 300u"},
    {"dah pressed in a dit's space is remembered",
     KeyerMode::kIambicA,
     {{0, kDit, true}, {20, kDit, false}, {90, kDah, true}, {100, kDah, false}},
     "0d 60u 120d 300u"},
    {"long squeeze, mode B: alternates, then one more",
     KeyerMode::kIambicB,
     {{0, kDit, true}, {100, kDah, true}, {500, kDah, false}, {610, kDit, false}},
     "0d 60u 120d 300u 360d 420u 480d 660u 720d 780u"},
    {"long squeeze, mode A: alternates, then stops",
     KeyerMode::kIambicA,
     {{0, kDit, true}, {100, kDah, true}, {500, kDah, false}, {610, kDit, false}},
     "0d 60u 120d 300u 360d 420u 480d 660u"},
    {"ultimatic: the paddle pressed last repeats, then the first again",
     KeyerMode::kUltimatic,
     {{0, kDit, true}, {100, kDah, true}, {500, kDah, false}, {610, kDit, false}},
     "0d 60u 120d 300u 360d 540u 600d 660u"},
    {"single lever: the first paddle keeps on while held",
     KeyerMode::kSingle,
     {{0, kDah, true}, {50, kDit, true}, {400, kDah, false}, {500, kDit, false}},
     "0d 180u 240d 420u 480d 540u"},
    {"straight: the line follows the contact",
     KeyerMode::kStraight,
     {{0, Contact::kStraight, true}, {75, Contact::kStraight, false}, {100, kDah, true},
      {400, kDah, false}},
     "0d 75u 100d 400u"},
    {"straight: two contacts overlapping key one mark",
     KeyerMode::kStraight,
     {{0, kDit, true}, {50, kDah, true}, {80, kDit, false}, {90, kDah, false}},
     "0d 90u"},
    {"swapped paddles: the dit contact sends dahs",
     KeyerMode::kIambicB,
     {{0, kDit, true}, {30, kDit, false}},
     "0d 180u",
     true},
    {"a straight contact does not key a paddle keyer",
     KeyerMode::kIambicB,
     {{0, Contact::kStraight, true}, {300, Contact::kStraight, false}},
     ""},
    {"a release with no press first does nothing",
     KeyerMode::kIambicB,
     {{0, kDah, false}, {10, kDit, false}},
     ""},
    {"a stamp that goes back is taken at the time reached",
     KeyerMode::kIambicB,
     {{100, kDit, true}, {40, kDit, false}},
     "100d 160u"},
};

// Take the squeeze let go at 250 ms: the dit runs 0 to 60, its space ends at 120 and the dah runs
// to 300. Mode A ends there; mode B adds a dit after the space, 360 to 420. In the ultimatic case
// the dah, pressed last, starts at 120 and again at 360; it is let go at 500, so the dit, held
// until 610, is sent at 600.
TEST(PaddleKeyer, FollowsTheTimingDiagrams) {
  for (const Case& c : kCases) {
    EXPECT_EQ(run(c.mode, c.steps, c.swap), c.edges) << c.name;
  }
}

TEST(PaddleKeyer, ElementsAreTheKeyboardKeyersElements) {
  for (const float wpm : {5.0F, 13.0F, 20.0F, 37.5F}) {
    ElementTiming timing;
    timing.wordsPerMinute = wpm;
    // Has to come after the speed is set and before keyerTimesOf, since the dot and dash compared
    // below are read from the same struct.
    computeTiming(timing);
    const KeyerTimes times = keyerTimesOf(timing);
    PaddleKeyer keyer(KeyerMode::kIambicB, times);
    std::vector<KeyEdge> edges;
    // A squeeze of one dit and one dah, let go at once: "A" from memory.
    keyer.contact({kDit, true, ms(0)}, edges);
    keyer.contact({kDah, true, ms(1)}, edges);
    keyer.contact({kDit, false, ms(2)}, edges);
    // Even at 37.5 wpm a dit lasts far longer than 3 ms, so all four contact changes fall within
    // the first dit.
    keyer.contact({kDah, false, ms(3)}, edges);
    keyer.advanceTo(ms(100000), edges);
    // Stops this test on a wrong count, because the lines below index up to edges[3]. Exactly four
    // edges also means that mode B added no third element.
    ASSERT_EQ(edges.size(), 4U) << wpm;
    // Edges 0 to 1 are the dit, 1 to 2 the space and 2 to 3 the dah. The match is exact to the
    // nanosecond, so each length has to be rounded by itself; rounding running sums could differ
    // by one.
    EXPECT_EQ(edges[1].at - edges[0].at, std::chrono::round<Nanos>(timing.dot)) << wpm;
    EXPECT_EQ(edges[2].at - edges[1].at, std::chrono::round<Nanos>(timing.dot)) << wpm;
    EXPECT_EQ(edges[3].at - edges[2].at, std::chrono::round<Nanos>(timing.dash)) << wpm;
  }
}

TEST(PaddleKeyer, NewTimesApplyFromTheNextElement) {
  PaddleKeyer keyer(KeyerMode::kIambicB, kTimes);
  std::vector<KeyEdge> edges;
  keyer.contact({kDit, true, ms(0)}, edges);
  // Comes while the first dit is being sent. That dit and its space keep the old 60 ms each, so
  // the second dit starts at 120, and it alone has the new length and ends at 150.
  keyer.setTimes({milliseconds(30), milliseconds(90), milliseconds(30)});
  // The release at 130 falls after the second dit has started, so the dit repeats once and not
  // again.
  keyer.contact({kDit, false, ms(130)}, edges);
  keyer.advanceTo(ms(1000), edges);
  EXPECT_EQ(edges, (std::vector<KeyEdge>{{ms(0), true}, {ms(60), false}, {ms(120), true},
                                         {ms(150), false}}));
}

TEST(PaddleKeyer, StopLetsGoOfEverything) {
  PaddleKeyer keyer(KeyerMode::kIambicB, kTimes);
  std::vector<KeyEdge> edges;
  keyer.contact({kDit, true, ms(0)}, edges);
  keyer.contact({kDah, true, ms(5)}, edges);
  // Cuts the dit at 30 instead of letting it run to 60, and drops the dah pressed at 5 ms.
  keyer.stop(ms(30), edges);
  EXPECT_FALSE(keyer.busy());
  // Neither contact has been reported released, yet no further edge may come from them.
  keyer.advanceTo(ms(1000), edges);
  EXPECT_EQ(edges, (std::vector<KeyEdge>{{ms(0), true}, {ms(30), false}}));
  // The contacts held count again once pressed again.
  keyer.contact({kDit, false, ms(1100)}, edges);
  // The dah had no release since its first press, but after a stop this press counts as a new one
  // and keys at once.
  keyer.contact({kDah, true, ms(1200)}, edges);
  EXPECT_TRUE(keyer.down());
}

TEST(PaddleKeyer, NamesOfTheModes) {
  for (const char* name : {"straight", "iambic-a", "iambic-b", "ultimatic", "single"}) {
    const auto mode = keyerModeOf(name);
    ASSERT_TRUE(mode.has_value()) << name;
    // Going there and back also shows that no two names share a mode: nameOf could give back only
    // one of them.
    EXPECT_EQ(nameOf(*mode), name);
  }
  EXPECT_FALSE(keyerModeOf("iambic").has_value());
  EXPECT_FALSE(keyerModeOf("").has_value());
}

}  // namespace
}  // namespace cwsuite
