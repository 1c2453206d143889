// Sends "PARIS " at a given speed for a given time on the real clock through
// the tone sequencer of a --sound output, with the key-line thread on a line
// that notes when it is written, and prints: how late each request returns
// after the sound before it ends, the key-line edges against the heard tone
// edges, CPU seconds per minute, and the device's counters when there is one.
//
//   sound_timing_bench [--sound=none|file:PATH|alsa:NAME|pulse[:SINK]|default]
//                      [--seconds=60] [--wpm=40] [--times=PATH]
//                      [--latency=MS]
// --times writes the CLOCK_REALTIME second at which each keyed tone should be
// heard, one a line, for the measurement tools' capture-latency.py.
#include <getopt.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "core/morse/element_timing.h"
#include "core/sound/sound_option.h"
#include "core/system/clock_waiter.h"
#include "core/system/notice_sink.h"
#include "devices/key_line_thread.h"
#include "devices/monotonic_clock.h"
#include "devices/process_times.h"
#include "devices/paced_sink.h"
#include "devices/realtime_priority.h"
#include "devices/sound_output.h"

namespace {

// Notes the time of every write.
class NotingLine final : public cwsuite::KeyingLine {
 public:
  // The bench needs nothing read back from the line, so a fixed 0 stands for its state.
  std::uint16_t readLineControl() override { return 0; }
  // Runs for each write made to the line and records when it came and whether kBreakBit was set,
  // which marks the key as down.
  void writeLineControl(std::uint16_t value) override {
    // The time is taken before the lock, so a wait for the mutex does not count as a late edge.
    const cwsuite::TimePoint now = clock_.now();
    std::lock_guard lock(mutex_);
    writes.push_back({now, (value & cwsuite::kBreakBit) != 0});
  }
  // In order of writing, which main() relies on when it pairs entry i with edge i. Main reads it
  // without the mutex, and may do so only once the KeyLineThread is gone.
  std::vector<std::pair<cwsuite::TimePoint, bool>> writes;

 private:
  cwsuite::MonotonicClock clock_;
  std::mutex mutex_;
};

// Takes the samples by value because it sorts them: main() still needs edgeMs in time order
// afterwards to number the worst edge.
void printFigures(const char* what, std::vector<double> ms) {
  // No request may have had to wait, or no edge may have been paired; ms.back() needs at least one
  // sample.
  if (ms.empty()) {
    std::printf("%-34s no samples\n", what);
    return;
  }
  std::sort(ms.begin(), ms.end());
  // Picks a sample by rank, without interpolation: with 4 samples, 0.5 gives index 2, the third
  // smallest, and 0.99 gives 3.96, cut to index 3, the largest. The min keeps the index inside the
  // vector.
  const auto at = [&](double q) {
    return ms[std::min(ms.size() - 1, static_cast<std::size_t>(
                                          q * static_cast<double>(ms.size())))];
  };
  std::printf("%-34s n=%zu p50=%.3f ms p99=%.3f ms max=%.3f ms\n", what,
              ms.size(), at(0.5), at(0.99), ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  std::string sound = "none";
  double seconds = 60;
  float wpm = 40;
  std::string timesPath;
  std::string latencyOption;
  static const option options[] = {{"sound", required_argument, nullptr, 's'},
                                   {"seconds", required_argument, nullptr, 't'},
                                   {"wpm", required_argument, nullptr, 'w'},
                                   {"times", required_argument, nullptr, 'o'},
                                   {"latency", required_argument, nullptr, 'l'},
                                   {nullptr, 0, nullptr, 0}};
  for (int c; (c = getopt_long(argc, argv, "", options, nullptr)) != -1;) {
    if (c == 's') sound = optarg;
    if (c == 't') seconds = std::atof(optarg);
    if (c == 'w') wpm = static_cast<float>(std::atof(optarg));
    if (c == 'o') timesPath = optarg;
    if (c == 'l') latencyOption = optarg;
    if (c == '?') return 2;
  }
  try {
    // Laid from this thread, as the practice programs lay theirs.
    cwsuite::raiseToRealtime(cwsuite::kProgramPriority);
    cwsuite::MonotonicClock clock;
    cwsuite::ClockWaiter waiter(clock);
    // Declared outside the block below, so it outlives the key-line thread that writes to it and
    // its notes can still be read after the output is closed.
    NotingLine line;
    std::vector<double> lateMs;
    std::vector<std::pair<cwsuite::TimePoint, bool>> edges;  // when heard
    cwsuite::Nanos latency{0};
    // This and the variables after it are filled inside the block and printed after it, when the
    // sink they come from no longer exists.
    cwsuite::SoundCounters counters;
    bool isPaced = false;
    bool rewrites = false;
    cwsuite::Nanos endLatency{0};
    double cpu = 0, elapsed = 0;
    {
      // Built before the sound output, which holds a pointer to it, so it is destroyed after the
      // output. The two line values differ in kBreakBit, the bit NotingLine tests.
      cwsuite::KeyLineThread keyLine(line, clock,
                                  cwsuite::KeyLineValues{0, cwsuite::kBreakBit});
      cwsuite::NoticeStream notices(std::cerr);
      cwsuite::SoundChoice choice = cwsuite::parseSoundOption(sound);
      if (!latencyOption.empty()) {
        choice.latency = cwsuite::parseLatencyOption(latencyOption);
      }
      auto out = cwsuite::openSoundOutput(choice, clock,
                                       waiter, &keyLine, notices);
      // Read once before the first tone and added to every expected edge. A latency that changes
      // during the run therefore shows up as edge error; endLatency is there to compare with it.
      latency = out->latency();
      cwsuite::ToneSequencer& seq = out->sequencer();
      cwsuite::ElementTiming timing;
      timing.wordsPerMinute = wpm;
      cwsuite::computeTiming(timing);
      // Requests one element and takes its figures: the lateness of the return for tones and
      // silences alike, the heard edges for keyed tones alone.
      const auto send = [&](int hertz, cwsuite::Ticks duration, bool keyed) {
        const cwsuite::Ticks before = seq.end();
        // Lateness has a meaning only if the previous sound was still running when the request was
        // made. Without this test, the first request or one after a stall would count time already
        // lost before the call.
        const bool waits = clock.now() < seq.timeAt(before);
        seq.request(hertz, duration, keyed);
        if (waits) {
          // With the previous sound ending at 500.0 ms and the request returning at 500.2 ms, the
          // sample is 0.2 ms; a return before the end gives a negative one.
          lateMs.push_back(std::chrono::duration<double, std::milli>(
                               clock.now() - seq.timeAt(before))
                               .count());
        }
        // After the request, end() is the end of this tone, so its start is counted back by the
        // duration. The latency moves both from the sequencer's time to the time of hearing. Each
        // tone adds its start and then its end, so the edges alternate as the line's writes do.
        if (keyed) {
          const cwsuite::Ticks end = seq.end();
          edges.push_back(
              {seq.timeAt(end - duration) + latency, true});
          edges.push_back({seq.timeAt(end) + latency, false});
        }
      };
      const char* const paris[] = {".--.", ".-", ".-.", "..", "..."};
      const cwsuite::TimePoint start = clock.now();
      const double cpuStart = cwsuite::processCpuSeconds();
      // The time is checked only between words, so a run ends on a whole "PARIS " and can last up
      // to about a word longer than asked, some 1.5 s at 40 wpm.
      while (clock.now() - start < std::chrono::duration<double>(seconds)) {
        for (const char* code : paris) {
          for (const char* e = code; *e; ++e) {
            // The silences add up: a letter's last element is followed by a dot of silence and
            // then characterGap, and the last letter of the word by wordGap on top.
            send(600, *e == '.' ? timing.dot : timing.dash, true);
            send(cwsuite::kSilenceHertz, timing.dot, false);
          }
          send(cwsuite::kSilenceHertz, timing.characterGap, false);
        }
        send(cwsuite::kSilenceHertz, timing.wordGap, false);
      }
      // The last tones are still to be heard after the final request, so the run waits for the
      // sequencer, then for the latency and 20 ms more, before the figures are taken and the
      // output is closed.
      seq.drain();
      clock.sleepUntil(clock.now() + latency + std::chrono::milliseconds(20));
      elapsed = std::chrono::duration<double>(clock.now() - start).count();
      cpu = cwsuite::processCpuSeconds() - cpuStart;
      // Only a PacedSink keeps device counters; with another sink isPaced stays false and the last
      // report line is left out.
      if (auto* sink = dynamic_cast<cwsuite::PacedSink*>(&out->sink())) {
        isPaced = true;
        counters = sink->stats();
        endLatency = sink->latency();
        rewrites = sink->rewrites();
      }
    }
    if (!timesPath.empty()) {
      // The monotonic clock mapped onto the wall clock once, at the end.
      const double offset =
          cwsuite::wallClockSeconds() -
          std::chrono::duration<double>(clock.now().time_since_epoch()).count();
      FILE* f = std::fopen(timesPath.c_str(), "w");
      if (f == nullptr) throw std::runtime_error("cannot write " + timesPath);
      for (const auto& [when, on] : edges) {
        // Only tone starts are written, so the file has half as many lines as there are edges.
        if (on) {
          std::fprintf(
              f, "%.6f\n",
              std::chrono::duration<double>(when.time_since_epoch()).count() +
                  offset);
        }
      }
      std::fclose(f);
    }
    std::vector<double> edgeMs;
    // The release at the end makes more writes than edges, so the surplus is cut off. Pairing goes
    // by order alone: one write too many or too few in the middle would shift every pair after it.
    const std::size_t n = std::min(edges.size(), line.writes.size());
    for (std::size_t i = 0; i < n; ++i) {
      // The sign is dropped, so a write 0.4 ms early and one 0.4 ms late both count as 0.4.
      edgeMs.push_back(std::abs(std::chrono::duration<double, std::milli>(
                                    line.writes[i].first - edges[i].first)
                                    .count()));
    }
    std::printf("sound=%s wpm=%.1f run=%.1f s latency=%.3f ms\n", sound.c_str(),
                wpm, elapsed,
                std::chrono::duration<double, std::milli>(latency).count());
    printFigures("request return after previous end", lateMs);
    printFigures("key-line edge error", edgeMs);
    if (!edgeMs.empty()) {
      const auto worst = std::max_element(edgeMs.begin(), edgeMs.end());
      // Counted from 1, so odd numbers are tone starts and even ones tone ends. "PARIS" has 14
      // elements and thus 28 edges, which makes number 29 the start of the second word.
      std::printf("worst key-line edge: number %td of %zu\n",
                  worst - edgeMs.begin() + 1, edgeMs.size());
    }
    std::printf(
        "key-line writes %zu (the last ones the release at the end), edges "
        "%zu\n",
        line.writes.size(), edges.size());
    // Scaled to a minute whatever the run's length: 0.3 s of CPU over 30 s prints 0.600. The time
    // spent draining is in both figures.
    std::printf("CPU %.3f s per minute\n", cpu / elapsed * 60);
    if (isPaced) {
      const auto ms = [](cwsuite::Nanos d) {
        return std::chrono::duration<double, std::milli>(d).count();
      };
      std::printf(
          "%s underruns=%ld frames written=%ld added=%ld dropped=%ld "
          "skipped=%ld latency changes=%ld passes=%ld replaced=%ld "
          "reconnects=%ld, latency at the end %.1f ms, device's heard time "
          "off the held one %+.3f ms at the end, %.3f ms at most, paced=%d "
          "failed=%d\n",
          rewrites ? "PulseAudio" : "ALSA", counters.underruns,
          counters.framesWritten, counters.framesAdded, counters.framesDropped,
          counters.framesSkipped, counters.latencyChanges, counters.passes,
          counters.replaced, counters.reconnects, ms(endLatency),
          ms(counters.heardOff), ms(counters.farthestOff), counters.paced,
          counters.failed);
    }
  } catch (const std::exception& e) {
    std::cerr << "sound_timing_bench: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
