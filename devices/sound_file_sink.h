// Sound rendered into an audio file through libsndfile, exactly on the
// timeline: a late program's gaps are silence in the file too. The format
// follows the extension: .wav (16-bit PCM), .flac, .ogg (Vorbis), .opus and
// .mp3; the rate, edges, noise and fading follow the SoundStyle.
// Program thread only: samples are rendered as the sounds are laid.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/sound/render_step.h"
#include "core/sound/sound_style.h"
#include "core/sound/tone_renderer.h"
#include "core/system/notice_sink.h"
#include "devices/opus_file_writer.h"
#include "platform/clock.h"
#include "platform/waiter.h"
#include "platform/sound_sink.h"

typedef struct sf_private_tag SNDFILE;

namespace cwsuite {

// The names a sound file may end in, as messages list them.
inline constexpr const char* kSoundFileExtensions =
    ".wav, .flac, .ogg, .opus or .mp3";

// The frames of 16-bit mono sound a plain WAV file holds: its RIFF sizes
// count bytes in 32 bits, and the header takes some of them. Past it a WAV
// file must become RF64.
inline constexpr std::int64_t kPlainWavHeaderBytes = 4096;  // with room to spare
constexpr std::int64_t plainWavFrames(int bytesPerFrame = 2) {
  return (0xFFFFFFFFLL - kPlainWavHeaderBytes) / bytesPerFrame;
}

class SoundFileSink final : public SoundSink {
 public:
  // Creates or truncates `path`; throws DeviceError naming it if it cannot,
  // if the extension is none of the five, or if the format cannot take the
  // style's rate. A write that fails later is reported once on `notices`
  // as a loss, saying how much was kept, and the file is left as it is. The
  // style's seed must be settled. notices must outlive this object.
  //
  // A FIFO with no reader yet is waited for in steps on `waiter` (when
  // given, with `clock`), so keys and signals end the wait as the waiter's
  // exceptions. A .wav file's header is brought up to date every few
  // seconds of sound, so a file cut short by a fatal signal still plays
  // what it holds; once the sound would pass `plainFrames` (a plain WAV's
  // limit, smaller in tests) the file is rewritten as RF64 and goes on.
  SoundFileSink(const std::string& path, NoticeSink& notices,
                const SoundStyle& style = {}, Clock* clock = nullptr,
                Waiter* waiter = nullptr,
                std::int64_t plainFrames = plainWavFrames());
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
  void startAtEpoch();
  // The file turned into RF64 with what it holds; false (after a loss) when
  // that failed.
  bool toRf64();
  // Writes `count` samples, block_'s or (silence) zeros; returns how many
  // were written.
  std::int64_t write(std::int64_t count, bool silence);
  // How much of the timeline is in the file, as "12.3 s".
  std::string kept() const;
  bool open() const { return file_ != nullptr || opus_ != nullptr; }

  std::string path_;
  NoticeSink& notices_;
  int rate_;
  SNDFILE* file_ = nullptr;              // every format but Opus
  std::unique_ptr<OpusFileWriter> opus_;  // Opus
  RenderStep renderer_;
  std::vector<float> block_;
  std::vector<std::int16_t> pcm_;
  bool pcm16_ = false;  // a 16-bit PCM format, written as such
  bool wav_ = false;    // a .wav file, plain or RF64
  bool rf64_ = false;   // RF64 now, or a stream no header limits
  std::int64_t plainFrames_;
  bool voices_;   // other stations are mixed in
  int channels_;  // 2 when they are placed by pitch
  std::int64_t sinceHeader_ = 0;  // frames written since the header was
  bool started_ = false;
  std::int64_t written_ = 0;      // timeline sample the file has reached
  std::int64_t firstSample_ = 0;  // timeline sample of the file's first
  Ticks end_{0};
};

}  // namespace cwsuite
