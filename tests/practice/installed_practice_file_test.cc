// The default practice file: the current directory's MORSE.TXT first, the
// installed copy when the current directory has none, and a file named
// otherwise never looked for anywhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cwdrill/cwdrill_edition.h"
#include "morse/morse_edition.h"
#include "platform/tone_sound.h"
#include "tests/practice/practice_run.h"

namespace {

using practice_test::PracticeRun;

constexpr const char* kInstalled = "/usr/share/cwsuite/MORSE.TXT";

// Element tones heard: the file "e" gives 1, "5" gives 5.
int tonesHeard(const PracticeRun& run) {
  return static_cast<int>(std::count_if(
      run.sound.sounds().begin(), run.sound.sounds().end(),
      [](const test_support::RecordedSound& s) {
        return s.hertz != cwsuite::kSilenceHertz;
      }));
}

TEST(InstalledPracticeFileTest, WhereEachAnswerIsRead) {
  struct Case {
    const char* name;
    std::string answer;
    bool inCurrentDirectory;  // MORSE.TXT ("e") is there
    bool installed;           // the installed copy ("5") is there
    std::string installedPath;
    int status;
    int tones;
    std::vector<std::string> opened;
  };
  const std::vector<Case> cases = {
      {"Enter, both there: the current directory's", "", true, true,
       kInstalled, 0, 1, {"MORSE.TXT"}},
      {"Enter, only the installed copy", "", false, true, kInstalled, 0, 5,
       {"MORSE.TXT", kInstalled}},
      {"MORSE.TXT typed is the default answer too", "MORSE.TXT", false, true,
       kInstalled, 0, 5, {"MORSE.TXT", kInstalled}},
      {"neither there", "", false, false, kInstalled, 1, 0,
       {"MORSE.TXT", kInstalled}},
      {"no installed copy configured", "", false, true, "", 1, 0,
       {"MORSE.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
    run.options.installedPracticeFile = c.installedPath;
    if (c.inCurrentDirectory) run.files.add("MORSE.TXT", "e");
    if (c.installed) run.files.add(kInstalled, "5");
    run.typeAhead(" ", {c.answer, "20"});
    EXPECT_EQ(run.run(), c.status);
    EXPECT_EQ(tonesHeard(run), c.tones);
    EXPECT_EQ(run.files.opened(), c.opened);
    // The practice is still of "MORSE.TXT", wherever it was read.
    EXPECT_EQ(run.engine().settings().sourceName, "MORSE.TXT");
    // When neither opens, the report is the one without an installed copy.
    EXPECT_EQ(run.wrote("\r\nFile not found\r\n"), c.status == 1);
  }
}

TEST(InstalledPracticeFileTest, NamedFilesAreNeverLookedForElsewhere) {
  for (const char* name : {"morse.txt", "./MORSE.TXT", "lessons/MORSE.TXT"}) {
    SCOPED_TRACE(name);
    PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
    run.options.installedPracticeFile = kInstalled;
    run.files.add(kInstalled, "5");
    run.typeAhead(" ", {name, "n", "20"});
    EXPECT_EQ(run.run(), 1);
    EXPECT_EQ(run.files.opened(), std::vector<std::string>{name});
    EXPECT_TRUE(run.sound.sounds().empty());
  }
}

TEST(InstalledPracticeFileTest, OtherFailuresOfTheCurrentCopyAreReported) {
  // A MORSE.TXT that is there but cannot be read is not passed over.
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  run.options.installedPracticeFile = kInstalled;
  run.files.failWith("MORSE.TXT", "Permission denied");
  run.files.add(kInstalled, "5");
  run.typeAhead(" ", {"", "20"});
  EXPECT_EQ(run.run(), 1);
  EXPECT_TRUE(run.wrote("\r\nPermission denied\r\n"));
  EXPECT_EQ(run.files.opened(), std::vector<std::string>{"MORSE.TXT"});
}

TEST(InstalledPracticeFileTest, UnreadableInstalledCopyReportsFileNotFound) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  run.options.installedPracticeFile = kInstalled;
  run.files.failWith(kInstalled, "Permission denied");
  run.typeAhead(" ", {"", "20"});
  EXPECT_EQ(run.run(), 1);
  EXPECT_TRUE(run.wrote("\r\nFile not found\r\n"));
  EXPECT_FALSE(run.wrote("Permission denied"));
}

TEST(InstalledPracticeFileTest, CompactEditionAndTheSourceOptionToo) {
  // The source option answers the question as if typed: the default name
  // given there is the default file.
  PracticeRun run{cwsuite::morse::morseEdition()};
  run.options.installedPracticeFile = kInstalled;
  run.options.source = "MORSE.TXT";
  run.options.wordsPerMinute = "20";
  run.files.add(kInstalled, "5");
  run.run();
  EXPECT_EQ(tonesHeard(run), 5);
  EXPECT_EQ(run.files.opened(),
            (std::vector<std::string>{"MORSE.TXT", kInstalled}));
}

}  // namespace
