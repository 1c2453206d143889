/*
 * Keeps notices in memory or writes them to a stream, each under a mutex, while a loss also sets a
 * flag that stays set.
 */
#include "core/system/notice_sink.h"

#include <ostream>

namespace cwsuite {

void NoticeLog::notice(std::string_view line) noexcept {
  try {
    const std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
  } catch (...) {  // no memory for one more line: the notice is dropped
  }
}

void NoticeLog::loss(std::string_view line) noexcept {
  notice(line);
  // Set outside notice(), so the loss counts even if its line was dropped.
  lost_ = true;
}

std::vector<std::string> NoticeLog::lines() const {
  const std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> NoticeLog::takeUnshown() {
  const std::lock_guard lock(mutex_);
  // With 5 lines and shown_ at 3, this copies the last 2.
  std::vector<std::string> fresh(
      lines_.begin() + static_cast<std::ptrdiff_t>(shown_), lines_.end());
  shown_ = lines_.size();
  return fresh;
}

std::string NoticeLog::text() const {
  const std::lock_guard lock(mutex_);
  std::string all;
  for (const std::string& line : lines_) {
    all += line;
    all += '\n';
  }
  return all;
}

void NoticeLog::clear() {
  const std::lock_guard lock(mutex_);
  lines_.clear();
  // Must go back with the lines, or takeUnshown() would start past their end.
  shown_ = 0;
}

void NoticeStream::notice(std::string_view line) noexcept {
  try {
    const std::lock_guard lock(mutex_);
    out_ << prefix_ << line << std::endl;
  } catch (...) {  // a stream that throws: the notice is lost, the run goes on
  }
}

void NoticeStream::loss(std::string_view line) noexcept {
  notice(line);
  lost_ = true;
}

}  // namespace cwsuite
