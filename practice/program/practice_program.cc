#include "practice/program/practice_program.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <iostream>
#include <random>
#include <string>
#include <utility>

#include "core/options/option_parser.h"
#include "devices/free_disk_space.h"
#include "practice/program/render_size.h"
#include "core/sound/sound_style_option.h"
#include "core/system/errors.h"
#include "core/system/notice_sink.h"
#include "cwsuite_install_paths.h"
#include "cwsuite_version.h"
#include "devices/disk_state_store.h"
#include "devices/system_time_of_day.h"
#include "devices/standard_descriptors.h"
#include "practice/practice_loop.h"
#include "practice/program/live_run.h"
#include "practice/program/material_loading.h"
#include "practice/program/pileup_live.h"
#include "practice/program/pileup_render.h"
#include "practice/program/program_options.h"
#include "practice/program/render_run.h"
#include "practice/progress_report.h"
#include "practice/program/speed_test_scores.h"
#include "practice/statistics_file.h"

namespace cwsuite::practice {
namespace {

// After the last screen: the drill's table and the lesson reached.
void printSummary(const PracticeRecord& record, const Edition& edition,
                  const KochOrder& order) {
  if (record.run.empty()) return;
  // A Koch lesson's table goes worst first and names what to practise.
  std::cout << "\n"
            << (record.lesson != 0
                    ? formatTable(record.run,
                                  worstFirst(record.run, edition.alphabet(), order))
                    : formatTable(record.run));
  if (!record.items.empty()) std::cout << "\n" << formatItemTable(record.items);
  if (record.review) {
    std::cout << "Koch lesson " << record.lesson << " reviewed";
    if (record.history.lesson != 0)
      std::cout << "; the lesson reached stays " << record.history.lesson;
    std::cout << "\n";
  } else if (record.run.lesson != 0) {
    std::cout << "Koch lesson " << record.run.lesson;
    if (!record.advances.empty()) {
      std::cout << ", advanced by";
      for (const std::string& c : record.advances) std::cout << " " << c;
    }
    std::cout << "\n";
  }
}

// Each kept notice on a line of its own, named by the program.
void printNotices(const char* program, const cwsuite::NoticeLog& notices) {
  for (const std::string& line : notices.lines()) {
    if (!line.empty()) std::cerr << program << ": " << line << "\n";
  }
}

// --progress: the statistics drawn on standard output or into the file.
int showProgress(const char* program, const Edition& edition,
                 const ProgramOptions& options) {
  RunOptions where = options.run;
  if (!where.kochLesson) where.kochLesson = 0;  // the default file, as a lesson's
  const std::string path = statisticsPathOf(program, where);
  cwsuite::DiskStateStore store;
  if (!store.read(path)) {
    std::cerr << program << ": no statistics yet in " << path << "\n";
    return 1;
  }
  const ProgressReport report(
      loadStatistics(store, path), edition.alphabet(),
      options.run.kochOrder ? kochOrderOf(edition.alphabet(), *options.run.kochOrder)
                            : courseOrder());
  const std::string& file = *options.progress;
  if (file.empty()) {
    std::cout << report.text();
  } else {
    const bool svg = file.size() > 4 && file.substr(file.size() - 4) == ".svg";
    store.replace(file, svg ? report.svg() : report.html());
  }
  return 0;
}

// A render larger than the disk its file is on is said before it starts,
// with its length and size; it then runs as asked.
void warnOfLargeRender(const char* program, const RenderRequest& request) {
  std::uintmax_t sourceBytes = 0;
  if (request.run.source && *request.run.source != "random") {
    std::error_code error;
    sourceBytes = std::filesystem::file_size(*request.run.source, error);
    if (error) sourceBytes = 0;
  }
  const std::optional<RenderSize> size = renderSize(request, sourceBytes);
  if (!size) return;
  const std::optional<std::uintmax_t> free =
      cwsuite::freeDiskSpace(request.sound.name);
  if (!free) return;
  const std::string warning =
      renderSizeWarning(*size, request.sound.name, *free);
  if (!warning.empty()) std::cerr << program << ": " << warning << std::endl;
}

}  // namespace

int runPracticeProgram(const char* program, const Edition& edition, int argc,
                       char** argv) {
  cwsuite::openClosedStandardDescriptors();
  // Notices from the devices are kept while the terminal shows the screen and
  // printed once it is back to normal.
  cwsuite::NoticeLog notices;
  int status = 0;
  try {
    ProgramOptions options;
    options.run.installedPracticeFile = cwsuite::kInstalledPracticeFile;
    const cwsuite::OptionParser parser =
        programOptionParser(program, edition, options);
    parser.parse(argc, argv);
    cwsuite::checkSoundStyle(options.style, options.sound, options.rateGiven);
    checkRunOptions(options.run);
    checkSendOptions(options);
    checkPileupOptions(options.pileup);
    const bool pileup = options.pileup.callers.has_value();
    const RunOptions& run = options.run;
    if (pileup && (run.source || run.response || run.kochLesson || run.groups ||
                   run.statisticsFile || run.effectiveWordsPerMinute ||
                   options.sending)) {
      throw cwsuite::UsageError(
          "--pileup runs a contest, not a practice: --source, --response, "
          "--koch, --groups, --stats, --effective-wpm and --send do not go "
          "with it");
    }
    if (options.render && pileup) {
      checkPileupRenderable(pileupRenderRequest(options));
    } else if (options.render) {
      checkRenderable(edition, renderRequest(options));
    }
    if (options.run.review) reviewCharacters(edition.alphabet(), *options.run.review);
    if (options.run.kochOrder) kochOrderOf(edition.alphabet(), *options.run.kochOrder);
    // Read now, so that a damaged file is refused plainly.
    loadMaterial(options.run);
    if (options.render && !pileup) checkMaterialLesson(edition, options.run, 0);
    if (options.help) {
      std::cout << parser.usage();
      return 0;
    }
    if (options.version) {
      std::cout << program << " " << cwsuite::kVersion << "\n";
      return 0;
    }
    if (options.progress) return showProgress(program, edition, options);
    // Rendered runs and Koch lessons draw their groups from a seed of the
    // system's randomness unless one is given; an interactive run keeps the
    // set-up's seed from the time of day.
    if (!options.run.groupSeed && (options.render || options.run.kochLesson)) {
      std::random_device randomness;
      options.run.groupSeed =
          (static_cast<std::uint64_t>(randomness()) << 32) | randomness();
    }
    if (options.render && pileup) {
      status = renderPileup(edition, pileupRenderRequest(options), notices);
    } else if (options.render) {
      warnOfLargeRender(program, renderRequest(options));
      status = renderPractice(edition, renderRequest(options), notices);
    } else if (pileup) {
      status = runPileupLive(program, edition, options, notices);
    } else {
      // The statistics are read before the terminal is taken: a file that
      // is not one is refused plainly and left as it is.
      cwsuite::DiskStateStore store;
      const std::string statisticsPath =
          statisticsPathOf(program, options.run);
      // A file in a folder not there yet reads as none.
      Statistics history;
      if (!statisticsPath.empty()) history = loadStatistics(store, statisticsPath);
      // Material the lesson cannot make is a usage error, refused before
      // anything is made on the disk.
      checkMaterialLesson(edition, options.run, history.lesson);
      if (!statisticsPath.empty()) {
        // Only the program's own state folder is made; a file given is
        // written where it is, and must be writable before the first sound.
        if (!options.run.statisticsFile)
          store.makeFolders(statisticsPath.substr(0, statisticsPath.rfind('/')));
        store.checkWritable(statisticsPath);
      }
      // The best scores too: a damaged file is refused before the test.
      std::optional<SpeedTestScores> scores;
      if (options.run.speedTest) scores.emplace(store, program);
      PracticeRecord record;
      status = runLive(program, edition, options, notices, std::move(history),
                       record);
      if (scores && record.speedTest) scores->finish(*record.speedTest);
      // The table belongs to runs that keep statistics: a plain run ends
      // with its last screen and nothing after it.
      if (!statisticsPath.empty()) {
        printSummary(record, edition,
                     options.run.kochOrder
                         ? kochOrderOf(edition.alphabet(), *options.run.kochOrder)
                         : courseOrder());
        if (record.copyTest && record.copyTest->sent > 0) {
          // A copy test is a session of its own, with its score.
          Session session = sessionOf(record.run, cwsuite::localDateAndMinute(),
                                      record.lesson, *options.run.copyTestMinutes);
          session.copySent = record.copyTest->places();
          session.copyRight = record.copyTest->right;
          record.run.sessions.push_back(std::move(session));
          saveStatistics(store, statisticsPath, record.run);
        } else if (!record.run.empty()) {
          // The run joins the history as one session.
          const std::chrono::duration<double, std::ratio<60>> minutes =
              record.practised;
          record.run.sessions.push_back(
              sessionOf(record.run, cwsuite::localDateAndMinute(), record.lesson,
                        minutes.count()));
          saveStatistics(store, statisticsPath, record.run);
        }
      }
    }
    // A sound file is complete only once its output is closed, at the end.
    if (notices.lost() && status == 0) status = 1;
  } catch (const cwsuite::UsageError& e) {
    cwsuite::printUsageError(std::cerr, program, e.what());
    return 2;
  } catch (const std::exception& e) {
    // A device that cannot be used (cwsuite::DeviceError) or a system failure.
    printNotices(program, notices);
    std::cerr << program << ": " << e.what() << "\n";
    return 1;
  }
  printNotices(program, notices);
  return status;
}

}  // namespace cwsuite::practice
