/*
 * Turns bytes read from an ALSA raw MIDI device into contact events, handed out one per call. Each
 * call empties the queue first, then waits on ALSA's descriptors and the optional wake descriptor,
 * reads a chunk and decodes it into the queue. A lost device is remembered, so later calls report
 * it again without waiting.
 */
#include "devices/midi_contact_input.h"

#include <alsa/asoundlib.h>

#include <array>
#include <cerrno>

#include "core/system/errors.h"
#include "devices/descriptor_wait.h"

namespace cwsuite {

MidiContactInput::MidiContactInput(const std::string& device, MidiNoteMap notes, Clock& clock)
    : device_(device), decoder_(notes), clock_(clock) {
  const int opened = snd_rawmidi_open(&input_, nullptr, device.c_str(), SND_RAWMIDI_NONBLOCK);
  if (opened < 0) {
    throw DeviceError("cannot open the MIDI device " + device + ": " + snd_strerror(opened));
  }
  const int count = snd_rawmidi_poll_descriptors_count(input_);
  fds_.resize(static_cast<std::size_t>(std::max(count, 0)));
  if (count <= 0 ||
      snd_rawmidi_poll_descriptors(input_, fds_.data(), static_cast<unsigned>(count)) != count) {
    // The destructor does not run when a constructor throws, so the handle is closed here.
    snd_rawmidi_close(input_);
    throw DeviceError("cannot wait for the MIDI device " + device);
  }
}

MidiContactInput::~MidiContactInput() { snd_rawmidi_close(input_); }

ContactRead MidiContactInput::next(TimePoint deadline) {
  while (true) {
    if (!queue_.empty()) {
      const ContactEvent event = queue_.front();
      queue_.pop_front();
      return {ContactRead::Kind::kEvent, event, {}};
    }
    // Tested after the queue, so events decoded before the loss are still delivered.
    if (gone_) return {ContactRead::Kind::kGone, {}, why_};
    std::vector<pollfd> fds = fds_;
    // Appended last, so the first fds_.size() entries stay ALSA's for the check below.
    if (wakeFd_ >= 0) fds.push_back({wakeFd_, POLLIN, 0});
    const int ready = waitForDescriptors(fds, deadline, clock_);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return {};
    if (ready < 0) {
      gone_ = true;
      why_ = "cannot wait for the MIDI device " + device_;
      continue;
    }
    bool midiReady = false;
    for (std::size_t i = 0; i < fds_.size(); ++i) midiReady = midiReady || fds[i].revents != 0;
    // Only the wake descriptor fired: the caller gets the same empty read as at the deadline.
    if (!midiReady) return {};
    std::array<char, 256> buffer{};
    const ssize_t n = snd_rawmidi_read(input_, buffer.data(), buffer.size());
    if (n > 0) {
      for (const ContactEvent& e :
           decoder_.feed({buffer.data(), static_cast<std::size_t>(n)}, clock_.now())) {
        queue_.push_back(e);
      }
    } else if (n != -EAGAIN && n != -EINTR) {
      gone_ = true;
      // A read of 0 bytes carries no error code, so it is reported as ENODEV.
      why_ = "the MIDI device " + device_ + " has gone (" +
             snd_strerror(static_cast<int>(n < 0 ? n : -ENODEV)) + ")";
    }
  }
}

}  // namespace cwsuite
