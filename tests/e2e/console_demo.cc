// A small program for the end-to-end tests of the terminal: coloured text,
// typed keys shown as PC keys, the bell, and the ways a run can end.
// q ends it, Ctrl-C writes "*Break*" and ends it, x aborts (crash path).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/console/screen.h"
#include "devices/monotonic_clock.h"
#include "devices/terminal_session.h"

namespace {

std::string describe(const cwsuite::PcKey& key) {
  std::string text = "key";
  for (char c : key) {
    // Appended in two steps: GCC 12 warns falsely (-Wrestrict) about
    // " " + std::string in Release builds.
    text += ' ';
    text += std::to_string(static_cast<unsigned char>(c));
  }
  return text;
}

int runFullScreen() {
  cwsuite::MonotonicClock clock;
  cwsuite::Screen screen;
  cwsuite::TerminalSession session(cwsuite::TerminalSession::Mode::kFullScreen,
                                &screen, clock);
  screen.hideKeyLabels();
  screen.clear();
  screen.setColor(14, 1);  // yellow on blue
  screen.write("Console demo");
  screen.setColor(7, 0);
  screen.writeLine("");
  screen.writeLine(std::string{24, ' ', 25, ' ', 27, ' ', 26} + " arrows");
  screen.setColor(16, 7);  // blinking black on light grey
  screen.write(" Press keys ");
  screen.setColor(2, 0);
  screen.writeLine("\tq ends");
  for (;;) {
    session.present();
    const cwsuite::InputEvent event = session.keys().next(cwsuite::TimePoint::max());
    switch (event.kind) {
      case cwsuite::InputEvent::Kind::kKey:
        if (event.key == "q") {
          screen.writeLine("bye");
          return 0;
        }
        if (event.key == "x") std::abort();
        if (event.key == "b") screen.write("\a");
        screen.writeLine(describe(event.key));
        break;
      case cwsuite::InputEvent::Kind::kBreak:
        screen.write("*Break*");
        return 0;
      case cwsuite::InputEvent::Kind::kEnd:
        screen.writeLine("end of input");
        return 0;
      case cwsuite::InputEvent::Kind::kTerminate:
        return 128 + session.terminateSignal();
      case cwsuite::InputEvent::Kind::kTimeout:
      case cwsuite::InputEvent::Kind::kReady:
        break;
    }
  }
}

int runLines() {
  cwsuite::MonotonicClock clock;
  cwsuite::TerminalSession session(cwsuite::TerminalSession::Mode::kLines, nullptr,
                                clock);
  std::printf("Lines demo\n");
  for (;;) {
    session.present();
    const cwsuite::InputEvent event = session.keys().next(cwsuite::TimePoint::max());
    switch (event.kind) {
      case cwsuite::InputEvent::Kind::kKey:
        if (event.key == "q") return 0;
        std::printf("%s\n", describe(event.key).c_str());
        break;
      case cwsuite::InputEvent::Kind::kBreak:
        std::printf("*Break*\n");
        return 0;
      case cwsuite::InputEvent::Kind::kEnd:
        std::printf("end of input\n");
        return 0;
      case cwsuite::InputEvent::Kind::kTerminate:
        return 128 + session.terminateSignal();
      case cwsuite::InputEvent::Kind::kTimeout:
      case cwsuite::InputEvent::Kind::kReady:
        break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc > 1 && std::strcmp(argv[1], "--lines") == 0) return runLines();
    return runFullScreen();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "console_demo: %s\n", e.what());
    return 1;
  }
}
