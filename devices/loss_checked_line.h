// A key line that ends the run at the first write after a device lost output
// it was asked to write (a trace or sound file on a full disk): the write
// goes through, then OutputLost is thrown. Program thread only; the line it
// forwards to and the notices must outlive it.
#pragma once

#include <cstdint>
#include <functional>

#include "core/system/notice_sink.h"
#include "platform/keying_line.h"

namespace cwsuite {

// Thrown once a device reported a loss: the run ends with status 1.
struct OutputLost {};

class LossCheckedLine final : public KeyingLine {
 public:
  // `line` gives the line as it is now: it may be replaced between keyings
  // (the network's device command).
  LossCheckedLine(std::function<KeyingLine&()> line,
                  const NoticeStream& notices)
      : line_(std::move(line)), notices_(notices) {}
  std::uint16_t readLineControl() override { return line_().readLineControl(); }
  void writeLineControl(std::uint16_t value) override {
    line_().writeLineControl(value);
    if (notices_.lost()) throw OutputLost{};
  }

 private:
  std::function<KeyingLine&()> line_;
  const NoticeStream& notices_;
};

}  // namespace cwsuite
