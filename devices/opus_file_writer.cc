#include "devices/opus_file_writer.h"

#include <opusenc.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/system/errors.h"

namespace cwsuite {
namespace {

// The encoder's settings for a keyed sine with shaped edges at 48 kHz.
// Complexity 5 is the lowest that keeps the pitch pre-filter, which is what
// holds a steady tone clean: at 48 kbit/s the decoded sound's error more
// than 150 Hz from a 600 Hz tone is 58 dB below the tone at 5 against 46 dB
// at 4 (the keying's own sidebands there are at 40 dB), while 5 encodes
// about 1.25 times as fast as 10 (62 dB). At 48 kbit/s a channel the
// error inside 150 Hz of the tone, masked by it, is 41 dB down; 64 kbit/s
// gains under 1 dB away from the tone, and 32 kbit/s saves little time.
constexpr int kComplexity = 5;
constexpr int kBitsPerSecondPerChannel = 48000;

}  // namespace

bool OpusFileWriter::takesRate(int rate) {
  return rate == 8000 || rate == 12000 || rate == 16000 || rate == 24000 ||
         rate == 48000;
}

const char* OpusFileWriter::rateMessage() {
  return "Error : Opus only supports sample rates of 8000, 12000, 16000, "
         "24000, and 48000.";
}

OpusFileWriter::OpusFileWriter(int fd, int rate, int channels,
                               std::optional<int> bitsPerSecond)
    : fd_(fd) {
  if (!takesRate(rate)) {
    ::close(fd_);
    throw DeviceError(rateMessage());
  }
  OggOpusComments* comments = ope_comments_create();
  int error = comments == nullptr ? OPE_ALLOC_FAIL : OPE_OK;
  if (comments != nullptr) {
    const OpusEncCallbacks callbacks{&OpusFileWriter::writeOut,
                                     &OpusFileWriter::closeOut};
    // Family 0: mono or stereo in one stream, as any player takes it.
    encoder_ = ope_encoder_create_callbacks(&callbacks, this, comments, rate,
                                            channels, 0, &error);
    ope_comments_destroy(comments);
  }
  if (encoder_ == nullptr) {
    ::close(fd_);
    throw DeviceError(std::string("Opus: ") + ope_strerror(error));
  }
  ope_encoder_ctl(encoder_, OPUS_SET_COMPLEXITY(kComplexity));
  // Always the transform coder: a tone is music to Opus, not speech.
  ope_encoder_ctl(encoder_, OPUS_SET_SIGNAL(OPUS_SIGNAL_MUSIC));
  ope_encoder_ctl(encoder_, OPUS_SET_BITRATE(bitsPerSecond.value_or(
                                kBitsPerSecondPerChannel * channels)));
}

OpusFileWriter::~OpusFileWriter() {
  // Closes the descriptor if the stream did not end.
  if (encoder_ != nullptr) ope_encoder_destroy(encoder_);
}

bool OpusFileWriter::write(const float* samples, std::int64_t frames) {
  if (!error_.empty()) return false;
  const int code =
      ope_encoder_write_float(encoder_, samples, static_cast<int>(frames));
  if (code != OPE_OK) failed(code);
  return error_.empty();
}

bool OpusFileWriter::finish() {
  if (!error_.empty()) return false;
  const int code = ope_encoder_drain(encoder_);
  if (code != OPE_OK) failed(code);
  return error_.empty();
}

void OpusFileWriter::failed(int code) {
  // A failed write or close has told errno's reason already.
  if (error_.empty()) error_ = ope_strerror(code);
}

int OpusFileWriter::writeOut(void* self, const unsigned char* data,
                             std::int32_t length) {
  auto& writer = *static_cast<OpusFileWriter*>(self);
  while (length > 0) {
    const ssize_t wrote = ::write(writer.fd_, data, static_cast<size_t>(length));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      writer.error_ = std::strerror(wrote < 0 ? errno : EIO);
      return 1;
    }
    data += wrote;
    length -= static_cast<std::int32_t>(wrote);
  }
  return 0;
}

int OpusFileWriter::closeOut(void* self) {
  auto& writer = *static_cast<OpusFileWriter*>(self);
  const int fd = writer.fd_;
  writer.fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0 && writer.error_.empty()) {
    writer.error_ = std::strerror(errno);
    return 1;
  }
  return 0;
}

}  // namespace cwsuite
