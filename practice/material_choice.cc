/*
 * Maps a source name to a choice, and a choice to the object that produces its items. materialOf
 * records only what the name itself says; a list of calls, the word count and number cutting are
 * read from the choice by makeMaterialSource, so the caller sets them in between where the
 * defaults do not serve. Random sources take a seed, which materialSeed can derive from a text so
 * that equal texts give equal seeds.
 */
#include "practice/material_choice.h"

#include <random>

#include "core/system/errors.h"
#include "practice/abbreviation_list.h"
#include "practice/callsign_generator.h"
#include "practice/exchange_generator.h"
#include "practice/list_source.h"
#include "practice/qso_generator.h"
#include "practice/word_list.h"

namespace cwsuite::practice {

namespace {
// Adapts the callsign generator to the MaterialSource interface, passing the permitted characters
// on to it.
class CallsignSource final : public MaterialSource {
 public:
  CallsignSource(std::uint32_t seed, std::string_view characters)
      : calls_(seed, characters) {}
  std::string nextItem() override { return calls_.next(); }

 private:
  CallsignGenerator calls_;
};
// Groups of five drawn evenly from the characters allowed (letters and
// digits when none are given).
class GroupSource final : public MaterialSource {
 public:
  // The pool is never empty, which the size() - 1 in nextItem needs. A character given twice is
  // drawn twice as often.
  GroupSource(std::uint32_t seed, std::string_view characters)
      : engine_(seed),
        pool_(characters.empty() ? "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                 : std::string(characters)) {}
  std::string nextItem() override {
    std::uniform_int_distribution<std::size_t> pick(0, pool_.size() - 1);
    std::string group;
    for (int i = 0; i < 5; ++i) group += pool_[pick(engine_)];
    return group;
  }

 private:
  std::mt19937 engine_;
  std::string pool_;
};
}  // namespace

// An unknown name gives nullopt, leaving the caller to try other meanings or report it; a known
// prefix without its file name throws. Groups have no name here.
std::optional<MaterialChoice> materialOf(std::string_view source) {
  using Kind = MaterialChoice::Kind;
  MaterialChoice c;
  if (source == "calls") {
    c.kind = Kind::kCalls;
  } else if (source.substr(0, 4) == "scp:") {
    c.kind = Kind::kScp;
    // Only the path is stored; scpCalls must be filled before a source is made, or ListSource
    // throws for want of items.
    c.scpPath = std::string(source.substr(4));
    if (c.scpPath.empty())
      throw cwsuite::UsageError(
          "option '--source=scp:': needs a super-check-partial file name");
  } else if (source == "words") {
    c.kind = Kind::kWords;
  } else if (source == "abbreviations") {
    c.kind = Kind::kAbbreviations;
  } else if (source == "qso") {
    c.kind = Kind::kQso;
  } else if (source == "exchange" || source == "exchange:zone") {
    c.kind = Kind::kExchange;
    c.zones = source == "exchange:zone";
  } else {
    return std::nullopt;
  }
  return c;
}

std::unique_ptr<MaterialSource> makeMaterialSource(
    const MaterialChoice& choice, std::uint32_t seed,
    std::string_view characters) {
  using Kind = MaterialChoice::Kind;
  switch (choice.kind) {
    case Kind::kCalls:
      return std::make_unique<CallsignSource>(seed, characters);
    case Kind::kScp:
      // ListSource takes this description as a view; the joined string lives until the constructor
      // has returned, which is long enough for its error message.
      return std::make_unique<ListSource>(choice.scpCalls, seed, characters,
                                          "the calls of " + choice.scpPath);
    case Kind::kWords:
      return std::make_unique<ListSource>(
          commonWords(choice.words), seed, characters,
          "the " + std::to_string(choice.words) + " commonest words");
    case Kind::kAbbreviations:
      return std::make_unique<ListSource>(cwAbbreviations(), seed, characters,
                                          "the abbreviations");
    case Kind::kQso:
      // Neither this source nor the exchange receives `characters`, so a restriction does not
      // reach them.
      return std::make_unique<QsoGenerator>(seed);
    case Kind::kGroups:
      // Empty text selects the default pool, while text of angle brackets alone counts as no
      // characters and is refused.
      if (characters.empty() ||
          characters.find_first_not_of("<>") != std::string_view::npos)
        return std::make_unique<GroupSource>(seed, characters);
      throw cwsuite::UsageError("no group can be made of no characters");
    case Kind::kExchange:
      return std::make_unique<ExchangeGenerator>(
          seed,
          choice.zones ? ExchangeGenerator::Kind::kZone
                       : ExchangeGenerator::Kind::kSerial,
          choice.cutNumbers);
  }
  return nullptr;
}

// The names match those materialOf reads, except that "scp" comes without its path and "groups" is
// not read there.
std::string materialName(const MaterialChoice& choice) {
  using Kind = MaterialChoice::Kind;
  switch (choice.kind) {
    case Kind::kCalls: return "calls";
    case Kind::kScp: return "scp";
    case Kind::kWords: return "words";
    case Kind::kAbbreviations: return "abbreviations";
    case Kind::kQso: return "qso";
    case Kind::kExchange: return choice.zones ? "exchange:zone" : "exchange";
    case Kind::kGroups: return "groups";
  }
  return "";
}

std::uint32_t materialSeed(std::string_view text) {
  // FNV-1a: every character of the text moves the seed.
  std::uint32_t h = 2166136261u;
  for (char c : text) {
    // Without the cast, a character above 127 would be sign-extended where char is signed, and the
    // same text would give another seed there.
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

}  // namespace cwsuite::practice
