#include "practice/pileup/pileup_contest.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "practice/pileup/pileup_calling.h"

namespace cwsuite::practice {
namespace {

cwsuite::Ticks seconds(double s) {
  return std::chrono::duration_cast<cwsuite::Ticks>(std::chrono::duration<double>(s));
}

// How long callers wait for the user before they call again.
constexpr double kPatienceSeconds = 2.5;
// A worked station that calls again (a dupe) instead of a new one.
constexpr double kDupeChance = 0.1;

}  // namespace

bool matchesPartial(std::string_view call, std::string_view heard) {
  // '?' stands for any run of characters, none included.
  if (call.empty()) return heard.empty();
  if (call.front() == '?') {
    for (std::size_t skip = 0; skip <= heard.size(); ++skip) {
      if (matchesPartial(call.substr(1), heard.substr(skip))) return true;
    }
    return false;
  }
  return !heard.empty() && call.front() == heard.front() &&
         matchesPartial(call.substr(1), heard.substr(1));
}

int callDistance(std::string_view a, std::string_view b) {
  std::vector<int> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                         diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

PileupContest::PileupContest(PileupField& field, bool singleCall)
    : field_(field), singleCall_(singleCall), callers_(field.stations().size()) {}

cwsuite::Ticks PileupContest::pause(double low, double high) {
  return seconds(std::uniform_real_distribution<double>(low, high)(field_.random()));
}

void PileupContest::userSending() { pending_.clear(); }

std::vector<std::size_t> PileupContest::callers() const {
  std::vector<std::size_t> who;
  for (std::size_t i = 0; i < callers_.size(); ++i) {
    if (callers_[i].state == State::kCalling) who.push_back(i);
  }
  return who;
}

std::optional<std::size_t> PileupContest::closest(std::string_view call) const {
  std::optional<std::size_t> best;
  int bestDistance = 3;  // more than two off: not taken for his own
  for (const std::size_t i : callers()) {
    const int d = callDistance(call, field_.stations()[i].call);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void PileupContest::reply(std::size_t station, std::string text, cwsuite::Ticks at) {
  pending_.push_back({at, [this, station, text, at] {
                        busyUntil_ = std::max(busyUntil_, field_.send(station, text, at));
                      }});
}

void PileupContest::answerCq(cwsuite::Ticks at) {
  pending_.push_back({at, [this, at] {
    // Who may call: those waiting or calling; the away ones come back after
    // a few CQs.
    std::vector<bool> calling(callers_.size());
    for (std::size_t i = 0; i < callers_.size(); ++i) {
      Caller& c = callers_[i];
      if (c.state == State::kAway && --c.awayRounds <= 0) c.state = State::kWaiting;
      calling[i] = c.state == State::kWaiting || c.state == State::kCalling;
      if (c.state == State::kCalling) c.state = State::kWaiting;
    }
    const CallRound round = cwsuite::practice::answerCq(field_, at, singleCall_, calling);
    for (const PileupCall& call : round.calls) {
      Caller& c = callers_[call.station];
      if (c.patience <= 0) {
        c.patience = std::uniform_int_distribution<int>(1, 4)(field_.random());
      }
      c.state = State::kCalling;
    }
    busyUntil_ = std::max(busyUntil_, round.end);
    waitForUser(round.end);
  }});
}

void PileupContest::callAgain(cwsuite::Ticks at, const std::vector<std::size_t>& who) {
  std::uniform_real_distribution<double> uniform(0, 1);
  for (const std::size_t i : who) {
    const std::string& call = field_.stations()[i].call;
    const std::string text = uniform(field_.random()) < 0.3 ? call + " " + call : call;
    reply(i, text, at + pause(0.1, 0.9));
  }
}

void PileupContest::waitForUser(cwsuite::Ticks after) {
  // Nobody answered them: some call again, the impatient give up.
  const cwsuite::Ticks at = after + seconds(kPatienceSeconds);
  pending_.push_back({at, [this, at] {
    std::vector<std::size_t> again;
    for (const std::size_t i : callers()) {
      Caller& c = callers_[i];
      if (--c.patience < 0) {
        c.state = State::kAway;
        c.awayRounds = std::uniform_int_distribution<int>(2, 5)(field_.random());
      } else if (std::uniform_real_distribution<double>(0, 1)(field_.random()) < 0.75) {
        again.push_back(i);
      }
    }
    if (again.empty()) {
      // Those still calling try again a little later.
      if (!callers().empty()) waitForUser(at);
      return;
    }
    // Replies keyed later than this event are laid from this position on.
    const cwsuite::Ticks from = std::max(at, busyUntil_);
    callAgain(from, again);
    pending_.push_back({from + seconds(0.2), [this] { waitForUser(busyUntil_); }});
  }});
}

void PileupContest::worked(std::size_t station) {
  workedStations_.push_back(field_.stations()[station]);
  // The next one on that pitch: a new station, now and then one worked
  // before.
  const PileupStation* returning = nullptr;
  if (workedStations_.size() > 1 &&
      std::uniform_real_distribution<double>(0, 1)(field_.random()) < kDupeChance) {
    returning = &workedStations_[std::uniform_int_distribution<std::size_t>(
        0, workedStations_.size() - 2)(field_.random())];
  }
  const PileupStation again = returning != nullptr ? *returning : PileupStation{};
  field_.replace(station, returning != nullptr ? &again : nullptr);
  callers_[station] = Caller{};
}

void PileupContest::userSent(UserMessage kind, std::string_view call,
                             cwsuite::Ticks end) {
  const cwsuite::Ticks at = std::max(end, busyUntil_);
  const std::string entered(call);
  switch (kind) {
    case UserMessage::kCq:
    case UserMessage::kMyCall:
    case UserMessage::kThanks:
      // The QSO is over: logged, the station is worked; not logged, it
      // goes back to calling.
      if (inQso_) {
        if (inQsoLogged_) {
          worked(*inQso_);
        } else {
          callers_[*inQso_].state = State::kWaiting;
        }
        inQso_.reset();
      }
      answerCq(at);
      return;
    case UserMessage::kText:
      return;
    case UserMessage::kRepeat:
      if (inQso_ && (entered.empty() || entered.find('?') == std::string::npos)) {
        // AGN: the station repeats its exchange.
        reply(*inQso_, field_.stations()[*inQso_].exchange(), at + pause(0.2, 0.6));
        return;
      }
      break;
    case UserMessage::kExchange:
    case UserMessage::kHisCall:
      break;
  }
  // A call, whole or in part, to the callers.
  std::vector<std::size_t> who = callers();
  if (entered.find('?') != std::string::npos || entered.empty()) {
    // "DL?": those it fits call again; the others keep quiet.
    std::vector<std::size_t> fitting;
    for (const std::size_t i : who) {
      if (entered.empty() || matchesPartial(entered, field_.stations()[i].call))
        fitting.push_back(i);
    }
    if (kind == UserMessage::kExchange && fitting.size() == 1) {
      who = fitting;
    } else {
      callAgain(at, fitting.empty() ? who : fitting);
      if (!fitting.empty() || !who.empty()) {
        pending_.push_back({at + seconds(1.2), [this] { waitForUser(busyUntil_); }});
      }
      return;
    }
  }
  const std::optional<std::size_t> station =
      who.size() == 1 && entered.find('?') != std::string::npos ? who.front()
                                                                 : closest(entered);
  if (!station) {
    // Nobody of that call: the callers call again.
    callAgain(at, who);
    pending_.push_back({at + seconds(1.2), [this] { waitForUser(busyUntil_); }});
    return;
  }
  // The others heard him answer someone: they wait for the next one.
  for (const std::size_t i : who) {
    if (i != *station) callers_[i].state = State::kWaiting;
  }
  if (kind == UserMessage::kHisCall) {
    // His call alone: he confirms it and waits for the exchange.
    inQsoCall_ = entered;
    return;
  }
  if (inQso_ && *inQso_ != *station) callers_[*inQso_].state = State::kWaiting;
  callers_[*station].state = State::kInQso;
  inQso_ = *station;
  inQsoLogged_ = false;
  inQsoCall_ = entered;
  const PileupStation& s = field_.stations()[*station];
  // A call heard wrong: he answers with his own first.
  const std::string text =
      entered == s.call ? s.exchange() : s.call + " " + s.exchange();
  reply(*station, text, at + pause(0.2, 0.7));
}

cwsuite::Ticks PileupContest::tick(cwsuite::Ticks now) {
  // A microsecond's grace: a time computed back from `at` is due on it.
  const cwsuite::Ticks lead = seconds(kLeadSeconds + 1e-6);
  // An act may add to the list: take the due ones out first.
  for (bool again = true; again;) {
    again = false;
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending& a, const Pending& b) { return a.at < b.at; });
    if (!pending_.empty() && pending_.front().at <= now + lead) {
      const Pending due = pending_.front();
      pending_.erase(pending_.begin());
      due.act();
      again = true;
    }
  }
  return pending_.empty() ? cwsuite::Ticks::max() : pending_.front().at - lead;
}

const LoggedQso& PileupContest::log(std::string_view call,
                                    std::string_view exchange, cwsuite::Ticks at) {
  LoggedQso qso;
  qso.number = nextSerial();
  qso.at = at;
  qso.call = call;
  qso.exchange = exchange;
  if (inQso_) {
    const PileupStation& s = field_.stations()[*inQso_];
    qso.sentCall = s.call;
    qso.sentNumber = s.number();
  }
  inQsoLogged_ = inQso_.has_value();
  qso.dupe = std::any_of(log_.begin(), log_.end(),
                         [&](const LoggedQso& q) { return q.call == qso.call; });
  log_.push_back(qso);
  return log_.back();
}

PileupSummary PileupContest::summary(cwsuite::Ticks start, cwsuite::Ticks end) const {
  PileupSummary s;
  s.qsos = static_cast<int>(log_.size());
  for (const LoggedQso& q : log_) {
    if (q.dupe) ++s.dupes;
    if (q.busted()) ++s.busted;
  }
  s.minutes = std::chrono::duration<double>(end - start).count() / 60;
  s.ratePerHour = s.minutes > 0 ? s.qsos * 60 / s.minutes : 0;
  return s;
}

}  // namespace cwsuite::practice
