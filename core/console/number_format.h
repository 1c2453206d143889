// The number format of the console: a blank or a minus sign, the shortest
// decimal form with at most 7 significant digits, and a blank after it.
#pragma once

#include <string>

namespace cwsuite {

// 600 -> " 600 ", 662.4f -> " 662.4 ", -3 -> "-3 ", 0.5f -> " .5 ".
// Values whose plain form would need more than 7 digit positions (1e7 and
// up, or below about 1e-7) take the exponent form:
// 12345678 -> " 1.234568E+07 ". Infinities and NaN: " Inf ", "-Inf ", " NaN ".
std::string formatNumber(float value);

}  // namespace cwsuite
