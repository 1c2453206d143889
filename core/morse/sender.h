// Sends one character of a MorseAlphabet as timed tones and silences, the
// key line on exactly while each element tone sounds.
#pragma once

#include "core/morse/alphabet.h"
#include "core/morse/element_timing.h"
#include "platform/tone_sound.h"

namespace core {

// Reads the timing and the pitch at the moment of every request, so a change
// made between two requests applies from the next one.
// All references must outlive this object.
class MorseSender {
 public:
  // keyLine: element tones key the line (cwdrill); false for none (morse).
  MorseSender(ToneSound& sound, const MorseAlphabet& alphabet, const ElementTiming& timing,
              const float& toneFrequency, bool keyLine);

  // A keyed tone of `duration` at the tone frequency (rounded to whole hertz,
  // halfway to even), then a silence of one dot.
  void sendElement(Ticks duration);
  // The elements of the row's code, then the character gap of 2 units.
  void sendCharacter(int row);
  // A silence of 6 units; the key line is not touched.
  void sendWordGap();

 private:
  void sendSilence(Ticks duration);

  ToneSound& sound_;
  const MorseAlphabet& alphabet_;
  const ElementTiming& timing_;
  const float& toneFrequency_;
  bool keyLine_;
};

// Whole hertz of a real frequency: nearest, a value exactly halfway to even.
int roundHertz(float hertz);

}  // namespace core
