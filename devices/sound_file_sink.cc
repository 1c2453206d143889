#include "devices/sound_file_sink.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "core/sound/air_sound.h"
#include "core/system/errors.h"

namespace core {
namespace {

struct FileFormat {
  int format;
  bool lossy;
};

FileFormat formatOf(const std::string& path) {
  const auto dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  if (ext == "wav") return {SF_FORMAT_WAV | SF_FORMAT_PCM_16, false};
  if (ext == "flac") return {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false};
  if (ext == "ogg") return {SF_FORMAT_OGG | SF_FORMAT_VORBIS, true};
  if (ext == "opus") return {SF_FORMAT_OGG | SF_FORMAT_OPUS, true};
  if (ext == "mp3") {
    return {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, true};
  }
  throw DeviceError("sound file " + path + ": the name must end in " +
                    std::string(kSoundFileExtensions));
}

constexpr std::int64_t kBlock = 4800;

}  // namespace

SoundFileSink::SoundFileSink(const std::string& path, NoticeSink& notices,
                             const SoundStyle& style)
    : path_(path),
      notices_(notices),
      rate_(style.rate),
      renderer_(style, style.rate) {
  const FileFormat format = formatOf(path);
  SF_INFO info{};
  info.samplerate = rate_;
  info.channels = 1;
  info.format = format.format;
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file_ == nullptr) {
    // libsndfile's message names the rates a format can take.
    throw DeviceError("cannot write the sound file " + path + ": " +
                      sf_strerror(nullptr));
  }
  if (format.lossy && style.quality) {
    // libsndfile counts from 0 (best) to 1 (smallest).
    double level = 1.0 - static_cast<double>(*style.quality) / kBestQuality;
    sf_command(file_, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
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
    written_ = sampleAt(sound.start, rate_) - renderer_.leadSamples();
    firstSample_ = written_;
  }
  // Nothing laid later reaches back before this sound's rising edge.
  renderTo(sampleAt(sound.start, rate_) - renderer_.leadSamples());
  renderer_.add(sound);
  end_ = sound.end;
}

void SoundFileSink::cut(Ticks at) {
  if (file_ == nullptr || !started_) return;
  renderer_.cut(at);
  end_ = std::min(end_, at);
  renderTo(sampleAt(at, rate_) - renderer_.leadSamples());
}

void SoundFileSink::finish() {
  if (file_ == nullptr) return;
  if (started_) {
    renderTo(std::max(sampleAt(end_, rate_), renderer_.lastSample()));
  }
  const int closed = sf_close(file_);
  file_ = nullptr;
  if (closed != 0) {
    notices_.loss("sound file " + path_ + ": closing failed (" +
                  sf_error_number(closed) + "); " + kept() +
                  " were written, the file may not play");
  }
}

std::string SoundFileSink::kept() const {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f s",
                static_cast<double>(written_ - firstSample_) / rate_);
  return seconds;
}

void SoundFileSink::renderTo(std::int64_t sample) {
  while (file_ != nullptr && written_ < sample) {
    const std::int64_t count = std::min(kBlock, sample - written_);
    block_.resize(static_cast<std::size_t>(count));
    renderer_.render(written_, block_);
    if (sf_writef_float(file_, block_.data(), count) != count) {
      notices_.loss("sound file " + path_ + ": writing failed (" +
                    sf_strerror(file_) + "); the first " + kept() +
                    " are kept, the rest is lost");
      sf_close(file_);
      file_ = nullptr;
      return;
    }
    written_ += count;
    renderer_.forget(written_);
  }
}

}  // namespace core
