// The length and size a render is told before it starts: from groups,
// minutes or a file's size at the run's speed, in each format, and the
// warning only when the disk is smaller.
#include "practice/program/render_size.h"

#include <gtest/gtest.h>

namespace {

cwsuite::practice::RenderRequest request(const std::string& file, const char* wpm) {
  cwsuite::practice::RenderRequest r;
  r.sound = {cwsuite::SoundChoice::Kind::kFile, file, true};
  r.run.wordsPerMinute = wpm;
  return r;
}

TEST(RenderSizeTest, GroupsMinutesAndFilesAtTheRunsSpeedInEachFormat) {
  auto groups = request("a.wav", "20");
  groups.run.groups = 1000000000;
  const auto huge = cwsuite::practice::renderSize(groups, 0);
  ASSERT_TRUE(huge);
  EXPECT_DOUBLE_EQ(huge->seconds, 3e9);  // a group a word, 3 s at 20 wpm
  EXPECT_DOUBLE_EQ(huge->bytes, 3e9 * 96000);

  auto minutes = request("a.FLAC", "25");
  minutes.style.rate = 8000;
  minutes.run.minutes = 90;
  EXPECT_DOUBLE_EQ(cwsuite::practice::renderSize(minutes, 0)->seconds, 5400);
  EXPECT_DOUBLE_EQ(cwsuite::practice::renderSize(minutes, 0)->bytes, 5400.0 * 8000);

  // Six characters a word; the slower overall speed counts.
  auto file = request("a.mp3", "30");
  file.run.effectiveWordsPerMinute = 15.0f;
  EXPECT_DOUBLE_EQ(cwsuite::practice::renderSize(file, 600)->seconds, 400);
  EXPECT_DOUBLE_EQ(cwsuite::practice::renderSize(file, 600)->bytes, 400.0 * 8000);

  auto none = request("a.wav", "20");
  none.sound = {cwsuite::SoundChoice::Kind::kNone, "", true};
  EXPECT_FALSE(cwsuite::practice::renderSize(none, 600));
  EXPECT_FALSE(cwsuite::practice::renderSize(request("a.wav", "fast"), 600));
}

TEST(RenderSizeTest, OnlyARenderLargerThanTheDiskIsWarnedOf) {
  const cwsuite::practice::RenderSize size{3e9, 2.88e14};
  EXPECT_EQ(cwsuite::practice::renderSizeWarning(size, "out.wav", 70'000'000'000),
            "--render: about 95 years of sound, about 288.0 TB in out.wav, "
            "more than the 70.0 GB free there");
  EXPECT_EQ(cwsuite::practice::renderSizeWarning({7200, 1.3e9}, "b.wav", 1'000'000),
            "--render: about 2.0 hours of sound, about 1.3 GB in b.wav, more "
            "than the 1.0 MB free there");
  EXPECT_EQ(cwsuite::practice::renderSizeWarning(size, "out.wav", 300'000'000'000'000),
            "");
}

}  // namespace
