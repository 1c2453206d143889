#include "linesend/network_session.h"

#include <algorithm>

#include "linesend/keyer_alphabet.h"
#include "linesend/keyer_texts.h"

namespace cwsuite::linesend {

NetworkSession::NetworkSession(ElementKeyer& keyer, KeyerConsole& console,
                               cwsuite::Clock& clock, cwsuite::DatagramPort& port)
    : keyer_(keyer), console_(console), clock_(clock), port_(port) {}

void NetworkSession::endKeying() {
  // Abort ends here, in word mode too, once the word is out.
  aborting_ = false;
  keying_ = false;
}

void NetworkSession::queue(NetworkCommand command, cwsuite::Datagram from) {
  const bool text = command.kind == NetworkCommand::Kind::kText;
  if (queue_.size() >= kLongestQueue ||
      (text && queuedTextBytes_ + command.text.size() > queueLimitBytes_)) {
    ++droppedTexts_;
    if (droppedTexts_ == 1) console_.writeLine(kQueueFullNotice);
    return;
  }
  if (text) queuedTextBytes_ += command.text.size();
  queue_.push_back({std::move(command), std::move(from)});
}

bool NetworkSession::poll(cwsuite::TimePoint deadline) {
  // A bounded share of what waits: at least one datagram, then more while
  // there is time before the deadline; the rest is taken at the next look.
  for (int taken = 0; taken < kDatagramsPerLook; ++taken) {
    if (taken > 0 && deadline != cwsuite::TimePoint::max() &&
        clock_.now() + kLookMargin >= deadline) {
      break;
    }
    std::optional<cwsuite::Datagram> datagram = port_.take();
    if (!datagram) break;
    NetworkCommand command = parseDatagram(datagram->bytes);
    datagram->bytes.clear();
    takeCommand(std::move(command), std::move(*datagram));
  }
  if (keying_) return abortNow() || exitRequested_;
  return !queue_.empty() || exitRequested_;
}

bool NetworkSession::owesReply() const {
  if (pendingReply_ || !keyingReplies_.empty()) return true;
  return std::any_of(queue_.begin(), queue_.end(), [](const Queued& q) {
    return q.command.kind == NetworkCommand::Kind::kReply ||
           !q.command.reply.empty();
  });
}

void NetworkSession::dropOwedReplies(bool tellBreak) {
  if (tellBreak && owesReply()) {
    // The sender of the reply that will not come is told, once.
    const cwsuite::Datagram* to = nullptr;
    if (!keyingReplies_.empty()) {
      to = &keyingReplies_.front().to;
    } else if (pendingReply_) {
      to = &pendingReply_->to;
    } else {
      for (const Queued& q : queue_) {
        if (q.command.kind == NetworkCommand::Kind::kReply ||
            !q.command.reply.empty()) {
          to = &q.from;
          break;
        }
      }
    }
    port_.reply(*to, kBreakReply);
  }
  pendingReply_.reset();
  keyingReplies_.clear();
}

void NetworkSession::clearQueue() {
  queue_.clear();
  queuedTextBytes_ = 0;
}

void NetworkSession::takeCommand(NetworkCommand command, cwsuite::Datagram from) {
  using Kind = NetworkCommand::Kind;
  switch (command.kind) {
    // Settings apply as they arrive, from the next element on.
    case Kind::kReset:
      keyer_.resetSettings();
      wordMode_ = false;
      break;
    case Kind::kSpeed:
      keyer_.setSpeed(static_cast<float>(command.value));
      break;
    case Kind::kTone:
      keyer_.setToneHertz(command.value);
      break;
    case Kind::kWeighting:
      keyer_.setWeighting(command.value);
      break;
    case Kind::kWordMode:
      wordMode_ = true;
      break;
    case Kind::kPttLead:
      keyer_.setPttLead(std::chrono::milliseconds(command.value));
      break;
    case Kind::kAbort:
      dropOwedReplies(true);
      clearQueue();
      if (keying_) aborting_ = true;
      break;
    case Kind::kExit:
      dropOwedReplies(false);
      clearQueue();
      exitRequested_ = true;
      if (keying_) aborting_ = true;
      break;
    // Text, replies, tuning and PTT go in the order they came.
    case Kind::kText:
    case Kind::kReply:
    case Kind::kTune:
    case Kind::kPtt:
    case Kind::kDevice:
      queue(std::move(command), std::move(from));
      break;
    case Kind::kIgnored:
      break;
  }
}

void NetworkSession::keyNext() {
  using Kind = NetworkCommand::Kind;
  Queued item = std::move(queue_.front());
  queue_.pop_front();
  if (item.command.kind == Kind::kText) {
    queuedTextBytes_ -= item.command.text.size();
  }
  keying_ = true;
  try {
    switch (item.command.kind) {
      case Kind::kText:
        // The reply asked for before this text goes at its last key-up,
        // then the text's own (a caret's).
        if (pendingReply_) {
          keyingReplies_.push_back(std::move(*pendingReply_));
          pendingReply_.reset();
        }
        if (!item.command.reply.empty()) {
          keyingReplies_.push_back({std::move(item.command.reply), item.from});
        }
        keyText(item.command.text);
        sendKeyingReplies();
        break;
      case Kind::kReply:
        // The latest request holds, for the next text.
        pendingReply_ = OwedReply{"h" + item.command.text + "\r\n", item.from};
        break;
      case Kind::kTune:
        keyer_.tune(item.command.value);
        break;
      case Kind::kDevice:
        // Between two keyings, with the line up.
        if (changeDevice_ && changeDevice_(item.command.text)) {
          keyer_.initLineValues();
        }
        break;
      case Kind::kPtt:
        keyer_.setPttHeld(item.command.value == 1);
        if (keyer_.pttHeld()) {
          keyer_.raisePtt();
        } else {
          keyer_.dropPtt();
        }
        break;
      default:
        break;
    }
  } catch (const ElementKeyer::Aborted&) {
    clearQueue();
    keyingReplies_.clear();
    keyer_.catchUp();
  }
  // Abort ends here, in word mode too, once the word is out.
  aborting_ = false;
  keying_ = false;
}

void NetworkSession::sendKeyingReplies() {
  for (const OwedReply& owed : keyingReplies_) port_.reply(owed.to, owed.bytes);
  keyingReplies_.clear();
}

void NetworkSession::keyText(const std::string& text) {
  const cwsuite::MorseAlphabet& alphabet = networkAlphabet();
  // "+" and "-" change the speed for the rest of this text only.
  KeyerTiming& timing = keyer_.timing();
  const KeyerTiming saved = timing;
  int offset = 0;
  // The last character that is keyed: the replies go at its last key-up.
  std::size_t lastKeyed = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+' || text[i] == '-') continue;
    if (alphabet.lookupCharacter(static_cast<unsigned char>(text[i])).kind ==
        cwsuite::Lookup::Kind::kRow) {
      lastKeyed = i;
    }
  }
  const std::function<void()> replyNow = [this] { sendKeyingReplies(); };
  try {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '+' || c == '-') {
        offset += c == '+' ? kSpeedStepWpm : -kSpeedStepWpm;
        timing = saved;
        keyer_.setSpeed(std::clamp(saved.keyingRate + static_cast<float>(offset),
                            static_cast<float>(kLowestNetworkWpm),
                            static_cast<float>(kHighestNetworkWpm)));
        continue;
      }
      const cwsuite::Lookup found =
          alphabet.lookupCharacter(static_cast<unsigned char>(c));
      if (found.kind == cwsuite::Lookup::Kind::kWordGap) {
        // Word mode: an abort waits for the end of the word.
        if (aborting_) throw ElementKeyer::Aborted{};
        keyer_.keyWordGap();
      } else if (found.kind == cwsuite::Lookup::Kind::kRow) {
        const bool last = i == lastKeyed;
        keyer_.keyCode(alphabet.code(found.row),
                       last ? replyNow : std::function<void()>(),
                       last && keyer_.hasPtt() && queue_.empty() &&
                           !console_.keyWaiting());
      }
    }
  } catch (...) {
    if (offset != 0) timing = saved;
    throw;
  }
  if (offset != 0) timing = saved;
  if (aborting_) throw ElementKeyer::Aborted{};
}

}  // namespace cwsuite::linesend
