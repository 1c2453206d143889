// The command-line options of a pileup: how many stations call, how fast,
// how the band sounds and what the user calls himself. Values only, set
// once from the command line; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cwsuite::practice {

inline constexpr int kMostCallers = 30;
inline constexpr int kDefaultCallers = 4;
inline constexpr float kSlowestCaller = 10;
inline constexpr float kFastestCaller = 60;

struct PileupOptions {
  // Up to this many stations answer a CQ; none: no pileup.
  std::optional<int> callers;
  float slowestWpm = 22;
  float fastestWpm = 32;
  // Each station fades with its own phase over about this period, seconds.
  std::optional<double> qsbSeconds;
  // A QSO of two other stations close by.
  bool qrm = false;
  // Static crashes a minute; 0: none.
  double qrnPerMinute = 0;
  // Transmitter faults some stations have.
  bool chirp = false;
  bool drift = false;
  bool clicks = false;
  // Only one station answers each CQ.
  bool singleCall = false;
  // The stations send a CQ zone instead of a serial number.
  bool zones = false;
  std::string myCall = "N0CALL";
  // Where the Cabrillo log is written at the end.
  std::string logPath = "pileup.log";
  // The callers' calls drawn from this super check partial file; "": made
  // up.
  std::string scpPath;
  bool operator==(const PileupOptions&) const = default;
};

// Each throws cwsuite::UsageError naming the option and what it takes.
// "" for --pileup without a number.
void setPileupCallers(PileupOptions& options, std::string_view value);
// LOW-HIGH or one speed.
void setPileupSpeeds(PileupOptions& options, std::string_view value);
void setPileupQrn(PileupOptions& options, std::string_view value);
// A comma list of chirp, drift and clicks.
void setPileupFaults(PileupOptions& options, std::string_view value);
void setPileupExchange(PileupOptions& options, std::string_view value);
void setPileupMyCall(PileupOptions& options, std::string_view value);
// Throws cwsuite::UsageError when a pileup option is given without --pileup.
void checkPileupOptions(const PileupOptions& options);

}  // namespace cwsuite::practice
