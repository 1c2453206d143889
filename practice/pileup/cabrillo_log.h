// The pileup's results as text: the Cabrillo log of the QSOs (the format
// contest sponsors take) and the summary shown at the end (QSOs, rate,
// dupes and busted calls, each bust with what the station really sent).
// Pure formatting; any thread.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/ticks.h"
#include "practice/pileup/pileup_contest.h"

namespace cwsuite::practice {

// The frequency written on every QSO line, kHz: a CW contest on 40 m.
inline constexpr int kLogKilohertz = 7025;

// `start` is the UTC time of the timeline's epoch; QSO times follow it.
std::string formatCabrillo(const std::string& myCall,
                           const std::vector<LoggedQso>& qsos,
                           std::chrono::sys_seconds start);

std::string formatPileupSummary(const PileupSummary& summary,
                                const std::vector<LoggedQso>& qsos);

}  // namespace cwsuite::practice
