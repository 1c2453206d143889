#include "devices/terminal_keys.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include "core/system/errors.h"

namespace cwsuite {

std::vector<KeySequence> currentTerminfoKeys() {
  std::vector<KeySequence> keys;
  if (cur_term == nullptr) return keys;
  for (const KeyCapability& cap : keyCapabilities()) {
    const char* value = tigetstr(cap.name);
    // tigetstr gives (char*)-1 for a name that is no string capability.
    if (value == nullptr || value == reinterpret_cast<char*>(-1) ||
        *value == '\0')
      continue;
    keys.push_back(KeySequence{value, cap.scanCode});
  }
  return keys;
}

std::vector<KeySequence> terminfoKeysFor(const std::string& term) {
  TERMINAL* previous = cur_term;
  int status = 0;
  // No output is made; fd 2 serves only the size queries setupterm may do.
  if (setupterm(term.c_str(), STDERR_FILENO, &status) != OK) {
    set_curterm(previous);
    throw DeviceError("no terminfo entry for the terminal type \"" + term +
                      "\"");
  }
  std::vector<KeySequence> keys = currentTerminfoKeys();
  TERMINAL* loaded = set_curterm(previous);
  if (loaded != previous) del_curterm(loaded);
  return keys;
}

}  // namespace cwsuite
