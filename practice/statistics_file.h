// The statistics file: line-based text, versioned, merged run after run.
//
//   cwsuite statistics 2
//   lesson 3
//   char K 25 20 11110111111111111111 350,420,380 M:2,\x2c:1
//   session 2027-01-02T20:15 3 4.50
//   seen K 12 10 350,420,380
//
// The first line names the file and its version. "lesson N" (at most once)
// is the Koch lesson reached. Each "char" line is one character's totals:
// the character, trials, right at the first try, the last results oldest
// first (1 right, 0 not; at most 20), the last answer times in milliseconds
// (at most 100) and each wrong key typed for it as KEY:COUNT; an empty list
// is "-". A character or key is written as itself when printable, else (and
// \ , :) as \xHH per byte. Each "session" line is one run: its local date
// and time, the lesson drilled and the minutes; the "seen" lines after it are
// its characters: trials, right at the first try, answer times; a "copy
// PLACES RIGHT" line after it a copy test's score. A "send" line (at most
// once) holds the sending drill's record: items, decoded right, the speeds
// keyed summed in tenths of wpm, and per kind of element (dit, dah, element
// gap, character gap, word gap) the count and the lengths in thousandths of
// a unit summed, as COUNT:SUM, comma separated:
//
//   send 10 8 1850 120:121000,60:171000,110:112000,40:130000,0:0
//
// Version 1 files (characters in hexadecimal, no sessions) still load and
// are written back as version 2. Values only; any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/state_store.h"
#include "practice/statistics.h"

namespace cwsuite::practice {

inline constexpr int kStatisticsVersion = 2;

std::string formatStatistics(const Statistics& statistics);

// Throws cwsuite::RunTimeError naming what is wrong: a file of another kind, a
// version not known, or the line that does not fit.
Statistics parseStatistics(std::string_view text);

// The file at `path` through `store`: none yet gives empty statistics. A file
// that is not a statistics file, or is damaged, throws cwsuite::RunTimeError
// with `path` in the message and is left as it is.
Statistics loadStatistics(cwsuite::StateStore& store, const std::string& path);
// Merges `run` into what the file holds now and puts the result back in one
// step, under the store's lock (StateStore::update). Throws cwsuite::RunTimeError (the file untouched) when what it holds is
// not a statistics file.
void saveStatistics(cwsuite::StateStore& store, const std::string& path,
                    const Statistics& run);

}  // namespace cwsuite::practice
