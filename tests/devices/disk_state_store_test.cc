// The statistics file on disk: read whole, replaced in one step, and whole
// after a SIGKILL in the middle of a replacement.
#include "devices/disk_state_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace cwsuite {
namespace {

class DiskStateStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "state_testXXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  int filesIn(const std::string& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
  }

  std::string dir_;
  DiskStateStore store_;
};

TEST_F(DiskStateStoreTest, ReadsReplacesAndMakesTheFolders) {
  const std::string path = dir_ + "/a/b/stats";
  EXPECT_EQ(store_.read(path), std::nullopt);
  // A missing folder is made only when asked for.
  EXPECT_THROW(store_.replace(path, "first\n"), RunTimeError);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/a"));
  store_.makeFolders(dir_ + "/a/b");
  store_.replace(path, "first\n");
  EXPECT_EQ(store_.read(path), "first\n");
  store_.replace(path, std::string("second\0x", 8));
  EXPECT_EQ(store_.read(path), std::string("second\0x", 8));
  // Nothing is left beside it.
  EXPECT_EQ(filesIn(dir_ + "/a/b"), 1);
  struct stat info {};
  ASSERT_EQ(::stat((dir_ + "/a").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(DiskStateStoreTest, FailuresAreReported) {
  // A folder where the file should be, and a file where a folder should be.
  std::filesystem::create_directory(dir_ + "/dir");
  EXPECT_THROW(store_.read(dir_ + "/dir"), RunTimeError);
  std::ofstream(dir_ + "/file") << "x";
  EXPECT_THROW(store_.replace(dir_ + "/file/stats", "y"), RunTimeError);
  EXPECT_EQ(contentOf(dir_ + "/file"), "x");
}

TEST_F(DiskStateStoreTest, AKillDuringTheReplacementLeavesOldOrNewWhole) {
  const std::string path = dir_ + "/stats";
  const std::string contents[] = {std::string(4 << 20, 'a') + "\n",
                                  std::string(3 << 20, 'b') + "\n"};
  store_.replace(path, contents[0]);
  int interrupted = 0;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    const std::string& next = contents[(round + 1) % 2];
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      DiskStateStore store;
      const char go = 1;
      if (::write(ready[1], &go, 1) != 1) ::_exit(3);
      for (;;) store.replace(path, next);
    }
    ::close(ready[1]);
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);
    // Killed once the new file beside the old one exists: mid-write.
    for (long i = 0; i < 2000000 && filesIn(dir_) < 2; ++i) {
    }
    interrupted += filesIn(dir_) >= 2;
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string now = contentOf(path);
    EXPECT_TRUE(now == contents[0] || now == contents[1])
        << "a mix of " << now.size() << " bytes";
    // What a killed replacement leaves beside it is dropped here, as a
    // later run would overwrite nothing but the file itself.
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path() != path) std::filesystem::remove(e.path());
  }
  EXPECT_GT(interrupted, 0);
}

TEST_F(DiskStateStoreTest, CheckWritableNamesWhatCannotBeWritten) {
  std::ofstream(dir_ + "/file") << "x";
  std::filesystem::create_directory(dir_ + "/dir");
  struct Case {
    std::string path;
    bool writable;
  };
  const Case cases[] = {
      {dir_ + "/new", true},
      {dir_ + "/file", true},
      {dir_ + "/missing/stats", false},
      {dir_ + "/file/stats", false},
      {dir_ + "/dir", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.writable) {
      EXPECT_NO_THROW(store_.checkWritable(c.path));
    } else {
      try {
        store_.checkWritable(c.path);
        ADD_FAILURE() << "taken as writable";
      } catch (const RunTimeError& e) {
        EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
      }
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/new"));
}

TEST_F(DiskStateStoreTest, ASymbolicLinkIsWrittenThroughToItsTarget) {
  std::filesystem::create_directory(dir_ + "/real");
  const std::string target = dir_ + "/real/stats";
  std::ofstream(target) << "old\n";
  const std::string link = dir_ + "/link";
  std::filesystem::create_symlink(target, link);
  store_.replace(link, "new\n");
  store_.update(link, [](const std::optional<std::string>& now) {
    return now.value_or("none") + "more\n";
  });
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(contentOf(target), "new\nmore\n");
  // A link to a file not there yet makes it; one into a missing folder is
  // refused, naming the file it leads to, and stays a link.
  const std::string first = dir_ + "/first";
  std::filesystem::create_symlink("real/first.stats", first);
  store_.checkWritable(first);
  store_.replace(first, "made\n");
  EXPECT_EQ(contentOf(dir_ + "/real/first.stats"), "made\n");
  const std::string dangling = dir_ + "/dangling";
  std::filesystem::create_symlink(dir_ + "/nowhere/stats", dangling);
  for (const auto& attempt : std::vector<std::function<void()>>{
           [&] { store_.replace(dangling, "x"); },
           [&] { store_.checkWritable(dangling); }}) {
    try {
      attempt();
      ADD_FAILURE() << "a dangling link written";
    } catch (const RunTimeError& e) {
      EXPECT_NE(std::string(e.what()).find(dir_ + "/nowhere/stats"), std::string::npos);
    }
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dangling));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/nowhere"));
}

TEST_F(DiskStateStoreTest, UpdatesFromProcessesAtOnceAreAllKept) {
  // Each child adds one to the number in the file, many times over: without
  // the lock, two that read the same number write the same sum.
  const std::string path = dir_ + "/count";
  store_.replace(path, "0");
  constexpr int kChildren = 4;
  constexpr int kEach = 50;
  std::vector<pid_t> children;
  for (int c = 0; c < kChildren; ++c) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      DiskStateStore store;
      for (int i = 0; i < kEach; ++i) {
        store.update(path, [](const std::optional<std::string>& now) {
          return std::to_string(std::stoi(now.value()) + 1);
        });
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(contentOf(path), std::to_string(kChildren * kEach));
  // A throw from the change leaves the file as it was.
  EXPECT_THROW(store_.update(path, [](const std::optional<std::string>&) -> std::string {
                 throw RunTimeError("no");
               }),
               RunTimeError);
  EXPECT_EQ(contentOf(path), std::to_string(kChildren * kEach));
}

}  // namespace
}  // namespace cwsuite
