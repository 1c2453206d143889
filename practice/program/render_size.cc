#include "practice/program/render_size.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cwsuite::practice {
namespace {

// Bytes a second of sound takes in each format, about: 16-bit samples for
// a WAV, about half as much in FLAC, and 64 kbit/s for the lossy ones.
double bytesPerSecond(const std::string& path, int rate) {
  const auto dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "wav") return 2.0 * rate;
  if (ext == "flac") return 1.0 * rate;
  return 8000;
}

// "12.3 GB", "4.5 TB": decimal units, as disks are sold.
std::string bytesText(double bytes) {
  static const char* const kUnits[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
  int unit = 0;
  while (bytes >= 1000 && unit < 6) {
    bytes /= 1000;
    ++unit;
  }
  char text[48];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes,
                kUnits[unit]);
  return text;
}

std::string durationText(double seconds) {
  char text[64];
  const double hours = seconds / 3600;
  if (hours >= 2 * 365 * 24) {
    std::snprintf(text, sizeof text, "%.0f years", hours / (365.25 * 24));
  } else if (hours >= 48) {
    std::snprintf(text, sizeof text, "%.0f days", hours / 24);
  } else if (hours >= 1) {
    std::snprintf(text, sizeof text, "%.1f hours", hours);
  } else {
    std::snprintf(text, sizeof text, "%.0f minutes", seconds / 60);
  }
  return text;
}

}  // namespace

std::optional<RenderSize> renderSize(const RenderRequest& request,
                                     std::uintmax_t sourceBytes) {
  if (request.sound.kind != cwsuite::SoundChoice::Kind::kFile) return std::nullopt;
  const RunOptions& run = request.run;
  if (!run.wordsPerMinute) return std::nullopt;
  double wpm = std::strtod(run.wordsPerMinute->c_str(), nullptr);
  if (run.effectiveWordsPerMinute)
    wpm = std::min(wpm, static_cast<double>(*run.effectiveWordsPerMinute));
  if (!(wpm > 0)) return std::nullopt;
  // A word of PARIS and its space takes 60 / wpm seconds; a group of five
  // counts as one, and so do six characters of a practice file.
  double words = 0;
  if (run.minutes) {
    words = *run.minutes * wpm;
  } else if (run.groups) {
    words = *run.groups;
  } else {
    words = static_cast<double>(sourceBytes) / 6;
  }
  RenderSize size;
  size.seconds = words * 60 / wpm;
  size.bytes = size.seconds * bytesPerSecond(request.sound.name, request.style.rate);
  return size;
}

std::string renderSizeWarning(const RenderSize& size, const std::string& path,
                              std::uintmax_t freeBytes) {
  if (size.bytes <= static_cast<double>(freeBytes)) return "";
  return "--render: about " + durationText(size.seconds) + " of sound, about " +
         bytesText(size.bytes) + " in " + path + ", more than the " +
         bytesText(static_cast<double>(freeBytes)) + " free there";
}

}  // namespace cwsuite::practice
