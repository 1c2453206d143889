// A tone output whose every request is a step boundary, where the
// live-control routines run. Program thread only.
#pragma once

#include "core/console/keyboard.h"
#include "platform/tone_sound.h"

namespace cwsuite::practice {

// A ToneSound whose requests are step boundaries. inner and keyboard must
// outlive this object.
class SteppedSound final : public cwsuite::ToneSound {
 public:
  SteppedSound(cwsuite::ToneSound& inner, cwsuite::Keyboard& keyboard)
      : inner_(inner), keyboard_(keyboard) {}
  void request(int hertz, cwsuite::Ticks duration, bool keyed = false) override;
  void requestSoonest(int hertz, cwsuite::Ticks duration) override;
  void drain() override { inner_.drain(); }
  cwsuite::TimePoint heardEnd() const override { return inner_.heardEnd(); }

 private:
  cwsuite::ToneSound& inner_;
  cwsuite::Keyboard& keyboard_;
};

}  // namespace cwsuite::practice
