// The network keyer's session: takes a logging program's datagrams from the
// port in bounded shares, applies its settings as they come, queues its
// texts, tunes, PTT and device commands (bounded), keys them in turn through
// the ElementKeyer and sends the replies it asked for at their last key-up.
// Program thread only; every reference passed in must outlive the session.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linesend/element_keyer.h"
#include "linesend/keyer_console.h"
#include "linesend/network_command.h"
#include "platform/clock.h"
#include "platform/datagram_port.h"

namespace cwsuite::linesend {

// Each look at the network port takes at least one datagram and at most
// this many, and none more once the next deadline is kLookMargin near: a
// flood of datagrams is taken in shares that keep the key line's deadlines.
inline constexpr int kDatagramsPerLook = 64;
// What the network may queue: this much text, and this many entries in all;
// beyond it a datagram is dropped (said once on the screen).
inline constexpr std::size_t kQueueLimitBytes = 64 * 1024;
inline constexpr std::size_t kLongestQueue = 4096;
// Sent instead of a reply an abort cancelled.
inline constexpr std::string_view kBreakReply = "break\r\n";

class NetworkSession {
 public:
  NetworkSession(ElementKeyer& keyer, KeyerConsole& console,
                 cwsuite::Clock& clock, cwsuite::DatagramPort& port);

  // Asked to put the key line on another port, with the line up; false
  // refuses it. Without one every such command is refused.
  void setDeviceChanger(std::function<bool(const std::string&)> changer) {
    changeDevice_ = std::move(changer);
  }
  void setQueueLimit(std::size_t bytes) { queueLimitBytes_ = bytes; }
  long droppedTexts() const { return droppedTexts_; }

  // Takes a bounded share of what has arrived; true when the keyer should
  // stop waiting (work while idle, an abort while keying).
  bool poll(cwsuite::TimePoint deadline);
  bool hasWork() const { return !queue_.empty(); }
  bool exitRequested() const { return exitRequested_; }
  // Keys (or does) the first queued command.
  void keyNext();

  // Keying from the keyboard is also ended by the network's abort.
  void beginKeying() { keying_ = true; }
  void endKeying();
  bool abortNow() const { return aborting_ && !wordMode_; }

 private:
  struct Queued {
    NetworkCommand command;
    cwsuite::Datagram from;  // the sender; its bytes are not kept
  };
  struct OwedReply {
    std::string bytes;
    cwsuite::Datagram to;
  };

  void takeCommand(NetworkCommand command, cwsuite::Datagram from);
  void queue(NetworkCommand command, cwsuite::Datagram from);
  void clearQueue();
  // A reply is waiting for a text, for the text being keyed, or in the queue.
  bool owesReply() const;
  // Forgets every owed reply; `tellBreak`: its sender gets kBreakReply.
  void dropOwedReplies(bool tellBreak);
  void sendKeyingReplies();
  void keyText(const std::string& text);

  ElementKeyer& keyer_;
  KeyerConsole& console_;
  cwsuite::Clock& clock_;
  cwsuite::DatagramPort& port_;
  std::function<bool(const std::string&)> changeDevice_;
  std::deque<Queued> queue_;
  std::size_t queuedTextBytes_ = 0;
  std::size_t queueLimitBytes_ = kQueueLimitBytes;
  long droppedTexts_ = 0;
  // The network's "h" reply, for the next text, and the replies of the text
  // being keyed, sent at its last key-up.
  std::optional<OwedReply> pendingReply_;
  std::vector<OwedReply> keyingReplies_;
  bool wordMode_ = false;
  bool keying_ = false;
  bool aborting_ = false;
  bool exitRequested_ = false;
};

}  // namespace cwsuite::linesend
