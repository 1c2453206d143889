// The notice log under several writing threads while the program's thread
// takes the new lines: nothing lost, nothing shown twice, each thread's lines
// in their order. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/system/notice_sink.h"

namespace {

TEST(NoticeLog, DeviceThreadsAndTheProgramThreadShareIt) {
  constexpr int kThreads = 4;
  constexpr int kEach = 500;
  cwsuite::NoticeLog log;
  std::atomic<int> running{kThreads};
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&log, &running, t] {
      for (int i = 0; i < kEach; ++i) {
        // Each line holds the thread's number and a running index, so the order within a thread
        // can be checked later without expecting any order between threads.
        log.notice(std::to_string(t) + " " + std::to_string(i));
      }
      --running;
    });
  }
  std::vector<std::string> shown;
  for (bool last = false; !last;) {
    // Read before the lines are taken. A thread lowers the count after its last notice, so once
    // zero is seen, the take below gets all that is left. Reading it after the take could miss
    // lines written in between.
    last = running.load() == 0;
    for (std::string& line : log.takeUnshown())
      shown.push_back(std::move(line));
  }
  for (std::thread& writer : writers) writer.join();

  ASSERT_EQ(shown.size(), std::size_t{kThreads * kEach});
  // Taking lines does not remove them: the log still has all 2000, in the order they were handed
  // out.
  EXPECT_EQ(log.lines(), shown);
  std::map<int, int> next;
  for (const std::string& line : shown) {
    std::istringstream fields(line);
    int thread = -1, index = -1;
    fields >> thread >> index;
    // A new map entry starts at 0. A lost line would make the index too high, a repeated one too
    // low.
    ASSERT_EQ(index, next[thread]) << line;
    ++next[thread];
  }
  EXPECT_TRUE(log.takeUnshown().empty());
}

TEST(NoticeLog, TextHasEveryLineAndClearStartsAgain) {
  cwsuite::NoticeLog log;
  log.notice("sound device x failed");
  log.notice("key line y: the port stopped working");
  EXPECT_EQ(log.takeUnshown().size(), 2u);
  log.notice("third");
  // The first two lines were taken above, so only the third is new, while text() still has all
  // three.
  EXPECT_EQ(log.takeUnshown(), std::vector<std::string>{"third"});
  EXPECT_EQ(log.text(),
            "sound device x failed\nkey line y: the port stopped working\n"
            "third\n");
  log.clear();
  EXPECT_EQ(log.text(), "");
  log.notice("again");
  EXPECT_EQ(log.takeUnshown(), std::vector<std::string>{"again"});
}

TEST(NoticeStream, WritesWholeLinesFromManyThreads) {
  std::ostringstream out;
  {
    cwsuite::NoticeStream stream(out, "prog: ");
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
      writers.emplace_back([&stream] {
        for (int i = 0; i < 200; ++i) stream.notice("a whole line of notice");
      });
    }
    // The writers are joined before the stream goes out of scope, and out is read only after that.
    for (std::thread& writer : writers) writer.join();
  }
  std::istringstream lines(out.str());
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    ASSERT_EQ(line, "prog: a whole line of notice");
  }
  EXPECT_EQ(count, 600);
}

}  // namespace
