/*
 * Runs the contest as one loop: tick the contest, redraw, send or wait, then handle keys. Times
 * come from now(), which maps the clock to a position on the sound timeline, so the log, the
 * user's sending and the answers share one axis. Text goes out as a whole message through send()
 * or a character at a time from text_ through sendTyped(); both call contest_.userSending() first,
 * and userSent() gets the time at which the sound ends. Keys that must wait for a message are held
 * in afterSending_, which nextKey() empties before it polls the keyboard.
 */
#include "practice/pileup/pileup_session.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

namespace cwsuite::practice {
namespace {

// The second byte of a two-byte key, whose first byte is zero; handle() tells these from typed
// characters by that.
constexpr unsigned char kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E,
                        kF5 = 0x3F, kF8 = 0x42, kF10 = 0x44;
constexpr char kEscape = 27, kEnter = 13, kBackspace = 8, kTab = 9,
               kCtrlK = 11;
// How often the stations' side is looked at while nothing is typed.
constexpr auto kPass = std::chrono::milliseconds(20);
constexpr auto kLeast = std::chrono::milliseconds(1);
// The log fills screen rows 3 to 16; more rows would run towards the sending line on row 19.
constexpr int kLogRows = 14;

// Also cuts text that is too long. The fixed width lets each draw cover what the last one left on
// the row.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Minutes are not carried into hours: 3725 s shows as 62:05.
std::string clockText(cwsuite::Ticks t) {
  const auto s = static_cast<long>(std::chrono::duration<double>(t).count());
  char text[48];
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

}  // namespace

PileupSession::PileupSession(const PileupDevices& devices,
                             const cwsuite::MorseAlphabet& alphabet,
                             PileupField& field, const PileupOptions& options,
                             float wordsPerMinute, float toneFrequency)
    : devices_(devices),
      alphabet_(alphabet),
      options_(options),
      hertz_(toneFrequency),
      sender_(devices.sound, alphabet, true),
      contest_(field, options.singleCall) {
  // Speed and spacing are set before computeTiming, which works from them; the sender reads the
  // result through timing().
  timing_.wordsPerMinute = wordsPerMinute;
  timing_.spacing = cwsuite::Spacing::kStandard;
  cwsuite::computeTiming(timing_);
}

cwsuite::Ticks PileupSession::now() const {
  return devices_.sound.positionAt(devices_.clock.now());
}

// Keys one character at a time and empties the keyboard between them. A character the alphabet
// gives neither a row nor a word gap is passed over in silence.
bool PileupSession::send(const std::string& text) {
  contest_.userSending();
  sending_ = text;
  draw();
  bool stopped = false;
  for (const char c : text) {
    const cwsuite::Lookup found = alphabet_.lookupCharacter(static_cast<unsigned char>(c));
    if (found.kind == cwsuite::Lookup::Kind::kWordGap) {
      sender_.sendWordGap(*this);
    } else if (found.kind == cwsuite::Lookup::Kind::kRow) {
      sender_.sendCharacter(found.row, *this);
    }
    // Typing goes on while the message sounds; Esc stops it.
    for (cwsuite::PcKey key; !(key = devices_.keyboard.poll()).empty();) {
      // This leaves only the polling loop; the stopped flag then ends the message. Keys held
      // before the Esc stay in the queue.
      if (key.size() == 1 && key[0] == kEscape) {
        stopped = true;
        break;
      }
      // The fields fill at once; what would send or log waits for the end.
      const bool typing = key.size() == 1 && !typingText_ && key[0] != kEnter &&
                          key[0] != kCtrlK;
      if (typing) {
        typeInto(key[0]);
      } else {
        afterSending_.push_back(key);
      }
    }
    if (stopped) break;
    draw();
  }
  // A silent request of no length cuts what still sounds, as in stopTyped.
  if (stopped) devices_.sound.request(cwsuite::kSilenceHertz, cwsuite::Ticks(0));
  sending_.clear();
  return !stopped;
}

void PileupSession::sendMessage(UserMessage kind, const std::string& text) {
  send(text);
  // A message cut by Esc is reported as well. The sound may be queued ahead of the clock, so its
  // end counts unless that has passed. call_ is read only now and includes letters typed during
  // the message.
  contest_.userSent(kind, call_, std::max(devices_.sound.end(), now()));
}

// Edits one of three texts: the queue of typed text, the exchange or the call.
void PileupSession::typeInto(char c) {
  std::string& field = typingText_ ? text_ : inExchange_ ? exchange_ : call_;
  // Many terminals send 127 for Backspace. In typed text it reaches only what is not sent yet.
  if (c == kBackspace || c == 127) {
    if (!field.empty()) field.pop_back();
    return;
  }
  // In the entry fields a space switches fields; in typed text it is kept and sent as a word gap.
  if (!typingText_ && (c == ' ' || c == kTab)) {
    inExchange_ = !inExchange_;
    return;
  }
  const auto u = static_cast<unsigned char>(c);
  if (typingText_) {
    // At most 60 characters wait; further ones are dropped until some have gone out.
    if (std::isprint(u) && text_.size() < 60) text_ += static_cast<char>(std::toupper(u));
    return;
  }
  // The call may hold '?' for a part not copied, which F8 then sends back.
  const bool allowed = inExchange_ ? std::isalnum(u) != 0
                                   : std::isalnum(u) != 0 || c == '/' || c == '?';
  if (allowed && field.size() < 12) field += static_cast<char>(std::toupper(u));
}

void PileupSession::logEntry() {
  // With no call nothing is logged and a typed exchange stays; F3 still sends its thanks.
  if (call_.empty()) return;
  contest_.log(call_, exchange_, now());
  call_.clear();
  exchange_.clear();
  inExchange_ = false;
}

bool PileupSession::handle(const cwsuite::PcKey& key) {
  if (key.size() == 2 && key[0] == '\0') {
    const auto scan = static_cast<unsigned char>(key[1]);
    // A message goes after what was typed before it.
    if (scan != kF10) sendAllTyped();
    const std::string serial = [&] {
      char n[16];
      // Three digits at least: 7 gives "007", 1234 stays whole.
      std::snprintf(n, sizeof n, "%03d", contest_.nextSerial());
      return std::string(n);
    }();
    switch (scan) {
      case kF1:
        sendMessage(UserMessage::kCq, "CQ TEST " + options_.myCall);
        break;
      case kF2:
        // With K1ABC in the field and serial 7 this sends "K1ABC 599 007"; with an empty field,
        // "599 007".
        sendMessage(UserMessage::kExchange,
                    (call_.empty() ? "" : call_ + " ") + "599 " + serial);
        break;
      case kF3:
        // Logged before the sending, so the entry has the time of the key and the cleared fields
        // can take the next call during the message.
        logEntry();
        sendMessage(UserMessage::kThanks, "TU " + options_.myCall);
        break;
      case kF4:
        sendMessage(UserMessage::kMyCall, options_.myCall);
        break;
      case kF5:
        if (!call_.empty()) sendMessage(UserMessage::kHisCall, call_);
        break;
      case kF8:
        // "K1?" is sent as it stands; a call without '?' sends "AGN?".
        sendMessage(UserMessage::kRepeat,
                    call_.find('?') != std::string::npos ? call_ : "AGN?");
        break;
      case kF10:
        return false;
      default:
        break;
    }
    return true;
  }
  if (key.size() != 1) return true;
  const char c = key[0];
  if (typingText_) {
    if (c == kEnter || c == kCtrlK) {
      // What is typed still goes out; the keys go to the fields again.
      typingText_ = false;
      // When characters still wait, the sent text stays on screen and sendTyped clears it with the
      // last of them.
      if (text_.empty()) typedSent_.clear();
    } else if (c == kEscape) {
      stopTyped();
    } else {
      typeInto(c);
    }
    return true;
  }
  if (c == kCtrlK) {
    typingText_ = true;
  } else if (c == kEnter) {
    logEntry();
  } else if (c == kEscape && !text_.empty()) {
    // Typed text still going out: Esc stops it.
    stopTyped();
  } else if (c == kEscape) {
    // Nothing is sending here: Esc clears the field the cursor is in.
    (inExchange_ ? exchange_ : call_).clear();
  } else {
    typeInto(c);
  }
  return true;
}

void PileupSession::draw() {
  cwsuite::Screen& s = devices_.screen;
  const PileupSummary summary = contest_.summary(started_, now());
  char head[160];
  std::snprintf(head, sizeof head, " PILEUP  %-12s QSOs %-4d Rate %4.0f/h   Time %s",
                options_.myCall.c_str(), summary.qsos, summary.ratePerHour,
                clockText(now() - started_).c_str());
  s.locate(1, 1);
  s.write(padded(head, 79));
  const auto& log = contest_.logged();
  // The newest entries are shown: with 20 logged the rows begin at index 6. Rows past the end of a
  // short log are written blank.
  const std::size_t first =
      log.size() > kLogRows ? log.size() - kLogRows : 0;
  for (int row = 0; row < kLogRows; ++row) {
    const std::size_t i = first + static_cast<std::size_t>(row);
    std::string line;
    if (i < log.size()) {
      char text[160];
      std::snprintf(text, sizeof text, "  %03d  %6s  %-12s 599 %-6s%s", log[i].number,
                    clockText(log[i].at - started_).c_str(), log[i].call.c_str(),
                    log[i].exchange.c_str(), log[i].dupe ? " dupe" : "");
      line = text;
    }
    s.locate(3 + row, 1);
    s.write(padded(line, 79));
  }
  s.locate(19, 1);
  // A message being sent takes this row before typed text; with neither it is blanked.
  s.write(padded(!sending_.empty()      ? " Sending: " + sending_
                 : !typedSent_.empty() ? " Sent: " + typedSent_
                                       : "",
                 79));
  s.locate(20, 1);
  s.write(padded(typingText_ || !text_.empty() ? " Text: " + text_ : "", 79));
  s.locate(22, 1);
  s.write(padded(std::string(" Call: ") + (inExchange_ || typingText_ ? " " : ">") +
                     padded(call_, 12) + "   Exch: " +
                     (inExchange_ && !typingText_ ? ">" : " ") + padded(exchange_, 8),
                 79));
  s.locate(24, 1);
  s.write(padded(" F1 CQ F2 Exch F3 TU F4 My F5 His F8 AGN Esc Stop ^K Text Enter Log F10 End",
                 79));
  // Placed last, because the writes above move the cursor.
  s.locate(22, 9 + static_cast<int>(inExchange_ ? 24 + exchange_.size() : call_.size()));
}

void PileupSession::sendTyped() {
  if (text_.empty()) return;
  // Over the air the stations hear it: none answers into it.
  contest_.userSending();
  const char c = text_.front();
  // Leaves the queue before it sounds, so Backspace cannot take back a character already being
  // sent.
  text_.erase(0, 1);
  typedSent_ += c;
  // Only the last 60 characters are kept for the screen row.
  if (typedSent_.size() > 60) typedSent_.erase(0, typedSent_.size() - 60);
  const cwsuite::Lookup found = alphabet_.lookupCharacter(static_cast<unsigned char>(c));
  if (found.kind == cwsuite::Lookup::Kind::kWordGap) {
    sender_.sendWordGap(*this);
  } else if (found.kind == cwsuite::Lookup::Kind::kRow) {
    sender_.sendCharacter(found.row, *this);
  }
  // Reached each time the queue runs empty, also with typing still on: a pause in typing reports
  // the text as sent, and the next character calls userSending() again.
  if (text_.empty()) {
    contest_.userSent(UserMessage::kText, call_, std::max(devices_.sound.end(), now()));
    if (!typingText_) typedSent_.clear();
  }
}

void PileupSession::sendAllTyped() {
  // Unlike in send(), letters typed meanwhile are held too and do not fill the fields at once.
  while (!text_.empty()) {
    sendTyped();
    draw();
    // Only Esc is taken now; the other keys wait their turn.
    for (cwsuite::PcKey key; !(key = devices_.keyboard.poll()).empty();) {
      if (key.size() == 1 && key[0] == kEscape) {
        stopTyped();
        return;
      }
      afterSending_.push_back(key);
    }
  }
}

void PileupSession::stopTyped() {
  // Worked out before the texts are cleared; afterwards it would always be false.
  const bool sounding = !typedSent_.empty() || !text_.empty();
  typingText_ = false;
  text_.clear();
  typedSent_.clear();
  if (sounding) devices_.sound.request(cwsuite::kSilenceHertz, cwsuite::Ticks(0));
}

cwsuite::PcKey PileupSession::nextKey() {
  // Held keys go first, so they are handled in the order they were pressed. An empty key means
  // there is none.
  if (afterSending_.empty()) return devices_.keyboard.poll();
  cwsuite::PcKey key = afterSending_.front();
  afterSending_.pop_front();
  return key;
}

void PileupSession::run(std::optional<double> minutes) {
  started_ = now();
  devices_.screen.clear();
  // Without a limit the end is the largest time, which the loop does not reach.
  const cwsuite::Ticks end =
      minutes ? started_ + std::chrono::duration_cast<cwsuite::Ticks>(
                               std::chrono::duration<double>(*minutes * 60))
              : cwsuite::Ticks::max();
  try {
    while (!ending_ && now() < end) {
      // tick returns the time at which the contest next needs attention; the largest value sets no
      // such time and leaves the plain 20 ms pass.
      const cwsuite::Ticks next = contest_.tick(now());
      draw();
      if (!text_.empty()) {
        // A typed character goes out; it returns as the one before it
        // ends, and the keys typed meanwhile are read next.
        sendTyped();
      } else {
        cwsuite::TimePoint wake = devices_.clock.now() + kPass;
        // Never a wait that ends before it starts: the clock must move on.
        if (next < cwsuite::Ticks::max()) {
          // With the next event 5 ms off the wait is 5 ms, not 20; with one already past it is 1
          // ms.
          wake = std::max(devices_.clock.now() + kLeast,
                          std::min(wake, devices_.sound.timeAt(next)));
        }
        devices_.keyboard.waitUntil(wake);
      }
      // Handling a key may send a message and hold more keys; this same loop reads those too. F10
      // stops it at once and leaves the rest unread.
      for (cwsuite::PcKey key; !ending_ && !(key = nextKey()).empty();) {
        if (!handle(key)) ending_ = true;
      }
      // Tested after the keys are handled, so the last ones before the end of input still count.
      if (devices_.keyboard.inputEnded()) break;
    }
  } catch (const cwsuite::BreakRequested&) {
    // Ctrl-Break ends the contest as F10 does.
    devices_.sound.request(cwsuite::kSilenceHertz, cwsuite::Ticks(0));
  } catch (const cwsuite::TerminateRequested&) {
    terminated_ = true;
    devices_.sound.request(cwsuite::kSilenceHertz, cwsuite::Ticks(0));
  }
  // Also reached after Ctrl-Break or a terminate signal; any other exception leaves run() without
  // setting it.
  ended_ = now();
}

}  // namespace cwsuite::practice
