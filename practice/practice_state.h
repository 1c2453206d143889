// PracticeState: the one record of a practice run, every field with its start
// value. Owned by the engine for the whole run; program thread only.
// Fields are listed in the order the start-up sequence gives them their values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/morse/element_timing.h"
#include "platform/file_system.h"

namespace practice {

// Marks the keyboard as the source in `sourceName`; it names no file.
inline constexpr const char* kKeyboardSourceName = "kybd:";
// State of the random fraction generator when the program starts.
inline constexpr std::uint32_t kRandomStartState = 327680;  // 0x050000

struct PracticeState {
  // Start-up step 2.
  std::string defaultFileName;
  // Step 3 (only the edition with a key line): as read from the line.
  std::uint16_t savedLineControl = 0;
  std::uint16_t lineOnValue = 0;
  // Step 6.
  float responsePollLimit = 0;
  // Step 7: the pitch of element tones, hertz.
  float toneFrequency = 0;
  // Step 8, the set-up dialogue.
  std::string sourceName;
  float randomSource = 0;
  float responseMode = 0;
  // `timing.wordsPerMinute` is the speed typed in step 8; the derived fields
  // are computed in step 13 and after every speed change.
  core::ElementTiming timing;
  float groupCharacterCount = 0;
  float groupCount = 0;
  // The practice file (input file number 1), open from step 8 to the end.
  std::unique_ptr<core::ByteStream> practiceFile;
  // Step 12.
  float silenceFrequency = 0;

  // The loop and the drill.
  std::string currentCharacter;
  int currentRow = 0;
  std::string typedKey;
  // The random fraction generator: 24 bits.
  std::uint32_t randomState = kRandomStartState;

  // Cursor positions saved by showStatus and pauseUntilKey.
  float statusColumn = 0;
  float statusRow = 0;
  float pauseColumn = 0;
  float pauseRow = 0;
};

}  // namespace practice
