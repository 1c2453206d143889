/*
 * Builds input_event records in memory and feeds their bytes to an EventRecordDecoder, which turns
 * key presses and releases of the mapped codes into contact events stamped with the record's own
 * time. The decoder keeps an unfinished record's bytes between feeds, so the tests compare whole
 * input with input cut into pieces and check held() for what is left over.
 */
#include "core/paddle/event_record_decoder.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <cstring>
#include <string>
#include <vector>

namespace cwsuite {
namespace {

// A record as the kernel writes it.
std::string record(long seconds, long micros, int type, int code, int value) {
  input_event e{};
  e.time.tv_sec = seconds;
  e.time.tv_usec = micros;
  e.type = static_cast<__u16>(type);
  e.code = static_cast<__u16>(code);
  e.value = value;
  // The length is given because the record contains zero bytes, which would end a C string.
  return std::string(reinterpret_cast<const char*>(&e), sizeof e);
}

TimePoint at(long seconds, long micros) {
  return TimePoint(std::chrono::seconds(seconds) + std::chrono::microseconds(micros));
}

TEST(EventRecordDecoder, TheKernelsRecordIsTheSize) {
  // The records here are byte copies of the struct, so the decoder's fixed size must equal it on
  // the platform built for, or each record after the first would be read out of step.
  EXPECT_EQ(sizeof(input_event), EventRecordDecoder::kRecordSize);
}

TEST(EventRecordDecoder, KeysOfTheMapAreContacts) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<ContactEvent> want;
  };
  const Case cases[] = {
      {"left ctrl press and release, with the sync records between",
       record(5, 250, EV_KEY, KEY_LEFTCTRL, 1) + record(5, 250, EV_SYN, SYN_REPORT, 0) +
           record(5, 60250, EV_KEY, KEY_LEFTCTRL, 0),
       {{Contact::kDit, true, at(5, 250)}, {Contact::kDit, false, at(5, 60250)}}},
      {"right ctrl is the dah", record(7, 999999, EV_KEY, KEY_RIGHTCTRL, 1),
       {{Contact::kDah, true, at(7, 999999)}}},
      {"auto-repeat, other keys, other types: nothing",
       record(1, 0, EV_KEY, KEY_LEFTCTRL, 2) + record(1, 0, EV_KEY, KEY_A, 1) +
           record(1, 0, EV_MSC, KEY_LEFTCTRL, 1) + record(1, 0, EV_KEY, KEY_LEFTCTRL, 7),
       {}},
      {"a stamp that is no time: skipped",
       record(1, 1000000, EV_KEY, KEY_LEFTCTRL, 1) + record(-1, 0, EV_KEY, KEY_LEFTCTRL, 1) +
           record(9'100'000'000, 0, EV_KEY, KEY_LEFTCTRL, 1),
       {}},
  };
  for (const Case& c : cases) {
    EventRecordDecoder decoder;
    EXPECT_EQ(decoder.feed(c.bytes), c.want) << c.name;
    // Skipped records are used up like the others, and each input is made of whole records, so no
    // bytes remain.
    EXPECT_EQ(decoder.held(), 0U) << c.name;
  }
}

TEST(EventRecordDecoder, RecordsCutAnywhereReadTheSame) {
  const std::string bytes = record(3, 10, EV_KEY, KEY_RIGHTCTRL, 1) +
                            record(3, 20, EV_KEY, KEY_LEFTCTRL, 1) +
                            record(3, 30, EV_KEY, KEY_RIGHTCTRL, 0);
  EventRecordDecoder whole;
  const std::vector<ContactEvent> want = whole.feed(bytes);
  ASSERT_EQ(want.size(), 3U);
  // 23 and 25 are a byte either side of the 24-byte record and 47 a byte short of two, so the cuts
  // wander through the fields from piece to piece.
  for (const std::size_t step : {1, 5, 23, 25, 47}) {
    EventRecordDecoder decoder;
    std::vector<ContactEvent> got;
    for (std::size_t i = 0; i < bytes.size(); i += step) {
      // substr shortens the last piece to what is left.
      for (const ContactEvent& e : decoder.feed(std::string_view(bytes).substr(i, step))) {
        got.push_back(e);
      }
    }
    EXPECT_EQ(got, want) << "cut every " << step;
  }
  EventRecordDecoder decoder;
  // 30 bytes are one record of 24, decoded at once, and 6 kept for the next feed.
  EXPECT_TRUE(decoder.feed(bytes.substr(0, 30)).size() == 1 && decoder.held() == 6);
}

TEST(EventRecordDecoder, TheMapChoosesTheCodes) {
  EventRecordDecoder decoder({.dit = KEY_LEFTBRACE, .dah = KEY_RIGHTBRACE, .straight = KEY_SPACE});
  // The given map replaces the default, so left ctrl yields nothing. The left brace's release
  // comes through with no press before it: the decoder does not pair them.
  EXPECT_EQ(decoder.feed(record(1, 0, EV_KEY, KEY_LEFTCTRL, 1) +
                         record(1, 1, EV_KEY, KEY_RIGHTBRACE, 1) +
                         record(1, 2, EV_KEY, KEY_SPACE, 1) +
                         record(1, 3, EV_KEY, KEY_LEFTBRACE, 0)),
            (std::vector<ContactEvent>{{Contact::kDah, true, at(1, 1)},
                                       {Contact::kStraight, true, at(1, 2)},
                                       {Contact::kDit, false, at(1, 3)}}));
}

}  // namespace
}  // namespace cwsuite
