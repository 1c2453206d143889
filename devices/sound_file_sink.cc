#include "devices/sound_file_sink.h"

#include <fcntl.h>
#include <poll.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/sound/air_sound.h"
#include "core/sound/pcm16.h"
#include "core/system/errors.h"
#include "devices/opus_file_writer.h"

namespace cwsuite {
namespace {

struct FileFormat {
  int format;
  bool lossy;  // else 16-bit PCM, written as the samples devices take
};

constexpr int kOpus = SF_FORMAT_OGG | SF_FORMAT_OPUS;

FileFormat formatOf(const std::string& path) {
  const auto dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  if (ext == "wav") return {SF_FORMAT_WAV | SF_FORMAT_PCM_16, false};
  if (ext == "flac") return {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false};
  if (ext == "ogg") return {SF_FORMAT_OGG | SF_FORMAT_VORBIS, true};
  if (ext == "opus") return {kOpus, true};
  if (ext == "mp3") {
    return {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, true};
  }
  throw DeviceError("sound file " + path + ": the name must end in " +
                    std::string(kSoundFileExtensions));
}

constexpr std::int64_t kBlock = 4800;
// How often a WAV file's header is brought up to date, in seconds of sound.
constexpr std::int64_t kHeaderSeconds = 10;

// Opens `path` for writing without blocking: a FIFO with no reader yet
// (ENXIO) is tried again every few milliseconds, waiting on `waiter`
// meanwhile, whose exceptions end the wait. Returns the descriptor, in
// blocking mode, or -1 with errno set.
int openForWriting(const std::string& path, Clock* clock, Waiter* waiter) {
  for (;;) {
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC,
                          0666);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno == EINTR) continue;
    if (errno != ENXIO || waiter == nullptr || clock == nullptr) return -1;
    // A real pause, then the waiter: a rendered run's clock does not sleep.
    ::poll(nullptr, 0, 10);
    waiter->waitUntil(clock->now() + std::chrono::milliseconds(10));
  }
}

}  // namespace

SoundFileSink::SoundFileSink(const std::string& path, NoticeSink& notices,
                             const SoundStyle& style, Clock* clock,
                             Waiter* waiter, std::int64_t plainFrames)
    : path_(path),
      notices_(notices),
      rate_(style.rate),
      renderer_(style, style.rate),
      plainFrames_(plainFrames),
      voices_(style.voices != nullptr),
      channels_(renderer_.stereo() ? 2 : 1) {
  const FileFormat format = formatOf(path);
  SF_INFO info{};
  info.samplerate = rate_;
  info.channels = channels_;
  info.format = format.format;
  pcm16_ = !format.lossy;
  wav_ = (format.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV;
  if (format.format == kOpus && !OpusFileWriter::takesRate(rate_)) {
    // Refused before the file is touched.
    throw DeviceError("cannot write the sound file " + path + ": " +
                      OpusFileWriter::rateMessage());
  }
  const int fd = openForWriting(path, clock, waiter);
  if (fd < 0) {
    throw DeviceError("cannot write the sound file " + path + ": " +
                      std::strerror(errno));
  }
  if (format.format == kOpus) {
    // libopusenc rather than libsndfile's Opus: the encoder's effort is
    // ours to set, and libsndfile fixes it at the slowest.
    std::optional<int> bitrate;
    if (style.quality) {
      // The bitrate libsndfile gives a compression level, 6 to 256 kbit/s
      // a channel: the same bitrate for the same --quality.
      bitrate = (6000 + 250000 * *style.quality / kBestQuality) * channels_;
    }
    try {
      opus_ = std::make_unique<OpusFileWriter>(fd, rate_, channels_, bitrate);
    } catch (const DeviceError& e) {
      throw DeviceError("cannot write the sound file " + path + ": " +
                        e.what());
    }
    return;
  }
  file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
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
  if (!open()) return;
  if (!started_ && voices_) startAtEpoch();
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
  if (!open() || !started_) return;
  renderer_.cut(at);
  end_ = std::min(end_, at);
  renderTo(sampleAt(at, rate_) - renderer_.leadSamples());
}

void SoundFileSink::finish() {
  if (!open()) return;
  if (!started_ && voices_) startAtEpoch();
  if (started_) {
    renderTo(std::max(sampleAt(end_, rate_), renderer_.lastSample()));
  }
  if (opus_ != nullptr) {
    // The encoder holds back up to a few seconds; any failure is told here.
    const bool ended = opus_->finish();
    const std::string why = opus_->error();
    opus_.reset();
    if (!ended) {
      notices_.loss("sound file " + path_ + ": writing failed (" + why +
                    "); the first " + kept() +
                    " are kept, the rest is lost");
    }
    return;
  }
  // A write the encoder took in but could not pass on.
  const int failed = sf_error(file_);
  const int closed = sf_close(file_);
  file_ = nullptr;
  if (failed != SF_ERR_NO_ERROR) {
    notices_.loss("sound file " + path_ + ": writing failed (" +
                  sf_error_number(failed) + "); the first " + kept() +
                  " are kept, the rest is lost");
  } else if (closed != 0) {
    notices_.loss("sound file " + path_ + ": closing failed (" +
                  sf_error_number(closed) + "); " + kept() +
                  " were written, the file may not play");
  }
}

std::string SoundFileSink::kept() const {
  char seconds[32];
  // At a rate of 48000, written_ 100800 and firstSample_ 4800 give "2.0 s".
  std::snprintf(seconds, sizeof seconds, "%.1f s",
                static_cast<double>(written_ - firstSample_) / rate_);
  return seconds;
}

bool SoundFileSink::toRf64() {
  // A stream (a FIFO, a pipe) has no header to mend: it goes on as it is.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path_, error)) {
    rf64_ = true;
    return true;
  }
  // The plain WAV is complete up to here; its sound is copied into an RF64
  // file beside it, which then takes its name and goes on.
  const int closed = sf_close(file_);
  file_ = nullptr;
  const std::filesystem::path target = std::filesystem::canonical(path_, error);
  const std::string temporary = target.string() + ".rf64-partial";
  const auto fail = [&](const std::string& why) {
    std::filesystem::remove(temporary, error);
    notices_.loss("sound file " + path_ + ": past 4 GiB a WAV file must be " +
                  "RF64, and rewriting it as one failed (" + why +
                  "); the first " + kept() + " are kept, the rest is lost");
    return false;
  };
  if (closed != 0) return fail(sf_error_number(closed));
  if (error) return fail(error.message());
  SF_INFO in{};
  SNDFILE* from = sf_open(target.c_str(), SFM_READ, &in);
  if (from == nullptr) return fail(sf_strerror(nullptr));
  SF_INFO out{};
  out.samplerate = rate_;
  out.channels = channels_;
  out.format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
  SNDFILE* to = sf_open(temporary.c_str(), SFM_WRITE, &out);
  if (to == nullptr) {
    sf_close(from);
    return fail(sf_strerror(nullptr));
  }
  std::vector<std::int16_t> samples(1 << 16);
  const auto size = static_cast<sf_count_t>(samples.size());
  for (;;) {
    const sf_count_t got = sf_readf_short(from, samples.data(), size);
    if (got <= 0) break;
    if (sf_writef_short(to, samples.data(), got) != got) {
      const std::string why = sf_strerror(to);
      sf_close(from);
      sf_close(to);
      return fail(why);
    }
  }
  sf_close(from);
  std::filesystem::rename(temporary, target, error);
  if (error) {
    sf_close(to);
    return fail(error.message());
  }
  file_ = to;
  rf64_ = true;
  return true;
}

std::int64_t SoundFileSink::write(std::int64_t count, bool silence) {
  if (wav_ && !rf64_ && written_ - firstSample_ + count > plainFrames_) {
    if (!toRf64()) return -1;
  }
  if (!pcm16_) {
    if (silence) std::fill(block_.begin(), block_.end(), 0.0f);
    if (opus_ != nullptr) return opus_->write(block_.data(), count) ? count : -1;
    return sf_writef_float(file_, block_.data(), count);
  }
  // 16-bit files get the samples the sound devices take, rounded here in
  // one pass rather than by the library's float path.
  pcm_.resize(block_.size());
  if (silence) {
    std::fill(pcm_.begin(), pcm_.end(), std::int16_t{0});
  } else {
    toPcm16(block_, pcm_);
  }
  return sf_writef_short(file_, pcm_.data(), count);
}

void SoundFileSink::startAtEpoch() {
  // With other stations the file starts at the timeline's epoch: they may
  // call before the user sends anything.
  started_ = true;
  written_ = firstSample_ = 0;
}

void SoundFileSink::renderTo(std::int64_t sample) {
  while (open() && written_ < sample) {
    const std::int64_t count = std::min(kBlock, sample - written_);
    block_.resize(static_cast<std::size_t>(count * channels_));
    // A gap without noise is zeros in any form: no rendering, no rounding.
    const bool silence =
        !renderer_.noisy() && renderer_.silentIn(written_, count);
    if (!silence && channels_ == 2) {
      renderer_.renderStereo(written_, block_);
    } else if (!silence) {
      renderer_.render(written_, block_);
    }
    const std::int64_t wrote = write(count, silence);
    if (!open()) return;  // the loss is told
    // An encoder that buffers (MP3) may take the samples and fail to write
    // its frames later: the file's error says so.
    if (wrote != count ||
        (file_ != nullptr && sf_error(file_) != SF_ERR_NO_ERROR)) {
      notices_.loss("sound file " + path_ + ": writing failed (" +
                    (opus_ != nullptr ? opus_->error()
                                      : std::string(sf_strerror(file_))) +
                    "); the first " + kept() + " are kept, the rest is lost");
      if (file_ != nullptr) sf_close(file_);
      file_ = nullptr;
      opus_.reset();
      return;
    }
    written_ += count;
    renderer_.forget(written_);
    sinceHeader_ += count;
    if (wav_ && sinceHeader_ >= kHeaderSeconds * rate_) {
      sinceHeader_ = 0;
      sf_command(file_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    }
  }
}

}  // namespace cwsuite
