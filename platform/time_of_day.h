// The time of day, as the practice programs show it.
//
// Implementations: devices/system_time_of_day.h (the machine's local time);
// tests give a fixed one. Program thread only.
#pragma once

#include <string>

namespace cwsuite {

class TimeOfDay {
 public:
  virtual ~TimeOfDay() = default;
  // "HH:MM:SS", rounded to the nearest second.
  virtual std::string now() = 0;
};

}  // namespace cwsuite
