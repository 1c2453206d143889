// The session of a rendered run: no terminal is taken. The screen's text goes
// to standard output as a plain stream, no key is read (a wait moves the
// render clock to its deadline at once), Ctrl-C and terminating signals still
// end the run, and a progress bar is drawn on standard error when that is a
// terminal. One session per process, program thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/console/screen.h"
#include "core/system/render_clock.h"
#include "devices/signal_watch.h"
#include "platform/file_system.h"
#include "platform/key_input.h"

namespace cwsuite {

class HeadlessSession {
 public:
  // screen and clock must outlive this object.
  HeadlessSession(Screen& screen, RenderClock& clock);
  // Ends the progress bar's line and flushes the text. Never throws.
  ~HeadlessSession();
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  KeyInput& keys();
  // Flushes the text; throws std::system_error ("cannot write the standard
  // output") once any of it could not be written (a full disk, /dev/full, a
  // closed descriptor), so the run ends saying so rather than with 0.
  void present();
  // Throws as present() does when a write has already failed; cheap enough
  // for every wait.
  void checkOutput();
  // SIGTERM or SIGHUP when one asked the run to end, else 0.
  int terminateSignal() const;

  // The practice files, read through a counter that moves the progress bar
  // by the share of the file read. inner must outlive the result.
  std::unique_ptr<FileSystem> countingFiles(FileSystem& inner);
  // A random run of `groups` groups of five: the bar follows the letters
  // echoed once the sound has started.
  void countGroups(int groups);
  // A random run of `minutes`: the bar follows the render clock.
  void timeMinutes(double minutes);
  // Shows `percent` (0..100) when standard error is a terminal.
  void showProgress(int percent);

 private:
  class Keys;
  class Observer;
  void letterEchoed();
  void textWritten(const std::string& text);
  void clockMoved(TimePoint now);

  Screen& screen_;
  RenderClock& clock_;
  SignalWatch watch_;
  std::unique_ptr<Keys> keys_;
  std::unique_ptr<Observer> observer_;
  bool utf8_ = false;
  bool progressShown_ = false;
  int outputError_ = 0;  // errno of the first failed write of the text
  int percent_ = -1;
  long lettersExpected_ = 0;
  long lettersEchoed_ = 0;
  double minutes_ = 0;
};

}  // namespace cwsuite
