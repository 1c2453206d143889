// The set-up dialogue: introduction, choice of source, response question,
// practice file, random seed and speed. It asks its questions through the
// step-bounded console and hands back what was chosen as one value.
// Program thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/key_input.h"
#include "practice/edition.h"
#include "practice/material_choice.h"
#include "practice/practice_console.h"
#include "practice/practice_devices.h"
#include "practice/stepped_sound.h"
#include "practice/random_groups.h"
#include "practice/run_options.h"

namespace cwsuite::practice {

// Marks the keyboard as the source in `sourceName`; it names no file.
inline constexpr const char* kKeyboardSourceName = "kybd:";
// Marks a Koch lesson as the source.
inline constexpr const char* kKochSourceName = "koch:";
// The practice file offered when the source question is answered with Enter.
inline constexpr const char* kDefaultFileName = "MORSE.TXT";

// What the set-up chose, given to the practice loop.
struct PracticeSettings {
  // The file name as answered, the default file's (also when its installed
  // copy was opened), or kKeyboardSourceName.
  std::string sourceName;
  bool randomSource = false;
  bool responseMode = false;
  // The speed as typed.
  float wordsPerMinute = 0;
  // The practice file, open for a file source; null otherwise.
  std::unique_ptr<cwsuite::ByteStream> practiceFile;
  // The random generator, seeded from the time of day for a random source.
  std::uint32_t randomState = kRandomStartState;
  // The last key or answer read that chose nothing else: the key that ended
  // the introduction, or the answer to the response question.
  std::string typedKey;

  // A Koch lesson: a response drill over the lesson's characters.
  bool kochSource = false;

  // Practice material (calls, words, QSOs...) instead of a file, drawn with
  // the seed; only of `materialCharacters` when that is not empty (a Koch
  // lesson's).
  std::optional<MaterialChoice> material;
  std::uint32_t materialSeed = 0;
  std::string materialCharacters;

  bool keyboardSource() const { return sourceName == kKeyboardSourceName; }
};

// edition, console, files and timeOfDay must outlive this object.
class SetupDialogue {
 public:
  // options: the answers given beforehand (each question still shows, with
  // its answer as if typed); with a source given, the introduction takes no
  // key.
  SetupDialogue(const Edition& edition, PracticeConsole& console,
                cwsuite::FileSystem& files, cwsuite::TimeOfDay& timeOfDay,
                const RunOptions& options = {})
      : edition_(edition),
        console_(console),
        files_(files),
        timeOfDay_(timeOfDay),
        options_(options) {}

  // The whole dialogue, from the introduction to the cleared screen after the
  // speed, into `settings` (a fresh value) as the answers come, so a run that
  // ends inside the dialogue still shows what was answered. Throws
  // cwsuite::RunTimeError when the practice file cannot be opened.
  void run(PracticeSettings& settings);

 private:
  void chooseSource(PracticeSettings& settings);
  // The random groups' generator: from the seed given, else from the
  // seconds of the time of day.
  void seedGroups(PracticeSettings& settings);
  void openPracticeFile(PracticeSettings& settings);
  void openDefaultFile(PracticeSettings& settings);

  const Edition& edition_;
  PracticeConsole& console_;
  cwsuite::FileSystem& files_;
  cwsuite::TimeOfDay& timeOfDay_;
  const RunOptions& options_;
};

}  // namespace cwsuite::practice
