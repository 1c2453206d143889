// The keyer's own texts: the banner written at start-up, the prompts of its
// commands and its end messages. Constant data; any thread.
#pragma once

#include <array>
#include <string_view>

namespace cwsuite::linesend {

inline constexpr int kEmptyLinesBeforeBanner = 10;

inline constexpr std::string_view kBorder =
    "*****************************************************************"
    "**************";

// 13 lines, none longer than 79 columns, so none wraps on an 80-column
// screen. Lines 7 to 9 have two spaces after each full stop inside them.
inline constexpr std::array<std::string_view, 13> kBanner = {
    kBorder,
    "*    linesend --- version 1.6 --- October-31-1995 for the IBM 4mhz PC."
    "        *",
    kBorder,
    "",
    "This program keys Morse code out pin 2 of the IBM PC serial port to "
    "pin 7(GND).",
    "",
    "The default keying rate is 25 wpm.  Enter ESC followed by the new "
    "keying rate",
    "if you wish to change the keying rate.  Enter ESC 0 to key the "
    "standard PARIS",
    "test pattern at 20wpm for 1 minute.  Enter ESC 1 to exit the program "
    "to DOS.",
    "Enter ESC 2 to set the keying weighting.",
    "",
    kBorder,
    "",
};

inline constexpr std::string_view kSpeedPrompt =
    "Enter keying speed in wpm.....";
inline constexpr std::string_view kWeightedSpeedPrompt =
    "Enter weighted keying speed in wpm.....";
inline constexpr std::string_view kWeightingPrompt =
    "Enter weighting factor from 0-100 percent weighting.....";

// The end command: a line end, the stop report, a line end, one more.
inline constexpr std::string_view kStopReport = "\nSTOP in line 1480\n\n";
// Said once, the first time the network's queue is full.
inline constexpr std::string_view kQueueFullNotice =
    "The network queue is full: what comes beyond it is dropped.";

// After the end command, when the network sent more than the queue held.
inline constexpr std::string_view kDroppedReport =
    " network datagrams were dropped: the queue was full.";
// A tune cut to what is left of its budget (10 s in any 30 s).
inline constexpr std::string_view kTuneLimitNotice =
    "Tuning is limited to 10 s in any 30 s: the rest is not keyed.";
// The key line down longer than the longest key-down: it was let up.
inline constexpr std::string_view kKeyDownLimitNotice =
    "The key line was down too long without a break: it is let up.";

// Ctrl-Break: a line end, the message, a line end.
inline constexpr std::string_view kBreakReport = "\n*Break*\n";

}  // namespace cwsuite::linesend
