/*
 * Reads real files and FIFOs through the disk file system and checks the bytes, the error reports
 * and the waiting, then the text form of the time of day. Plain files are written into a fresh
 * directory for each test and read back byte by byte until the stream says it is at its end. The
 * FIFO tests replace real waiting with a waiter on a manual clock, whose step callback plays the
 * writer or throws to break off. Because the count of waits drives the callback, those tests run
 * in a fixed order without real delays.
 */
#include "devices/disk_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "devices/system_time_of_day.h"
#include "tests/support/manual_clock.h"

namespace cwsuite {
namespace {

// A fresh directory under the system's temporary directory, removed after.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the string must be writable and holds the
    // directory's name only after the call.
    std::string pattern = ::testing::TempDir() + "files_testXXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string readAll(ByteStream& stream) {
    std::string bytes;
    while (!stream.atEnd()) bytes += static_cast<char>(stream.readByte());
    return bytes;
  }
  // Gives the report of a failed open, or "opened" when there was none, so that an unexpected
  // success shows up in the comparison.
  std::string openError(const std::string& path) {
    try {
      fs_.openForReading(path);
    } catch (const RunTimeError& error) {
      return error.what();
    }
    return "opened";
  }

  std::string dir_;
  DiskFileSystem fs_;
};

TEST_F(FilesTest, ReadsEveryByteUpToThePhysicalEndOrTheFirstCtrlZ) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  // The literals with Ctrl-Z are split because a hex escape takes in every hex digit after it, and
  // C, D, a, b and c are all hex digits. The case with a NUL gives its length, since a plain C
  // string would end there.
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"plain", "ab\r\n", "ab\r\n"},
      {"ctrl-z ends the text",
       std::string("AB\x1A"
                   "CD",
                   5),
       "AB"},
      {"ctrl-z first",
       "\x1A"
       "abc",
       ""},
      {"nul and high bytes kept", std::string("a\0\xff", 3),
       std::string("a\0\xff", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = fs_.openForReading(write("t.txt", c.bytes));
    EXPECT_EQ(readAll(*stream), c.text);
    EXPECT_TRUE(stream->atEnd());  // and it stays at the end
  }
}

TEST_F(FilesTest, BlockBoundariesLoseNothing) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>('a' + i % 26);
  const std::string path = write("blocks.txt", bytes +
                                                   "\x1A"
                                                   "tail");
  // The file has 1000 letters, Ctrl-Z as byte 1001, and 4 bytes after it. Blocks of 7 make Ctrl-Z
  // the last byte of block 143 (143 * 7 = 1001), 1000 puts it first in the second block, 1001 puts
  // it last in the first, and 4096 holds the whole file at once.
  for (std::size_t block : {1u, 7u, 1000u, 1001u, 4096u}) {
    SCOPED_TRACE(block);
    DiskFileSystem fs(block);
    auto stream = fs.openForReading(path);
    EXPECT_EQ(readAll(*stream), bytes);
  }
}

TEST_F(FilesTest, LargeFileIsReadWhole) {
  // Larger than several blocks; the checksum shows every byte came in order.
  const std::size_t size = 3 * DiskFileSystem::kDefaultBlockSize + 12345;
  std::string bytes(size, ' ');
  for (std::size_t i = 0; i < size; ++i) {
    // The letters repeat every 26 bytes, and i / 991 shifts them by one more every 991 bytes, so a
    // lost or misplaced stretch is likely to show as mismatches.
    bytes[i] = static_cast<char>('A' + (i * 7 + i / 991) % 26);
  }
  auto stream = fs_.openForReading(write("large.txt", bytes));
  std::size_t count = 0;
  // Mismatches are counted and checked once, since a check on each byte could flood the log.
  std::size_t mismatches = 0;
  while (!stream->atEnd()) {
    if (stream->readByte() != static_cast<unsigned char>(bytes[count])) {
      ++mismatches;
    }
    ++count;
  }
  EXPECT_EQ(count, size);
  EXPECT_EQ(mismatches, 0u);
}

TEST_F(FilesTest, ReadsAsItGoesInsteadOfLoadingTheFileAtOpen) {
  const std::string path = write("grow.txt", "ab");
  // With blocks of one byte, the c appended after the first read can be seen only if later reads
  // go back to the file.
  DiskFileSystem fs(1);
  auto stream = fs.openForReading(path);
  EXPECT_EQ(stream->readByte(), 'a');
  std::ofstream(path, std::ios::binary | std::ios::app) << "c";
  EXPECT_EQ(readAll(*stream), "bc");
}

TEST_F(FilesTest, OpenFailuresNameTheirCause) {
  write("plain.txt", "x");
  ::mkdir((dir_ + "/sub").c_str(), 0755);
  struct Case {
    std::string path;
    std::string report;
  };
  // A missing last part of the path is a file not found; a parent that is missing or is not a
  // directory is a path not found.
  const std::vector<Case> cases = {
      {dir_ + "/missing.txt", "File not found"},
      {dir_ + "/nodir/missing.txt", "Path not found"},
      {dir_ + "/plain.txt/inner.txt", "Path not found"},
      {dir_ + "/sub", "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(openError(c.path), c.report);
  }
}

TEST_F(FilesTest, OnlyAMissingFileIsFileNotFound) {
  // The default practice file is looked for elsewhere on this report alone.
  EXPECT_THROW(fs_.openForReading(dir_ + "/missing.txt"), FileNotFound);
  bool notFound = false;
  // FileNotFound is also a RunTimeError, so its handler must stand first or the general one would
  // take it.
  try {
    fs_.openForReading(dir_ + "/nodir/missing.txt");
  } catch (const FileNotFound&) {
    notFound = true;
  } catch (const RunTimeError&) {
  }
  EXPECT_FALSE(notFound);
}

TEST_F(FilesTest, UnreadableFileIsPermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string path = write("secret.txt", "x");
  ::chmod(path.c_str(), 0);
  EXPECT_EQ(openError(path), "Permission denied");
}

TEST_F(FilesTest, RelativeNameInTheWorkingDirectory) {
  // A name without a directory is looked for in the working directory.
  char* old = ::getcwd(nullptr, 0);
  // The working directory is shared by the whole process, so the old one is restored before the
  // teardown removes this one.
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  write("MORSE.TXT", "e");
  EXPECT_EQ(openError("NOPE.TXT"), "File not found");
  EXPECT_EQ(readAll(*fs_.openForReading("MORSE.TXT")), "e");
  ASSERT_EQ(::chdir(old), 0);
  std::free(old);
}

struct RoundingCase {
  int hours, minutes, seconds, hundredths;
  const char* text;
};

// A waiter on a manual clock that runs a step on each wait, so a test can
// play the other end of a FIFO or stand for Ctrl-Break.
class SteppingWaiter final : public Waiter {
 public:
  explicit SteppingWaiter(ManualClock& clock) : clock_(clock) {}
  // The clock reaches the deadline before the step runs, and the count given to the step starts at
  // 1. A throw from the step passes out through the read that was waiting.
  void waitUntil(TimePoint deadline) override {
    ++waits;
    clock_.sleepUntil(deadline);
    if (step) step(waits);
  }
  std::function<void(int)> step;
  int waits = 0;

 private:
  ManualClock& clock_;
};

// Thrown by a step to end a wait. It has no tie to RunTimeError, so a handler for file errors
// cannot take it.
struct Stop {};

// The members are built in the order declared: the waiter refers to the clock, and the file system
// to both, so that order must stay.
class WaitingFilesTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    fifo_ = dir_ + "/fifo";
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  }
  ManualClock clock_;
  SteppingWaiter waiter_{clock_};
  DiskFileSystem waitingFs_{clock_, waiter_};
  std::string fifo_;
};

// Opening a FIFO nobody writes does not block, and reading it waits on the
// waiter, which can end the wait (Ctrl-Break, SIGTERM).
TEST_F(WaitingFilesTest, FifoThatNeverWritesWaitsOnTheWaiter) {
  waiter_.step = [](int waits) {
    if (waits == 5) throw Stop{};
  };
  const TimePoint start = clock_.now();
  auto stream = waitingFs_.openForReading(fifo_);
  // Asking for the end already waits, because an empty FIFO without a writer cannot yet be told
  // from a finished one.
  EXPECT_THROW(stream->atEnd(), Stop);
  EXPECT_EQ(waiter_.waits, 5);
  EXPECT_EQ(clock_.now() - start, 5 * DiskFileSystem::kIdleStep);
}

TEST_F(WaitingFilesTest, FifoWhoseWriterComesLaterIsReadToItsEnd) {
  int writer = -1;
  waiter_.step = [&](int waits) {
    if (waits == 3) {
      // A non-blocking open for writing succeeds only while someone holds the FIFO open for
      // reading, so this also shows that the stream keeps it open.
      writer = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
      ASSERT_GE(writer, 0);
    }
    // During waits 3 to 5 the writer is there but silent. The bytes and the close both come in
    // wait 6, so the text and its end are read without a seventh.
    if (waits == 6) {
      ASSERT_EQ(::write(writer, "CQ", 2), 2);
      ::close(writer);
    }
    // On a manual clock a wait that never ends would spin at full speed; this turns it into a
    // failure.
    if (waits > 50) throw Stop{};
  };
  auto stream = waitingFs_.openForReading(fifo_);
  EXPECT_EQ(readAll(*stream), "CQ");
  EXPECT_EQ(waiter_.waits, 6)
      << "a writer that is there but idle is waited for";
}

TEST_F(WaitingFilesTest, PlainFileIsReadWithoutWaiting) {
  auto stream = waitingFs_.openForReading(write("plain.txt", "PARIS"));
  EXPECT_EQ(readAll(*stream), "PARIS");
  EXPECT_EQ(waiter_.waits, 0);
}

// The report stays the old text; the notice names the file as well.
TEST_F(WaitingFilesTest, FileThatCannotBeOpenedIsAlsoANoticeNamingIt) {
  NoticeLog notices;
  DiskFileSystem files(clock_, waiter_, &notices);
  const std::string missing = dir_ + "/NOSUCH.TXT";
  const std::string noDirectory = dir_ + "/nodir/MORSE.TXT";
  EXPECT_THROW(files.openForReading(missing), RunTimeError);
  EXPECT_THROW(files.openForReading(noDirectory), RunTimeError);
  EXPECT_EQ(notices.text(), "practice file " + missing + ": File not found\n" +
                                "practice file " + noDirectory +
                                ": Path not found\n");
  EXPECT_NE(files.openForReading(write("there.txt", "E")), nullptr);
  // The successful open added no notice.
  EXPECT_EQ(notices.lines().size(), 2u);
}

TEST(RoundedTimeOfDay, RoundsToTheNearestSecondAndCarries) {
  // A count of 49 hundredths rounds down and 50 rounds up. The carry runs on through minutes and
  // hours: 12:34:59.50 becomes 12:35:00, and 23:59:59.60 wraps round to 00:00:00.
  const std::vector<RoundingCase> cases = {
      {0, 0, 0, 0, "00:00:00"},     {9, 5, 7, 49, "09:05:07"},
      {9, 5, 7, 50, "09:05:08"},    {12, 34, 59, 50, "12:35:00"},
      {13, 59, 59, 99, "14:00:00"}, {23, 59, 58, 50, "23:59:59"},
      {23, 59, 59, 49, "23:59:59"}, {23, 59, 59, 60, "00:00:00"},
  };
  for (const RoundingCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(roundedTimeOfDay(c.hours, c.minutes, c.seconds, c.hundredths),
              c.text);
  }
}

TEST(SystemTimeOfDay, GivesEightCharactersOfHoursMinutesAndSeconds) {
  // This reads the real clock, so only the form and the ranges can be checked. The size is
  // asserted first because the indexing below relies on it.
  const std::string text = SystemTimeOfDay().now();
  ASSERT_EQ(text.size(), 8u);
  EXPECT_EQ(text[2], ':');
  EXPECT_EQ(text[5], ':');
  const int hours = std::stoi(text.substr(0, 2));
  const int minutes = std::stoi(text.substr(3, 2));
  const int seconds = std::stoi(text.substr(6, 2));
  EXPECT_LT(hours, 24);
  EXPECT_LT(minutes, 60);
  EXPECT_LT(seconds, 60);
}

}  // namespace
}  // namespace cwsuite
