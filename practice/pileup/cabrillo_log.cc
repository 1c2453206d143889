/*
 * Turns logged QSOs into two texts: a Cabrillo log with a line for each QSO, and a summary that
 * details the busted ones. The log holds what the user entered, while the summary sets that beside
 * what the station sent. Both keep the order of the list they are given.
 */
#include "practice/pileup/cabrillo_log.h"

#include <cstdio>

namespace cwsuite::practice {
namespace {

// "2027-01-02 0145"
std::string dateAndTime(std::chrono::sys_seconds at) {
  using namespace std::chrono;
  // Rounding down, not toward zero, keeps the time of day from going negative for a date before
  // 1970.
  const sys_days day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{at - day};
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld%02ld",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()),
                static_cast<long>(time.hours().count()),
                static_cast<long>(time.minutes().count()));
  return text;
}

}  // namespace

std::string formatCabrillo(const std::string& myCall,
                           const std::vector<LoggedQso>& qsos,
                           std::chrono::sys_seconds start) {
  // The claimed score is the plain count of entries, dupes and busted ones included.
  std::string out =
      "START-OF-LOG: 3.0\n"
      "CREATED-BY: cwdrill pileup trainer\n"
      "CONTEST: PILEUP-TRAINING\n"
      "CALLSIGN: " + myCall + "\n"
      "CATEGORY-OPERATOR: SINGLE-OP\n"
      "CATEGORY-MODE: CW\n"
      "CLAIMED-SCORE: " + std::to_string(qsos.size()) + "\n";
  for (const LoggedQso& q : qsos) {
    const auto at = start + std::chrono::duration_cast<std::chrono::seconds>(q.at);
    char line[200];
    // The serial is padded to three digits, so 7 gives 007 while 1000 keeps all four; an empty
    // exchange is written as 0 to keep the column filled.
    std::snprintf(line, sizeof line, "QSO: %5d CW %s %-13s 599 %03d  %-13s 599 %s\n",
                  kLogKilohertz, dateAndTime(at).c_str(), myCall.c_str(), q.number,
                  q.call.c_str(), q.exchange.empty() ? "0" : q.exchange.c_str());
    out += line;
  }
  out += "END-OF-LOG:\n";
  return out;
}

std::string formatPileupSummary(const PileupSummary& summary,
                                const std::vector<LoggedQso>& qsos) {
  char head[200];
  std::snprintf(head, sizeof head,
                "QSOs: %d  Rate: %.0f per hour  Time: %.1f min  Dupes: %d  "
                "Busted: %d\n",
                summary.qsos, summary.ratePerHour, summary.minutes, summary.dupes,
                summary.busted);
  std::string out = head;
  for (const LoggedQso& q : qsos) {
    if (!q.busted()) continue;
    out += "  busted " + std::to_string(q.number) + ": logged " + q.call + " " +
           (q.exchange.empty() ? "-" : q.exchange) + ", ";
    // Without a sent call there is nothing to compare the entry with, so the line says so instead.
    out += q.sentCall.empty() ? std::string("nobody sent an exchange")
                              : "sent " + q.sentCall + " " + q.sentNumber;
    out += "\n";
  }
  return out;
}

}  // namespace cwsuite::practice
