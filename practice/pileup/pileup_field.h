// The stations of a pileup: each with its callsign, exchange, fist and
// signal (pitch around the user's, strength, fading, faults), keyed into the
// voice mixer on the sound timeline; and the other signals of the band (a
// QSO close by, static crashes). Drawn from one seed. Program thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/morse/morse_alphabet.h"
#include "core/morse/station_keyer.h"
#include "core/sound/voice.h"
#include "core/sound/voice_mixer.h"
#include "platform/ticks.h"
#include "practice/callsign_generator.h"
#include "practice/pileup/pileup_options.h"

namespace cwsuite::practice {

struct PileupStation {
  std::string call;
  int zone = 0;
  int serial = 0;
  bool zones = false;  // it sends its zone, not its serial
  cwsuite::StationFist fist;
  cwsuite::VoiceStyle voice;
  // What it sends as its exchange: "599 " and the number.
  std::string exchange() const;
  // The number alone, as logged.
  std::string number() const;
};

// One sending of a station, as keyed.
struct SentText {
  std::string call;  // the station's
  std::string text;
  cwsuite::Ticks start{0};
  cwsuite::Ticks end{0};
};

class PileupField {
 public:
  // Pitches spread around centreHertz at least kLeastSpacingHertz apart;
  // strongest at loudest. The calls come from `known` (a super check
  // partial file's) when it has any, else they are made up. alphabet must
  // outlive this object.
  PileupField(const cwsuite::MorseAlphabet& alphabet, const PileupOptions& options,
              double centreHertz, double loudest, std::uint64_t seed,
              std::vector<std::string> known = {});

  static constexpr double kLeastSpacingHertz = 60;

  // Gives each station (and the QSO of --qrm) its voice in `mixer`, and the
  // crashes of --qrn. mixer must outlive this object.
  void openVoices(cwsuite::VoiceMixer& mixer);

  const std::vector<PileupStation>& stations() const { return stations_; }
  std::vector<PileupStation>& stations() { return stations_; }
  double centreHertz() const { return centre_; }

  // Keys `text` from `at` on station's voice; returns where it ends.
  cwsuite::Ticks send(std::size_t station, std::string_view text, cwsuite::Ticks at);
  // Everything the stations sent, in the order it was keyed.
  const std::vector<SentText>& transcript() const { return transcript_; }
  // Keys the QSO close by (--qrm) up to `until`; nothing without it.
  void keepQrmTo(cwsuite::Ticks until);

  std::mt19937_64& random() { return random_; }

  // A new station takes the place of station `index` (worked, or gone),
  // with a voice of its own; `returning`: a station worked before calls
  // again (a dupe), under its own call and number.
  void replace(std::size_t index, const PileupStation* returning = nullptr);

 private:
  PileupStation makeStation(std::size_t index);
  std::string drawCall();

  const cwsuite::MorseAlphabet& alphabet_;
  PileupOptions options_;
  double centre_;
  double loudest_;
  std::mt19937_64 random_;
  std::vector<SentText> transcript_;
  CallsignGenerator calls_;
  std::vector<std::string> known_;
  std::vector<std::string> taken_;
  double spacing_ = kLeastSpacingHertz;
  std::vector<int> slots_;  // each station's pitch slot
  std::vector<double> strengths_;
  double strengthTotal_ = 0;
  std::vector<PileupStation> stations_;
  std::vector<cwsuite::StationKeyer> keyers_;
  cwsuite::VoiceMixer* mixer_ = nullptr;
  std::vector<std::size_t> voices_;
  // The QSO close by: two stations taking turns on one voice.
  struct Qrm {
    std::size_t voice = 0;
    std::unique_ptr<cwsuite::StationKeyer> keyer;
    std::string calls[2];
    cwsuite::Ticks end{0};
    int turn = 0;
  };
  std::unique_ptr<Qrm> qrm_;
};

}  // namespace cwsuite::practice
