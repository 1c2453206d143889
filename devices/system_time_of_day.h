// The local time of the machine. Owned by the program's entry; program thread
// only.
#pragma once

#include <string>

#include "platform/time_of_day.h"

namespace cwsuite {

class SystemTimeOfDay final : public TimeOfDay {
 public:
  std::string now() override;
};

// "HH:MM:SS" of a time of day rounded to the nearest second: hundredths of 50
// or more add one second, carrying into the minutes and hours; 23:59:59.50
// and later wrap to "00:00:00". REQUIRES: fields in their ranges.
std::string roundedTimeOfDay(int hours, int minutes, int seconds,
                             int hundredths);

// The local date and time to the minute, "YYYY-MM-DDTHH:MM".
std::string localDateAndMinute();

}  // namespace cwsuite
