// The --key-line=DEVICE option: which device keys the line. Pure parsing;
// devices/key_line_device.h opens what it names. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace cwsuite {

inline constexpr std::string_view kDefaultKeyLinePort = "/dev/ttyS0";

// What a line is for, as its messages name it: "key line" or "PTT line".
enum class LineRole { kKeyLine, kPtt };
std::string_view lineRoleName(LineRole role);

struct KeyLineChoice {
  enum class Kind {
    kBreak,  // break state of a serial port (transmit data)
    kDtr,    // the DTR modem line
    kRts,    // the RTS modem line
    kTrace,  // a text file of the changes, for tests and timing checks
    kNone,
  };
  Kind kind = Kind::kBreak;
  std::string path{kDefaultKeyLinePort};
  // False for the default port: if it cannot be used there is no key line and
  // nothing is reported. A device the user named must work.
  bool named = false;
  // Keyed with the line low (--invert): a serial line's idle level is high.
  bool inverted = false;
  LineRole role = LineRole::kKeyLine;
  bool operator==(const KeyLineChoice&) const = default;
};

// break:/dev/ttyS0, not named by the user.
KeyLineChoice defaultKeyLineChoice();

// "break:PATH", "dtr:PATH", "rts:PATH", "trace:PATH" or "none". Throws
// cwsuite::UsageError for anything else, an empty PATH included, its message
// quoting `option`=value.
KeyLineChoice parseKeyLineOption(std::string_view value,
                                 std::string_view option = "--key-line");

}  // namespace cwsuite
