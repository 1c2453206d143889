#include "practice/setup_dialogue.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "core/console/number_format.h"
#include "practice/word_list.h"

namespace cwsuite::practice {

namespace {
// Lines 2 to 19 of the introduction; line 1 is the edition's title.
constexpr std::string_view kIntroduction[] = {
    "",
    "This program sounds out morse code characters. The characters",
    "may come from a file, from the keyboard, or be generated randomly.",
    "",
    "The program may be used in two ways.",
    "",
    "Characters may be continuously sounded and printed on the screen.",
    "This form is good practice for copying code by hand.",
    "",
    "The program may also be used to sound one character at a time,",
    "repeating until the correct character is typed on the keyboard.",
    "A high tone indicates an incorrect response. This form is good",
    "practice for typing code.",
    "",
    "At any time while the program is running, the left and right",
    "arrow keys change the code speed and the up and down arrows",
    "change the pitch of the tone.",
    "",
};

// The edition's own answer for the two named sources; a file name as given.
std::string sourceAnswer(const Edition& edition, const std::string& source) {
  if (source == "random" && !edition.randomAnswers.empty())
    return edition.randomAnswers.front();
  if (source == "keyboard" && !edition.keyboardAnswers.empty())
    return edition.keyboardAnswers.front();
  return source;
}

bool isOneOf(const std::string& answer, const std::vector<std::string>& forms) {
  return std::find(forms.begin(), forms.end(), answer) != forms.end();
}

// The seconds of "HH:MM:SS": its last two characters as a number.
float secondsOf(const std::string& timeOfDay) {
  if (timeOfDay.size() < 2) return 0;
  float seconds = 0;
  for (char c : timeOfDay.substr(timeOfDay.size() - 2)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    seconds = seconds * 10 + static_cast<float>(c - '0');
  }
  return seconds;
}
}  // namespace

void SetupDialogue::run(PracticeSettings& settings) {
  console_.writeLine(edition_.introductionTitle);
  for (std::string_view line : kIntroduction) console_.writeLine(line);
  console_.write("Type any key to continue ");
  if (!options_.unattended()) settings.typedKey = console_.waitKey();
  console_.clear();

  if (options_.kochLesson && !options_.material) {
    // The lesson is the source and always a response drill: no menu.
    settings.sourceName = kKochSourceName;
    settings.kochSource = true;
    settings.responseMode = true;
    seedGroups(settings);
  } else {
    for (const std::string& line : edition_.menuLines) console_.writeLine(line);
    if (options_.source) {
      settings.sourceName = console_.answerText(
          edition_.sourcePrompt, sourceAnswer(edition_, *options_.source));
    } else {
      settings.sourceName = console_.readText(edition_.sourcePrompt);
    }
    chooseSource(settings);
  }
  if (options_.wordsPerMinute) {
    settings.wordsPerMinute =
        console_.answerNumber(edition_.speedPrompt, *options_.wordsPerMinute);
  } else {
    settings.wordsPerMinute = console_.readNumber(edition_.speedPrompt);
    // A speed below the effective speed asked for is asked again, as a
    // number that is not one is.
    while (options_.effectiveWordsPerMinute &&
           *options_.effectiveWordsPerMinute > settings.wordsPerMinute) {
      console_.writeLine("The effective speed of" +
                         cwsuite::formatNumber(*options_.effectiveWordsPerMinute) +
                         "wpm is above it: type that speed or more.");
      settings.wordsPerMinute = console_.readNumber(edition_.speedPrompt);
    }
  }
  console_.clear();
}

void SetupDialogue::chooseSource(PracticeSettings& settings) {
  std::string& name = settings.sourceName;
  if (name.empty()) name = kDefaultFileName;
  if (name == kDefaultFileName) {
    openDefaultFile(settings);
    return;
  }
  if (isOneOf(name, edition_.keyboardAnswers)) name = kKeyboardSourceName;
  if (name == kKeyboardSourceName) {
    settings.responseMode = false;
    settings.randomSource = false;
    return;
  }
  if (options_.response) {
    settings.typedKey = console_.answerText(edition_.responsePrompt,
                                            *options_.response ? "yes" : "no");
  } else {
    settings.typedKey = console_.readText(edition_.responsePrompt);
  }
  // "y" or "Y", alone or starting a word, answers yes.
  if (!settings.typedKey.empty() &&
      (settings.typedKey[0] == 'y' || settings.typedKey[0] == 'Y'))
    settings.responseMode = true;
  if (isOneOf(name, edition_.randomAnswers)) {
    settings.randomSource = true;
    seedGroups(settings);
    return;
  }
  if (options_.material && options_.source && name == *options_.source) {
    settings.randomSource = false;
    settings.material = *options_.material;
    settings.material->words = options_.words.value_or(kCommonWordCount);
    settings.material->cutNumbers = options_.cutNumbers;
    settings.materialSeed =
        options_.materialSeed.value_or(materialSeed(timeOfDay_.now()));
    return;
  }
  openPracticeFile(settings);
}

void SetupDialogue::seedGroups(PracticeSettings& settings) {
  if (!options_.groupSeed) {
    seedRandom(settings.randomState, secondsOf(timeOfDay_.now()));
    return;
  }
  // All 64 bits folded into the generator's 24.
  const std::uint64_t seed = *options_.groupSeed;
  settings.randomState =
      static_cast<std::uint32_t>((seed ^ (seed >> 24) ^ (seed >> 48)) & 0xFFFFFF);
}

void SetupDialogue::openPracticeFile(PracticeSettings& settings) {
  settings.randomSource = false;
  settings.practiceFile = files_.openForReading(settings.sourceName);
}

// The current directory's MORSE.TXT comes first; only when it is not there is
// the installed copy read. If neither opens, the report is the current
// directory's, as without an installed copy.
void SetupDialogue::openDefaultFile(PracticeSettings& settings) {
  try {
    openPracticeFile(settings);
  } catch (const cwsuite::FileNotFound&) {
    const std::string& installed = options_.installedPracticeFile;
    if (installed.empty() || installed == settings.sourceName) throw;
    try {
      settings.practiceFile = files_.openForReading(installed);
    } catch (const cwsuite::RunTimeError&) {
      throw cwsuite::FileNotFound();
    }
  }
}

}  // namespace cwsuite::practice
