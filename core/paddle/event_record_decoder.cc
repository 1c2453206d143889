/*
 * Cuts a byte stream into fixed 24-byte records and turns those that are a press or release of a
 * mapped key into contact events. partial_ carries an unfinished record from one feed() to the
 * next. The first byte ever fed must begin a record, since nothing here searches for a record's
 * start.
 */
#include "core/paddle/event_record_decoder.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace cwsuite {
namespace {

constexpr std::uint16_t kKeyEventType = 1;  // EV_KEY
constexpr std::int32_t kReleased = 0, kPressed = 1;
// A second count above this (about 317 years) would overflow nanoseconds.
constexpr std::int64_t kLargestSecond = 9'000'000'000;

std::optional<Contact> contactOf(const KeyCodeMap& map, int code) {
  // The code comes from 16 unsigned bits, so a contact mapped to -1 never matches; of contacts
  // sharing a code, the first tested wins.
  if (code == map.dit) return Contact::kDit;
  if (code == map.dah) return Contact::kDah;
  if (code == map.straight) return Contact::kStraight;
  return std::nullopt;
}

// One whole record; nothing when it is no press or release of a mapped key.
std::optional<ContactEvent> decodeRecord(const KeyCodeMap& map, const char* record) {
  std::int64_t seconds = 0, micros = 0;
  std::uint16_t type = 0, code = 0;
  std::int32_t value = 0;
  std::memcpy(&seconds, record, 8);
  std::memcpy(&micros, record + 8, 8);
  std::memcpy(&type, record + 16, 2);
  std::memcpy(&code, record + 18, 2);
  std::memcpy(&value, record + 20, 4);
  if (type != kKeyEventType || (value != kReleased && value != kPressed)) return std::nullopt;
  if (seconds < 0 || seconds > kLargestSecond || micros < 0 || micros >= 1'000'000) {
    return std::nullopt;
  }
  const std::optional<Contact> contact = contactOf(map, code);
  if (!contact) return std::nullopt;
  const Nanos stamp = std::chrono::seconds(seconds) + std::chrono::microseconds(micros);
  return ContactEvent{*contact, value == kPressed, TimePoint{stamp}};
}

}  // namespace

EventRecordDecoder::EventRecordDecoder(KeyCodeMap map) : map_(map) {}

std::vector<ContactEvent> EventRecordDecoder::feed(std::string_view bytes) {
  std::vector<ContactEvent> events;
  while (!bytes.empty()) {
    const std::size_t take = std::min(kRecordSize - partial_.size(), bytes.size());
    partial_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (partial_.size() < kRecordSize) break;
    if (const auto event = decodeRecord(map_, partial_.data())) events.push_back(*event);
    // Cleared for skipped records too, so that the next one starts at its own first byte. With 10
    // bytes held and 20 fed, 14 complete a record and 6 are held.
    partial_.clear();
  }
  return events;
}

}  // namespace cwsuite
