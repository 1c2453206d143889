// Where a device reports trouble that does not end the run: a sound device
// that failed, a key line that stopped working, a file that could not be
// written. Device threads (the sound render thread, the key-line thread) call
// notice() while the program's thread runs, so every sink is safe to call
// from any thread at once; notice() neither blocks for long nor throws.
#pragma once

#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cwsuite {

class NoticeSink {
 public:
  // One line of text, without its newline. Any thread.
  virtual void notice(std::string_view line) noexcept = 0;
  // The same for a loss: output the user asked for (a sound file, a trace)
  // could not be written completely. A run with a loss does not end well.
  virtual void loss(std::string_view line) noexcept = 0;

 protected:
  ~NoticeSink() = default;
};

// The notices of one run, kept in order. Any thread adds; the program's
// thread shows the new ones while the run goes on and prints them all once
// the terminal is back to normal.
class NoticeLog final : public NoticeSink {
 public:
  void notice(std::string_view line) noexcept override;
  void loss(std::string_view line) noexcept override;
  // True once a loss was reported. Any thread.
  bool lost() const { return lost_; }

  // Every notice so far, oldest first.
  std::vector<std::string> lines() const;
  // The notices added since the last call, oldest first.
  std::vector<std::string> takeUnshown();
  // Every notice so far, each followed by a newline.
  std::string text() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;  // guarded by mutex_
  std::size_t shown_ = 0;           // guarded by mutex_
  std::atomic<bool> lost_{false};
};

// Writes each notice at once on a stream, a whole line at a time after
// `prefix` (the program's name and ": "), for a program whose output
// scrolls. The stream must outlive the sink.
class NoticeStream final : public NoticeSink {
 public:
  explicit NoticeStream(std::ostream& out, std::string prefix = {})
      : out_(out), prefix_(std::move(prefix)) {}
  void notice(std::string_view line) noexcept override;
  void loss(std::string_view line) noexcept override;
  // True once a loss was reported. Any thread.
  bool lost() const { return lost_; }

 private:
  std::atomic<bool> lost_{false};
  std::mutex mutex_;
  std::ostream& out_;  // guarded by mutex_
  const std::string prefix_;
};

}  // namespace cwsuite
