// A paddle through a FIFO of input event records, read as an input device
// is (devices/event_record_input.h), keying the trace key line through the
// contact filter and the iambic keyer (core/paddle/hand_key.h). A writer
// thread presses the dit contact at a human-like irregular pace, each record
// stamped on the monotonic clock as it is written; the trace says when the
// line went down. Prints press-to-key-down percentiles, clean and with
// every press and release bouncing (a burst of 1.2 ms, within the default
// debounce of 5 ms), then the CPU the program takes over an idle stretch
// with the paddle input open.
//
//   paddle_latency_bench [--presses=1000] [--idle-seconds=10]
#include <fcntl.h>
#include <getopt.h>
#include <linux/input.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/paddle/hand_key.h"
#include "core/system/notice_sink.h"
#include "cwdrill/cwdrill_alphabet.h"
#include "devices/event_record_input.h"
#include "devices/monotonic_clock.h"
#include "devices/trace_key_line.h"

namespace {

using cwsuite::Nanos;
using std::chrono::milliseconds;

void writeRecord(int fd, const cwsuite::Clock& clock, int code, int value) {
  input_event e{};
  const Nanos since = clock.now().time_since_epoch();
  e.time.tv_sec = static_cast<time_t>(since.count() / 1'000'000'000);
  e.time.tv_usec = static_cast<suseconds_t>(since.count() % 1'000'000'000 / 1000);
  e.type = EV_KEY;
  e.code = static_cast<__u16>(code);
  e.value = value;
  if (write(fd, &e, sizeof e) != static_cast<ssize_t>(sizeof e)) std::abort();
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p / 100 * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

}  // namespace

int main(int argc, char** argv) {
  int presses = 1000;
  int idleSeconds = 10;
  const option options[] = {{"presses", required_argument, nullptr, 'p'},
                            {"idle-seconds", required_argument, nullptr, 'i'},
                            {nullptr, 0, nullptr, 0}};
  for (int c; (c = getopt_long(argc, argv, "", options, nullptr)) != -1;) {
    if (c == 'p') presses = std::max(1, std::atoi(optarg));
    else if (c == 'i') idleSeconds = std::max(1, std::atoi(optarg));
    else return 2;
  }
  char dirName[] = "/tmp/paddle_latency_bench.XXXXXX";
  if (mkdtemp(dirName) == nullptr) return 1;
  const std::string dir = dirName, fifo = dir + "/paddle", trace = dir + "/trace";
  if (mkfifo(fifo.c_str(), 0600) != 0) return 1;

  cwsuite::MonotonicClock clock;
  cwsuite::NoticeLog notices;
  cwsuite::EventRecordInput input(fifo, {}, clock);
  std::vector<double> stampsMs;
  {
    cwsuite::TraceKeyLine line(trace, clock, notices);
    cwsuite::HandKeySettings settings;
    settings.mode = cwsuite::KeyerMode::kIambicB;
    // 200 wpm elements, so each dit ends well before the next press.
    settings.times = {milliseconds(6), milliseconds(18), milliseconds(6)};
    cwsuite::HandKey key(input, clock, cwsuite::cwdrill::cwdrillAlphabet(), settings, &line,
                      cwsuite::initKeyingLine(line), nullptr);
    const int writer = open(fifo.c_str(), O_WRONLY);
    if (writer < 0) return 1;
    std::atomic<bool> done{false};
    std::thread paddle([&] {
      std::mt19937 random(7);
      std::uniform_int_distribution<int> pause(14, 30);
      // A contact change, bouncing: the level flips back and forth over
      // 1.2 ms before it settles.
      const auto change = [&](int value, bool bounce) {
        writeRecord(writer, clock, KEY_LEFTCTRL, value);
        if (!bounce) return;
        for (int flip = 0; flip < 4; ++flip) {
          std::this_thread::sleep_for(std::chrono::microseconds(300));
          writeRecord(writer, clock, KEY_LEFTCTRL, flip % 2 == 0 ? 1 - value : value);
        }
      };
      for (int i = 0; i < 2 * presses; ++i) {
        const bool bounce = i >= presses;
        std::this_thread::sleep_for(milliseconds(pause(random)));
        const Nanos at = clock.now().time_since_epoch();
        stampsMs.push_back(static_cast<double>(std::chrono::floor<std::chrono::microseconds>(at).count()) / 1000);
        change(1, bounce);
        std::this_thread::sleep_for(milliseconds(2));
        change(0, bounce);
      }
      done = true;
    });
    while (!done) key.serveUntil(clock.now() + milliseconds(200));
    key.serveUntil(clock.now() + milliseconds(100));
    paddle.join();

    // Idle with the input open and its writer connected: nothing arrives.
    const double cpuBefore = cpuSeconds();
    const cwsuite::TimePoint idleStart = clock.now();
    key.serveUntil(idleStart + std::chrono::seconds(idleSeconds));
    const double idleCpu = cpuSeconds() - cpuBefore;
    const double idleWall = static_cast<double>((clock.now() - idleStart).count()) / 1e9;
    close(writer);
    std::printf("idle with the paddle input open: %.4f CPU s over %.1f s = %.3f %% of a core\n",
                idleCpu, idleWall, 100 * idleCpu / idleWall);
  }
  std::ifstream in(trace);
  std::vector<double> onsMs;
  double ms = 0;
  std::string state;
  while (in >> ms >> state) {
    if (state == "on") onsMs.push_back(ms);
  }
  if (onsMs.size() != stampsMs.size()) {
    // A bounce that got through would key the line more often than pressed.
    std::printf("presses %zu, key-downs %zu: not one for one\n", stampsMs.size(), onsMs.size());
    return 1;
  }
  std::printf("paddle press (event stamp) to key-down (trace line) through a FIFO, iambic-b:\n");
  for (const bool bounce : {false, true}) {
    std::vector<double> latencies;
    for (std::size_t i = bounce ? presses : 0; i < (bounce ? 2U : 1U) * presses; ++i) {
      latencies.push_back(onsMs[i] - stampsMs[i]);
    }
    std::printf("  %-36s median %.3f ms, p90 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                bounce ? "bouncing (5 changes in 1.2 ms):" : "clean:", percentile(latencies, 50),
                percentile(latencies, 90), percentile(latencies, 99),
                *std::max_element(latencies.begin(), latencies.end()));
  }
  std::printf("  one key-down per press: %zu presses, %zu key-downs\n", stampsMs.size(),
              onsMs.size());
  std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}
