// The run station's side of a pileup, as the callers hear it: what the user
// sent (a CQ, a call, an exchange, TU, a request to repeat) decides who
// answers and with what, on the sound timeline after the user's sending
// ends. Callers repeat, give up and come back as real ones do; a worked
// station makes room for a new one. The log is checked against what each
// station really sent. Pure logic over the field; program thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ticks.h"
#include "practice/pileup/pileup_field.h"

namespace cwsuite::practice {

// What the user sent, by the key that sent it.
enum class UserMessage {
  kCq,        // F1
  kExchange,  // F2: the call in the entry field, then 599 and the number
  kThanks,    // F3: TU and the user's call; the next callers come
  kMyCall,    // F4
  kHisCall,   // F5: the call in the entry field
  kRepeat,    // F8: AGN? (or a call with '?')
  kText,      // typed text: nobody takes it for anything
};

struct LoggedQso {
  int number = 0;        // the user's serial sent
  cwsuite::Ticks at{0};     // when it was logged, on the timeline
  std::string call;      // as logged
  std::string exchange;  // the number as logged
  // What the station in the QSO really was and sent; empty: nobody
  // answered.
  std::string sentCall;
  std::string sentNumber;
  bool dupe = false;
  bool busted() const { return call != sentCall || exchange != sentNumber; }
};

struct PileupSummary {
  int qsos = 0;
  int dupes = 0;
  int busted = 0;
  double ratePerHour = 0;
  double minutes = 0;
};

class PileupContest {
 public:
  // How long before its start a station's sending is keyed into the mix:
  // more than any output's latency, less than a quick reply of the user.
  static constexpr double kLeadSeconds = 0.35;

  // field must outlive this object; its voices are open.
  PileupContest(PileupField& field, bool singleCall);

  // The user starts sending: replies not yet keyed are dropped (the
  // stations listen).
  void userSending();
  // The user's sending of `kind` ended at `end`; `call` is the entry field's
  // call for kExchange, kHisCall and kRepeat (may be empty or have '?').
  void userSent(UserMessage kind, std::string_view call, cwsuite::Ticks end);
  // Keys what is due by `now` + the lead; gives callers their repeats and
  // give-ups when the user leaves them waiting. Returns when next to call.
  cwsuite::Ticks tick(cwsuite::Ticks now);

  // Logs a QSO at `at` with the entry fields; returns it.
  const LoggedQso& log(std::string_view call, std::string_view exchange,
                       cwsuite::Ticks at);
  const std::vector<LoggedQso>& logged() const { return log_; }
  // The serial number the user sends next.
  int nextSerial() const { return static_cast<int>(log_.size()) + 1; }
  PileupSummary summary(cwsuite::Ticks start, cwsuite::Ticks end) const;

  // The station that has the user's exchange and sent its own, if any.
  std::optional<std::size_t> inQso() const { return inQso_; }

 private:
  enum class State { kWaiting, kCalling, kInQso, kAway };
  struct Caller {
    State state = State::kWaiting;
    int patience = 0;  // repeats left before it gives up
    int awayRounds = 0;
  };
  struct Pending {
    cwsuite::Ticks at{0};
    std::function<void()> act;
  };

  void answerCq(cwsuite::Ticks at);
  void callAgain(cwsuite::Ticks at, const std::vector<std::size_t>& who);
  void reply(std::size_t station, std::string text, cwsuite::Ticks at);
  void waitForUser(cwsuite::Ticks after);
  std::vector<std::size_t> callers() const;
  std::optional<std::size_t> closest(std::string_view call) const;
  void worked(std::size_t station);
  cwsuite::Ticks pause(double low, double high);

  PileupField& field_;
  bool singleCall_;
  std::vector<Caller> callers_;
  std::vector<Pending> pending_;
  std::optional<std::size_t> inQso_;
  std::string inQsoCall_;  // as the user sent it to the station
  bool inQsoLogged_ = false;
  std::vector<LoggedQso> log_;
  std::vector<PileupStation> workedStations_;
  cwsuite::Ticks busyUntil_{0};  // the stations' last sending ends
};

// True when `call` (with '?' for any run of characters) matches `heard`.
bool matchesPartial(std::string_view call, std::string_view heard);
// Characters to change, add or drop to make one call the other.
int callDistance(std::string_view a, std::string_view b);

}  // namespace cwsuite::practice
