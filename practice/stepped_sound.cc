/*
 * Both requests call the keyboard's stepBoundary first and then forward to the inner sound, so
 * boundary work precedes each tone.
 */
#include "practice/stepped_sound.h"

namespace cwsuite::practice {

void SteppedSound::request(int hertz, cwsuite::Ticks duration, bool keyed) {
  keyboard_.stepBoundary();
  inner_.request(hertz, duration, keyed);
}

void SteppedSound::requestSoonest(int hertz, cwsuite::Ticks duration) {
  keyboard_.stepBoundary();
  inner_.requestSoonest(hertz, duration);
}

}  // namespace cwsuite::practice
