// Which practice material a run draws (callsigns, words, abbreviations,
// QSOs, contest exchanges) as the --source option names it, and the making
// of its MaterialSource. Values only; any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "practice/material_source.h"

namespace cwsuite::practice {

struct MaterialChoice {
  // kGroups: groups of five letters and digits, for the speed test.
  enum class Kind {
    kCalls,
    kScp,
    kWords,
    kAbbreviations,
    kQso,
    kExchange,
    kGroups
  };
  Kind kind = Kind::kCalls;
  // kScp: the file named, and its calls once read (before the run).
  std::string scpPath;
  std::vector<std::string> scpCalls;
  // kWords: the commonest this many.
  int words = 500;
  // kExchange: CQ zones rather than serial numbers; numbers cut.
  bool zones = false;
  bool cutNumbers = false;

  // Whether a Koch lesson can limit it to the lesson's characters: lists and
  // calls can be; QSOs and exchanges need the whole alphabet.
  bool kochLimitable() const {
    return kind != Kind::kQso && kind != Kind::kExchange;
  }
};

// The material a --source value names ("calls", "scp:FILE", "words",
// "abbreviations", "qso", "exchange", "exchange:zone"); nullopt for any
// other value (random, keyboard or a file). Throws cwsuite::UsageError for
// "scp:" without a file.
std::optional<MaterialChoice> materialOf(std::string_view source);

// The source of the choice, drawing with `seed`; characters: the only
// characters its items may hold ("" for any). Throws cwsuite::UsageError when
// no item can be made of them.
std::unique_ptr<MaterialSource> makeMaterialSource(
    const MaterialChoice& choice, std::uint32_t seed,
    std::string_view characters = {});

// The material's name as --source gives it ("calls", "scp", "groups"...).
std::string materialName(const MaterialChoice& choice);

// A seed for the material from a text that differs from run to run (the
// time of day).
std::uint32_t materialSeed(std::string_view text);

}  // namespace cwsuite::practice
