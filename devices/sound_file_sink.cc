#include "devices/sound_file_sink.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/system/errors.h"

namespace core {
namespace {

int formatOf(const std::string& path) {
  const auto dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  if (ext == "wav") return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  if (ext == "flac") return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  if (ext == "ogg") return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  throw DeviceError("sound file " + path +
                    ": the name must end in .wav, .flac or .ogg");
}

constexpr std::int64_t kBlock = 4800;

}  // namespace

SoundFileSink::SoundFileSink(const std::string& path, NoticeSink& notices)
    : path_(path), notices_(notices) {
  SF_INFO info{};
  info.samplerate = kSampleRate;
  info.channels = 1;
  info.format = formatOf(path);
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file_ == nullptr) {
    throw DeviceError("cannot write the sound file " + path + ": " +
                      sf_strerror(nullptr));
  }
}

SoundFileSink::~SoundFileSink() {
  try {
    finish();
  } catch (...) {
    // finish() reports on notices; nothing may leave a destructor.
  }
}

void SoundFileSink::lay(const LaidSound& sound) {
  if (file_ == nullptr) return;
  if (!started_) {
    started_ = true;
    // Sample 0 of the file: just before the first sound, by the lead of a
    // tone's rising edge.
    written_ = sampleAt(sound.start) - renderer_.leadSamples();
  }
  // Nothing laid later reaches back before this sound's rising edge.
  renderTo(sampleAt(sound.start) - renderer_.leadSamples());
  renderer_.add(sound);
  end_ = sound.end;
}

void SoundFileSink::cut(TimelineTicks at) {
  if (file_ == nullptr || !started_) return;
  renderer_.cut(at);
  end_ = std::min(end_, at);
  renderTo(sampleAt(at) - renderer_.leadSamples());
}

void SoundFileSink::finish() {
  if (file_ == nullptr) return;
  if (started_) renderTo(std::max(sampleAt(end_), renderer_.lastSample()));
  sf_close(file_);
  file_ = nullptr;
}

void SoundFileSink::renderTo(std::int64_t sample) {
  std::vector<float> block;
  while (file_ != nullptr && written_ < sample) {
    const std::int64_t count = std::min(kBlock, sample - written_);
    block.resize(static_cast<std::size_t>(count));
    renderer_.render(written_, block);
    if (sf_writef_float(file_, block.data(), count) != count) {
      notices_.notice("sound file " + path_ + ": writing failed (" +
                      sf_strerror(file_) + "); the rest is not written");
      sf_close(file_);
      file_ = nullptr;
      return;
    }
    written_ += count;
    renderer_.forget(written_);
  }
}

}  // namespace core
