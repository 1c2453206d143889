// An Ogg Opus stream written through libopusenc onto an open descriptor,
// with the encoder set for keyed tones rather than music (see the .cc).
// Owns the descriptor from construction on. One thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

typedef struct OggOpusEnc OggOpusEnc;

namespace cwsuite {

class OpusFileWriter {
 public:
  // The rates an Opus stream takes, as a message names them.
  static bool takesRate(int rate);
  static const char* rateMessage();

  // Takes `fd` (closing it even if this throws). `bitsPerSecond`, when
  // given, replaces the bitrate chosen for tones. Throws DeviceError naming
  // nothing but the reason; the caller adds the file's name.
  OpusFileWriter(int fd, int rate, int channels,
                 std::optional<int> bitsPerSecond);
  // Without finish() the stream is left unended (a cut-off file).
  ~OpusFileWriter();
  OpusFileWriter(const OpusFileWriter&) = delete;
  OpusFileWriter& operator=(const OpusFileWriter&) = delete;

  // Encodes `frames` frames of interleaved samples. False once writing has
  // failed; error() says why.
  bool write(const float* samples, std::int64_t frames);
  // Encodes what is buffered, ends the stream and closes the descriptor.
  bool finish();
  // Why the last write or the close failed.
  const std::string& error() const { return error_; }

 private:
  static int writeOut(void* self, const unsigned char* data, std::int32_t length);
  static int closeOut(void* self);
  void failed(int code);

  int fd_;
  OggOpusEnc* encoder_ = nullptr;
  std::string error_;
};

}  // namespace cwsuite
