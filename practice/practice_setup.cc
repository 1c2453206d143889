// The set-up dialogue: introduction, choice of source, response question,
// practice file, random seed and speed.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "practice/practice_engine.h"
#include "practice/random_source.h"

namespace practice {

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

// Matches the whole answer exactly, case included; an empty list of forms matches nothing.
bool isOneOf(const std::string& answer, const std::vector<std::string>& forms) {
  return std::find(forms.begin(), forms.end(), answer) != forms.end();
}

// The seconds of "HH:MM:SS": its last two characters as a number.
float secondsOf(const std::string& timeOfDay) {
  if (timeOfDay.size() < 2) return 0;
  float seconds = 0;
  // "12:34:56" leaves "56": 0 * 10 + 5 = 5, then 5 * 10 + 6 = 56. A character that is no digit
  // makes the whole result 0.
  for (char c : timeOfDay.substr(timeOfDay.size() - 2)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    seconds = seconds * 10 + static_cast<float>(c - '0');
  }
  return seconds;
}
}  // namespace

// Asks the questions in a fixed order and leaves the answers in state_. The source must be read
// before chooseSource, which rewrites the name in place and may ask the response question before
// the speed is asked.
void PracticeEngine::practiceSetup() {
  console_.writeLine(edition_.introductionTitle);
  for (std::string_view line : kIntroduction) console_.writeLine(line);
  console_.write("Type any key to continue ");
  state_.typedKey = waitKey();
  console_.clear();

  for (const std::string& line : edition_.menuLines) console_.writeLine(line);
  state_.sourceName = readText(edition_.sourcePrompt);
  chooseSource();
  state_.timing.wordsPerMinute = readNumber(edition_.speedPrompt);
  console_.clear();
}

void PracticeEngine::chooseSource() {
  // A reference, so each assignment below changes state_.sourceName, the name openPracticeFile
  // opens.
  std::string& name = state_.sourceName;
  if (name.empty()) name = state_.defaultFileName;
  // An empty answer and the default name typed out both end here, without the response question;
  // responseMode keeps its value.
  if (name == state_.defaultFileName) {
    openPracticeFile();
    return;
  }
  // Every accepted keyboard answer becomes the one marker, so the test below also takes the marker
  // typed directly.
  if (isOneOf(name, edition_.keyboardAnswers)) name = kKeyboardSourceName;
  if (name == kKeyboardSourceName) {
    state_.responseMode = 0;
    state_.randomSource = 0;
    return;
  }
  state_.typedKey = readText(edition_.responsePrompt);
  // Only a small first letter counts: "yes" turns the drill on, while "Yes" or an empty answer
  // leaves responseMode as it was.
  if (!state_.typedKey.empty() && state_.typedKey[0] == 'y')
    state_.responseMode = 1;
  // Tested before any file is opened, so a file named like a random answer cannot be chosen by
  // that name.
  if (isOneOf(name, edition_.randomAnswers)) {
    state_.randomSource = 1;
    reseedFromClock();
    state_.groupCharacterCount = 0;
    state_.groupCount = 0;
    return;
  }
  openPracticeFile();
}

void PracticeEngine::openPracticeFile() {
  state_.randomSource = 0;
  // state_ owns the stream, and assigning it releases one opened earlier.
  state_.practiceFile = devices_.files.openForReading(state_.sourceName);
}

void PracticeEngine::reseedFromClock() {
  // Only the seconds reach the seed, 0 to 59 for a valid time, so the hour and minute make no
  // difference.
  seedRandom(state_.randomState, secondsOf(devices_.timeOfDay.now()));
}

}  // namespace practice
