#include "practice/material_choice.h"

#include "core/system/errors.h"
#include "practice/abbreviation_list.h"
#include "practice/callsign_generator.h"
#include "practice/exchange_generator.h"
#include "practice/list_source.h"
#include "practice/qso_generator.h"
#include "practice/word_list.h"

namespace practice {

namespace {
class CallsignSource final : public MaterialSource {
 public:
  CallsignSource(std::uint32_t seed, std::string_view characters)
      : calls_(seed, characters) {}
  std::string nextItem() override { return calls_.next(); }

 private:
  CallsignGenerator calls_;
};
}  // namespace

std::optional<MaterialChoice> materialOf(std::string_view source) {
  using Kind = MaterialChoice::Kind;
  MaterialChoice c;
  if (source == "calls") {
    c.kind = Kind::kCalls;
  } else if (source.substr(0, 4) == "scp:") {
    c.kind = Kind::kScp;
    c.scpPath = std::string(source.substr(4));
    if (c.scpPath.empty())
      throw core::UsageError(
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
      return std::make_unique<QsoGenerator>(seed);
    case Kind::kExchange:
      return std::make_unique<ExchangeGenerator>(
          seed,
          choice.zones ? ExchangeGenerator::Kind::kZone
                       : ExchangeGenerator::Kind::kSerial,
          choice.cutNumbers);
  }
  return nullptr;
}

std::uint32_t materialSeed(std::string_view text) {
  // FNV-1a: every character of the text moves the seed.
  std::uint32_t h = 2166136261u;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

}  // namespace practice
