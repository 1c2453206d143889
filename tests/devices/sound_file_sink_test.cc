// The file output read back with libsndfile: lengths and edges exact to the
// sample, late gaps rendered as silence, the three formats, refused names.
#include "core/system/clock_waiter.h"
#include "devices/sound_file_sink.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/sound/tone_sequencer.h"
#include "core/system/errors.h"
#include "tests/support/manual_clock.h"
#include "tests/support/sound_file_read_back.h"

namespace {

using cwsuite::Ticks;
using test_support::crossingOnParity;
using test_support::ReadBack;
using test_support::readBack;

class SoundFileSinkTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) { return (dir / name).string(); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("sound_file_test_" + std::to_string(getpid()));
  cwsuite::ManualClock clock;
  cwsuite::ClockWaiter waiter{clock};
  cwsuite::NoticeLog notices;

  void SetUp() override { std::filesystem::create_directories(dir); }
};

double crossing(const std::vector<float>& s, std::size_t from, bool rising) {
  return std::max(crossingOnParity(s, from, rising),
                  crossingOnParity(s, from + 1, rising));
}

TEST_F(SoundFileSinkTest, WavMatchesTheTimelineToTheSampleLateGapsIncluded) {
  const std::string file = path("run.wav");
  double firstStart = 0;
  {
    cwsuite::SoundFileSink sink(file, notices);
    cwsuite::ToneSequencer seq(clock, waiter, sink, nullptr);
    clock.advance(std::chrono::seconds(3));  // set-up before the first sound
    firstStart = seq.positionAt(clock.now()).count();
    seq.request(12000, Ticks(1.092f), true);
    seq.request(cwsuite::kSilenceHertz, Ticks(1.092f));
    seq.request(12000, Ticks(3.276f), true);
    seq.request(cwsuite::kSilenceHertz, Ticks(2.184f));
    seq.drain();
    clock.advance(std::chrono::milliseconds(500));  // the program is late
    seq.request(12000, Ticks(1), true);
    seq.request(cwsuite::kSilenceHertz, Ticks(2));
    seq.drain();
    sink.finish();
  }
  const ReadBack r = readBack(file);
  EXPECT_EQ(r.info.samplerate, 48000);
  EXPECT_EQ(r.info.channels, 1);
  const auto at = [&](double ticks) {
    return std::chrono::duration<double>(Ticks(ticks - firstStart))
                   .count() *
               48000 +
           121;  // the lead of the first rising edge (2.5 ms rounded up, + 1)
  };
  const double lateStart =
      firstStart + 1.092 * 2 + 3.276 + 2.184 +
      Ticks(std::chrono::milliseconds(500)).count();
  // Length: to the end of the last silence, exactly.
  EXPECT_EQ(r.info.frames, std::llround(at(lateStart + 3)));
  // Edges within a sample of their exact places (16-bit quantisation).
  struct Edge {
    double ticks;
    bool rising;
  };
  const Edge edges[] = {{firstStart, true},         {firstStart + 1.092, false},
                        {firstStart + 2.184, true}, {firstStart + 5.46, false},
                        {lateStart, true},          {lateStart + 1, false}};
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.ticks);
    const double expected = at(e.ticks);
    EXPECT_NEAR(
        crossing(r.samples,
                 static_cast<std::size_t>(std::max(0.0, expected - 200)),
                 e.rising),
        expected, 0.05);
  }
  // The late gap is silence throughout.
  for (auto n = static_cast<std::size_t>(at(firstStart + 5.46) + 200);
       n < static_cast<std::size_t>(at(lateStart) - 200); ++n) {
    ASSERT_EQ(r.samples[n], 0.0f) << n;
  }
  EXPECT_EQ(notices.text(), "");
}

TEST_F(SoundFileSinkTest, FlacAndOggCarryTheSameLengthOfSound) {
  for (const char* name : {"a.flac", "a.ogg", "A.WAV"}) {
    SCOPED_TRACE(name);
    {
      cwsuite::SoundFileSink sink(path(name), notices);
      cwsuite::ToneSequencer seq(clock, waiter, sink, nullptr);
      seq.request(600, Ticks(18.2f));  // one second
      seq.request(cwsuite::kSilenceHertz, Ticks(18.2f));
    }  // the destructor completes the file
    const ReadBack r = readBack(path(name));
    EXPECT_EQ(r.info.samplerate, 48000);
    EXPECT_NEAR(static_cast<double>(r.info.frames), 2 * 48000 + 121, 2);
    // Sound in the first second, silence in the second.
    double loud = 0, quiet = 0;
    for (std::size_t n = 10000; n < 40000; ++n)
      loud = std::max(loud, double(std::abs(r.samples[n])));
    for (std::size_t n = 60000; n < 90000; ++n)
      quiet = std::max(quiet, double(std::abs(r.samples[n])));
    EXPECT_GT(loud, 0.4);
    EXPECT_LT(quiet, 0.01);
  }
}

// A plain WAV's sizes are 32-bit byte counts: 16-bit mono fits 12.4 hours
// at 48 kHz and 6.2 at 96 kHz, and no more than 4 GiB of samples.
TEST(PlainWavLimitTest, SixteenBitMonoFitsUnderFourGibibytesWithItsHeader) {
  constexpr std::int64_t frames = cwsuite::plainWavFrames();
  EXPECT_LE(frames * 2 + cwsuite::kPlainWavHeaderBytes, 0xFFFFFFFFLL);
  EXPECT_GT(frames * 2 + cwsuite::kPlainWavHeaderBytes + 2, 0xFFFFFFFFLL);
  EXPECT_NEAR(static_cast<double>(frames) / 48000 / 3600, 12.43, 0.01);
  EXPECT_NEAR(static_cast<double>(frames) / 96000 / 3600, 6.21, 0.01);
  EXPECT_EQ(cwsuite::plainWavFrames(4), frames / 2);
}

// The switch to RF64 at a plain WAV's limit, with the limit made small: the
// file is plain below it, RF64 past it, and every sample is the one a
// plain file of no limit holds, across the joint.
TEST_F(SoundFileSinkTest, PastThePlainLimitAWavBecomesRf64WithEverySampleKept) {
  const auto render = [&](const std::string& name, std::int64_t limit) {
    cwsuite::SoundFileSink sink(path(name), notices, {}, nullptr, nullptr, limit);
    cwsuite::ToneSequencer seq(clock, waiter, sink, nullptr);
    for (int i = 0; i < 5; ++i) {
      seq.request(600 + 100 * i, Ticks(3.3), true);
      seq.request(cwsuite::kSilenceHertz, Ticks(2.1));
    }
  };
  render("plain.wav", cwsuite::plainWavFrames());
  render("small.wav", 80000);     // never reached: stays plain
  render("grown.wav", 30000);     // passed mid-tone
  const ReadBack plain = readBack(path("plain.wav"));
  ASSERT_LT(plain.info.frames, 80000);
  ASSERT_GT(plain.info.frames, 60000);
  EXPECT_EQ(plain.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
  EXPECT_EQ(readBack(path("small.wav")).info.format & SF_FORMAT_TYPEMASK,
            SF_FORMAT_WAV);
  const ReadBack grown = readBack(path("grown.wav"));
  EXPECT_EQ(grown.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
  EXPECT_EQ(grown.info.frames, plain.info.frames);
  EXPECT_EQ(grown.samples, plain.samples);
  EXPECT_FALSE(std::filesystem::exists(path("grown.wav.rf64-partial")));
  EXPECT_EQ(notices.text(), "");
}

TEST_F(SoundFileSinkTest, ACutEndsTheFileThere) {
  const std::string file = path("cut.wav");
  {
    cwsuite::SoundFileSink sink(file, notices);
    cwsuite::ToneSequencer seq(clock, waiter, sink, nullptr);
    seq.request(12000, Ticks(100));
    clock.advance(std::chrono::seconds(1));
    seq.request(cwsuite::kSilenceHertz, Ticks(0));
  }
  const ReadBack r = readBack(file);
  EXPECT_NEAR(crossing(r.samples, 48000 - 200 + 121, false), 48000 + 121, 0.05);
  // The falling edge is the last thing in the file.
  EXPECT_LE(r.info.frames, 48000 + 121 + 130);
}

// A file system that fills up mid-run, made with the file size limit in a
// child process: the loss is reported once, naming the file and what was
// kept, and what was kept plays. An encoder that holds sound back (Opus)
// reports it when its pages fail, a little after the limit.
TEST_F(SoundFileSinkTest, FullDiskIsALossNamingTheFileAndWhatWasKept) {
  struct Case {
    const char* name;
    rlim_t bytes;
    const char* kept;  // as the message says it
    double least, most;  // seconds that play back
  };
  for (const Case c : {Case{"full.wav", 200000, "2\\.0", 1.9, 2.2},
                       Case{"full.opus", 12000, "[0-9.]+", 0.5, 3.0}}) {
    SCOPED_TRACE(c.name);
    const std::string file = path(c.name);
    // Ten seconds of tone into a file that may not grow past c.bytes.
    const auto fillUp = [&] {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
      rlimit limit{};
      limit.rlim_cur = limit.rlim_max = c.bytes;
      setrlimit(RLIMIT_FSIZE, &limit);
      {
        cwsuite::SoundFileSink sink(file, notices);
        cwsuite::ToneSequencer seq(clock, waiter, sink, nullptr);
        for (int i = 0; i < 10; ++i) seq.request(700, Ticks(18.2), true);
      }
      std::fputs(notices.text().c_str(), stderr);
      std::exit(notices.lost() && notices.lines().size() == 1 ? 0 : 1);
    };
    EXPECT_EXIT(fillUp(), ::testing::ExitedWithCode(0),
                std::string("sound file .*") + c.name +
                    ": writing failed \\(.*\\); the first " + c.kept +
                    " s are kept, the rest is lost");
    // Read to its end: a cut-off Ogg stream has no length in its header.
    SF_INFO info{};
    SNDFILE* kept = sf_open(file.c_str(), SFM_READ, &info);
    ASSERT_NE(kept, nullptr) << sf_strerror(nullptr);
    std::vector<float> block(4800);
    sf_count_t frames = 0;
    for (sf_count_t got; (got = sf_readf_float(kept, block.data(), 4800)) > 0;)
      frames += got;
    sf_close(kept);
    EXPECT_GT(frames, c.least * 48000);
    EXPECT_LT(frames, c.most * 48000);
  }
}

TEST_F(SoundFileSinkTest, RefusesNamesItCannotWriteNamingThem) {
  for (const std::string& name :
       {path("a.m4a"), path("noext"), path("no/such/dir/a.wav"),
        path("no/such/dir/a.opus")}) {
    SCOPED_TRACE(name);
    try {
      cwsuite::SoundFileSink sink(name, notices);
      FAIL() << "opened";
    } catch (const cwsuite::DeviceError& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
