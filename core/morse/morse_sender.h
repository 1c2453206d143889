// Sends one character of a MorseAlphabet as timed tones and silences, the
// key line on exactly while each element tone sounds.
#pragma once

#include <string_view>

#include "core/morse/morse_alphabet.h"
#include "core/morse/element_timing.h"
#include "platform/tone_sound.h"

namespace cwsuite {

// What a sending reads from its owner (the live controls): the timing and
// the pitch as they are now. Read at every request, so a change made between
// two requests applies from the next one.
class SendParameters {
 public:
  virtual ~SendParameters() = default;
  virtual const ElementTiming& timing() const = 0;
  // Hertz, not yet rounded.
  virtual float toneFrequency() const = 0;
};

// Holds no timing or pitch of its own: each call is handed the parameters to
// read. sound and alphabet must outlive this object.
class MorseSender {
 public:
  // keyLine: element tones key the line (cwdrill); false for none (morse).
  MorseSender(ToneSound& sound, const MorseAlphabet& alphabet, bool keyLine);

  // A keyed tone of `duration` at the tone frequency (rounded to whole hertz,
  // halfway to even), then a silence of one dot.
  void sendElement(Ticks duration, const SendParameters& now);
  // The elements of the row's code, then the character gap (2 units in
  // classic and standard spacing). Returns when the last element tone is
  // heard to end (see ToneSound::heardEnd).
  TimePoint sendCharacter(int row, const SendParameters& now);
  // The same for a code of '.' and '-' that no row holds (a prosign sent as
  // one character).
  TimePoint sendCode(std::string_view code, const SendParameters& now);
  // The word gap's silence (6 units classic, 4 standard, after a character
  // gap); the key line is not touched.
  void sendWordGap(const SendParameters& now);

 private:
  // The tone alone; returns when it is heard to end.
  TimePoint sendTone(Ticks duration, const SendParameters& now);
  void sendSilence(Ticks duration);

  ToneSound& sound_;
  const MorseAlphabet& alphabet_;
  bool keyLine_;
};

// Whole hertz of a real frequency: nearest, a value exactly halfway to even.
int roundHertz(float hertz);

}  // namespace cwsuite
