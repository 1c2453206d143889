/*
 * Draws a set of calling stations from one random generator and turns what they send into marks on
 * a voice mixer. The constructor settles pitch slots and strengths before it builds a station,
 * because makeStation reads both by index. openVoices then gives each station a mixer voice; until
 * it has run, send only works the keyers and the transcript. stations_, keyers_ and, once opened,
 * voices_ run in parallel, so one index means the same station in each. The outcome for a seed
 * depends on the order of the draws from random_, so an added or moved draw changes what follows
 * it.
 */
#include "practice/pileup/pileup_field.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>


namespace cwsuite::practice {
namespace {

// The pitches of a pileup: within 300 Hz either side of the user's when they
// fit at the least spacing, wider when there are more.
constexpr double kHalfSpread = 300;
// Strengths, as amplitude ratios: from 10 dB down to full, so that the
// weakest is still heard beside its neighbours.
constexpr double kWeakest = 0.32;

cwsuite::Ticks seconds(double s) {
  return std::chrono::duration_cast<cwsuite::Ticks>(std::chrono::duration<double>(s));
}

}  // namespace

std::string PileupStation::number() const {
  return std::to_string(zones ? zone : serial);
}

std::string PileupStation::exchange() const { return "599 " + number(); }

PileupField::PileupField(const cwsuite::MorseAlphabet& alphabet,
                         const PileupOptions& options, double centreHertz,
                         double loudest, std::uint64_t seed,
                         std::vector<std::string> known)
    : alphabet_(alphabet),
      options_(options),
      centre_(centreHertz),
      loudest_(loudest),
      random_(seed),
      calls_(static_cast<std::uint32_t>(random_())),
      known_(std::move(known)) {
  // The count also sets the pitch step: 4 callers share the 600 Hz width in steps of 150 Hz, 10
  // reach the least step of 60 Hz, and 30 keep 60 Hz and so span 1740 Hz. The max with 1 keeps a
  // count of zero from dividing by zero.
  const int count = options.callers.value_or(kDefaultCallers);
  // Distinct slots, shuffled, so that no two stations share a pitch.
  spacing_ = std::max(kLeastSpacingHertz, 2 * kHalfSpread / std::max(1, count));
  slots_.resize(static_cast<std::size_t>(count));
  std::iota(slots_.begin(), slots_.end(), 0);
  std::shuffle(slots_.begin(), slots_.end(), random_);
  std::uniform_real_distribution<double> uniform(0, 1);
  for (int i = 0; i < count; ++i) {
    // Each ratio lies between 0.32 and 1. The total must be complete before the first makeStation,
    // which divides by half of it when it is above 2: a total of 3 scales each station down by
    // 1.5.
    strengths_.push_back(kWeakest + (1 - kWeakest) * uniform(random_));
    strengthTotal_ += strengths_.back();
  }
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    // The keyer takes the fist of the station just added, which keeps both vectors in step.
    stations_.push_back(makeStation(i));
    keyers_.emplace_back(alphabet_, stations_.back().fist);
  }
}

// Returns a call that is not in taken_ but does not enter it there; makeStation does that.
std::string PileupField::drawCall() {
  auto fresh = [this](const std::string& call) {
    return std::find(taken_.begin(), taken_.end(), call) == taken_.end();
  };
  // From the known calls while there are some not yet heard.
  if (!known_.empty()) {
    // A random pick can hit a taken call, so the tries are capped: a list that is used up, or
    // nearly so, falls through to the made-up calls instead of looping forever.
    for (int tries = 0; tries < 64; ++tries) {
      const std::string& call = known_[std::uniform_int_distribution<std::size_t>(
          0, known_.size() - 1)(random_)];
      if (fresh(call)) return call;
    }
  }
  std::string call = calls_.next();
  while (!fresh(call)) call = calls_.next();
  return call;
}

// Builds a station for slot `index` without storing it; the caller puts it in stations_ and makes
// its keyer.
PileupStation PileupField::makeStation(std::size_t index) {
  std::uniform_real_distribution<double> uniform(0, 1);
  PileupStation station;
  station.call = drawCall();
  // Calls are not removed from taken_, so one that has left the pileup is not drawn again for a
  // newcomer.
  taken_.push_back(station.call);
  // The zone of the call's country (one of them where it has several).
  const auto country = CallsignGenerator::countryOf(station.call);
  if (country) {
    const std::vector<int>& zones = CallsignGenerator::countries()[*country].cqZones;
    if (!zones.empty()) {
      station.zone = zones[std::uniform_int_distribution<std::size_t>(
          0, zones.size() - 1)(random_)];
    }
  }
  station.zones = options_.zones;
  station.serial = std::uniform_int_distribution<int>(1, 1500)(random_);
  // A point between the two speeds: with 22 and 32 wpm a draw of 0.5 gives 27.
  station.fist.wordsPerMinute = static_cast<float>(
      options_.slowestWpm +
      (options_.fastestWpm - options_.slowestWpm) * uniform(random_));
  station.fist.weighting = 42 + 16 * uniform(random_);
  // About three stations in ten get some jitter, below 0.1; the others get none.
  station.fist.jitter = uniform(random_) < 0.3 ? 0.1 * uniform(random_) : 0;
  station.fist.seed = random_();
  cwsuite::VoiceStyle& voice = station.voice;
  const auto count = static_cast<double>(slots_.size());
  // Centres the slots on zero: with 4 callers, slots 0 to 3 become -1.5 to 1.5, which at 150 Hz a
  // step is -225 to 225 Hz. The next line adds up to 5 Hz either way.
  const double slot = slots_[index] - (count - 1) / 2.0;
  voice.hertz = centre_ + slot * spacing_ + (uniform(random_) - 0.5) * 10;
  // Rarely are all keyed at once: together up to twice the loudest.
  voice.amplitude =
      loudest_ * strengths_[index] / std::max(1.0, strengthTotal_ / 2);
  voice.pan = cwsuite::VoiceMixer::panOf(voice.hertz, centre_, kHalfSpread);
  voice.seed = random_();
  if (options_.qsbSeconds) {
    // A period of 10 s becomes 6 to 14 s, so the stations do not fade in step.
    voice.fadeSeconds = *options_.qsbSeconds * (0.6 + 0.8 * uniform(random_));
  }
  // About one station in three has each fault asked for.
  if (options_.chirp && uniform(random_) < 0.35) {
    voice.chirpHertz = 40 + 80 * uniform(random_);
  }
  // With the option off the && skips the draw, so switching a fault on shifts the later draws of
  // the same seed.
  if (options_.drift && uniform(random_) < 0.35) {
    voice.driftHertz = 10 + 30 * uniform(random_);
    voice.driftSeconds = 20 + 40 * uniform(random_);
  }
  if (options_.clicks && uniform(random_) < 0.35) voice.edgeSeconds = 0;
  return station;
}

// `returning` is read before stations_ is written, so it may point into stations_, even at
// `index`. Fading, faults and the small pitch offset are drawn anew in either case. An index out
// of range throws from at().
void PileupField::replace(std::size_t index, const PileupStation* returning) {
  PileupStation station = makeStation(index);
  if (returning != nullptr) {
    // The same operator again, on this slot's pitch and strength.
    station.call = returning->call;
    station.zone = returning->zone;
    station.serial = returning->serial;
    station.fist = returning->fist;
  }
  stations_.at(index) = station;
  keyers_.at(index) = cwsuite::StationKeyer(alphabet_, station.fist);
  // The station moves to a new voice; its old one is not taken out of the mixer here. Before
  // openVoices voices_ is empty and at() would throw, hence the test.
  if (mixer_ != nullptr) voices_.at(index) = mixer_->addVoice(station.voice);
}

void PileupField::openVoices(cwsuite::VoiceMixer& mixer) {
  mixer_ = &mixer;
  voices_.clear();
  for (const PileupStation& station : stations_) {
    voices_.push_back(mixer.addVoice(station.voice));
  }
  std::uniform_real_distribution<double> uniform(0, 1);
  if (options_.qrnPerMinute > 0) {
    mixer.setCrashes(cwsuite::StaticCrashes(mixer.rate(), options_.qrnPerMinute,
                                         0.6 * loudest_, random_()));
  }
  if (options_.qrm) {
    qrm_ = std::make_unique<Qrm>();
    cwsuite::VoiceStyle voice;
    // Off to one side of the pileup, strong.
    const double side = uniform(random_) < 0.5 ? -1 : 1;
    // 380 to 480 Hz from the centre.
    voice.hertz = centre_ + side * (kHalfSpread + 80 + 100 * uniform(random_));
    voice.amplitude = 0.4 * loudest_;
    voice.pan = cwsuite::VoiceMixer::panOf(voice.hertz, centre_, kHalfSpread);
    voice.seed = random_();
    qrm_->voice = mixer.addVoice(voice);
    cwsuite::StationFist fist;
    fist.wordsPerMinute = static_cast<float>(18 + 8 * uniform(random_));
    fist.seed = random_();
    qrm_->keyer = std::make_unique<cwsuite::StationKeyer>(alphabet_, fist);
    qrm_->calls[0] = calls_.next();
    qrm_->calls[1] = calls_.next();
    // The first over starts 0.5 to 3.5 s into the timeline.
    qrm_->end = seconds(0.5 + 3 * uniform(random_));
  }
}

cwsuite::Ticks PileupField::send(std::size_t station, std::string_view text,
                              cwsuite::Ticks at) {
  std::vector<cwsuite::KeyedMark> marks;
  const cwsuite::Ticks end = keyers_.at(station).key(text, at, marks);
  if (mixer_ != nullptr) mixer_->key(voices_.at(station), marks);
  // The call is copied, so a later replace does not alter what was recorded.
  transcript_.push_back({stations_.at(station).call, std::string(text), at, end});
  return end;
}

void PileupField::keepQrmTo(cwsuite::Ticks until) {
  if (!qrm_ || mixer_ == nullptr) return;
  // A rag-chew: long overs, each station in turn.
  static constexpr const char* kOvers[] = {
      "%1 DE %0 R R TNX FER CALL UR RST 579 579 NAME IS BOB BOB HW? %1 DE %0 K",
      "%1 DE %0 FB OM RIG HR IS 100W ES DIPOLE WX CLOUDY %1 DE %0 K",
      "%1 DE %0 OK TNX QSO 73 ES GL %1 DE %0 SK",
      "CQ CQ CQ DE %0 %0 %0 K"};
  // Whole overs are keyed, so the end may pass `until`; a later call with a time before that end
  // adds nothing.
  while (qrm_->end < until) {
    std::string text = kOvers[std::uniform_int_distribution<int>(0, 3)(random_)];
    const std::string& me = qrm_->calls[qrm_->turn];
    const std::string& other = qrm_->calls[1 - qrm_->turn];
    for (std::size_t at; (at = text.find("%0")) != std::string::npos;)
      text.replace(at, 2, me);
    for (std::size_t at; (at = text.find("%1")) != std::string::npos;)
      text.replace(at, 2, other);
    std::vector<cwsuite::KeyedMark> marks;
    // The end of one over plus a pause of 1.2 s is the start of the next.
    qrm_->end = qrm_->keyer->key(text, qrm_->end, marks) + seconds(1.2);
    mixer_->key(qrm_->voice, marks);
    qrm_->turn = 1 - qrm_->turn;
  }
}

}  // namespace cwsuite::practice
