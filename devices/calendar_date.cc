/*
 * Formats the local calendar date as text.
 */
#include "devices/calendar_date.h"

#include <time.h>

#include <cstdio>

namespace cwsuite {

std::string todaysDate() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[48];
  // tm_year counts from 1900 and tm_mon from 0: 124 and 0 print as 2024-01.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d",
                (local.tm_year + 1900) % 10000, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

}  // namespace cwsuite
