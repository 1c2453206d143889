// The number format of the console: a blank or a minus sign, the shortest
// decimal form with at most 7 significant digits, and a blank after it.
#pragma once

#include <string>

namespace core {

// 600 -> " 600 ", 662.4f -> " 662.4 ", -3 -> "-3 ".
std::string formatNumber(float value);

}  // namespace core
