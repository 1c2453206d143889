// Today's date on the machine's local calendar, for what is kept with a
// date (the speed test's best scores). Any thread.
#pragma once

#include <string>

namespace cwsuite {

// "YYYY-MM-DD".
std::string todaysDate();

}  // namespace cwsuite
