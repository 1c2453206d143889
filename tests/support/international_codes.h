// International Morse codes of the letters and digits, worked out
// independently of any alphabet table, for the tests of the three alphabets.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

// The letter a code stands for, by walking the code tree (a dot goes left, a
// dash right, from the root); '*' for a code that is no letter.
char letterOf(std::string_view code);

// The code of digit d: d dots then dashes for 1..5, dashes then dots for
// 6..9 and 0.
std::string digitCode(int d);

}  // namespace test_support
