#include "devices/system_time_of_day.h"

#include <time.h>

#include <cstdio>

namespace cwsuite {

std::string roundedTimeOfDay(int hours, int minutes, int seconds,
                             int hundredths) {
  constexpr int kDay = 24 * 60 * 60;
  int total = (hours * 60 + minutes) * 60 + seconds;
  if (hundredths >= 50) ++total;
  total %= kDay;  // the second after 23:59:59 is midnight
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", total / 3600,
                total / 60 % 60, total % 60);
  return text;
}

std::string SystemTimeOfDay::now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  // A leap second (tm_sec 60) is shown as the last second of its minute.
  const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  return roundedTimeOfDay(local.tm_hour, local.tm_min, seconds,
                          static_cast<int>(ts.tv_nsec / 10'000'000));
}

std::string localDateAndMinute() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min);
  return text;
}

}  // namespace cwsuite
