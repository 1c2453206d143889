// Sound rendered into an audio file through libsndfile, exactly on the
// timeline: a late program's gaps are silence in the file too. The format
// follows the extension: .wav (16-bit PCM), .flac, .ogg (Vorbis), .opus and
// .mp3; the rate, edges, noise and fading follow the SoundStyle.
// Program thread only: samples are rendered as the sounds are laid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/sound/render_step.h"
#include "core/sound/sound_style.h"
#include "core/sound/tone_renderer.h"
#include "core/system/notice_sink.h"
#include "platform/sound_sink.h"

typedef struct sf_private_tag SNDFILE;

namespace core {

// The names a sound file may end in, as messages list them.
inline constexpr const char* kSoundFileExtensions =
    ".wav, .flac, .ogg, .opus or .mp3";

class SoundFileSink final : public SoundSink {
 public:
  // Creates or truncates `path`; throws DeviceError naming it if it cannot,
  // if the extension is none of the five, or if the format cannot take the
  // style's rate. A write that fails later is reported once on `notices`
  // as a loss, saying how much was kept, and the file is left as it is. The
  // style's seed must be settled. notices must outlive this object.
  SoundFileSink(const std::string& path, NoticeSink& notices,
                const SoundStyle& style = {});
  // Renders what is laid to its end and closes the file.
  ~SoundFileSink() override;
  SoundFileSink(const SoundFileSink&) = delete;
  SoundFileSink& operator=(const SoundFileSink&) = delete;

  void lay(const LaidSound& sound) override;
  void cut(Ticks at) override;
  int highestHertz() const override { return highestRenderedHertz(rate_); }

  // Renders to the end of the last sound and closes; later sounds are lost.
  void finish();

 private:
  void renderTo(std::int64_t sample);
  // How much of the timeline is in the file, as "12.3 s".
  std::string kept() const;

  std::string path_;
  NoticeSink& notices_;
  int rate_;
  SNDFILE* file_ = nullptr;
  RenderStep renderer_;
  std::vector<float> block_;
  bool started_ = false;
  std::int64_t written_ = 0;      // timeline sample the file has reached
  std::int64_t firstSample_ = 0;  // timeline sample of the file's first
  Ticks end_{0};
};

}  // namespace core
