#include "core/morse/morse_sender.h"

#include <climits>
#include <cmath>

#include "core/morse/elements.h"

namespace cwsuite {

int roundHertz(float hertz) {
  // nearbyint rounds halfway to even under the default rounding mode; values
  // that do not fit an int are clamped rather than converted (undefined).
  if (std::isnan(hertz)) return 0;
  const float whole = std::nearbyint(hertz);
  if (whole >= 2147483648.0f) return INT_MAX;
  if (whole < -2147483648.0f) return INT_MIN;
  return static_cast<int>(whole);
}

MorseSender::MorseSender(ToneSound& sound, const MorseAlphabet& alphabet,
                         bool keyLine)
    : sound_(sound), alphabet_(alphabet), keyLine_(keyLine) {}

void MorseSender::sendElement(Ticks duration, const SendParameters& now) {
  sendTone(duration, now);
  sendSilence(now.timing().dot);
}

TimePoint MorseSender::sendTone(Ticks duration, const SendParameters& now) {
  // A request of no length would stop the sound instead of playing; a timing
  // that was never computed must not cut off what is playing.
  if (duration > Ticks::zero())
    sound_.request(roundHertz(now.toneFrequency()), duration, keyLine_);
  return sound_.heardEnd();
}

TimePoint MorseSender::sendCharacter(int row, const SendParameters& now) {
  return sendCode(alphabet_.code(row), now);
}

TimePoint MorseSender::sendCode(std::string_view code,
                                const SendParameters& now) {
  TimePoint lastToneEnd = sound_.heardEnd();
  forEachElement(code, [&](Element element) {
    // Durations are read at each element: a speed change applies at once.
    const ElementTiming& timing = now.timing();
    lastToneEnd =
        sendTone(element == Element::kDot ? timing.dot : timing.dash, now);
    sendSilence(now.timing().dot);
  });
  sendSilence(now.timing().characterGap);
  return lastToneEnd;
}

void MorseSender::sendWordGap(const SendParameters& now) {
  sendSilence(now.timing().wordGap);
}

void MorseSender::sendSilence(Ticks duration) {
  // A silence of no length would stop the sound before it.
  if (duration > Ticks::zero()) sound_.request(kSilenceHertz, duration);
}

}  // namespace cwsuite
