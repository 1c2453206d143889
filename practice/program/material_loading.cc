/*
 * Fills in the material options, then tests them against a Koch lesson by building the material
 * source once and dropping it. loadMaterial goes first, since the check copies the choice together
 * with the calls stored there. Material that cannot be made shows as an exception; nothing is
 * returned.
 */
#include "practice/program/material_loading.h"

#include <algorithm>
#include <string>

#include "core/system/errors.h"
#include "devices/disk_file_system.h"
#include "practice/koch_lesson.h"
#include "practice/material_choice.h"
#include "practice/scp_file.h"
#include "practice/word_list.h"

namespace cwsuite::practice {

void loadMaterial(RunOptions& run) {
  if (!run.material || run.material->kind != MaterialChoice::Kind::kScp)
    return;
  cwsuite::DiskFileSystem disk;
  run.material->scpCalls = ScpFile::read(disk, run.material->scpPath).calls();
}

void checkMaterialLesson(const Edition& edition, const RunOptions& run,
                         int lessonReached) {
  if (!run.kochLesson || (!run.material && !run.speedTest)) return;
  // A lesson of 0 stands for --koch without a number: with lesson 7 reached it becomes 7, with
  // none reached it becomes 1.
  const int lesson =
      *run.kochLesson != 0 ? *run.kochLesson : std::max(lessonReached, 1);
  std::string characters;
  const KochLesson koch(edition.alphabet(), lesson);
  for (const std::string& c : koch.characters()) characters += c;
  // The speed test draws calls, or groups for --source=random.
  MaterialChoice choice;
  if (run.material) {
    choice = *run.material;
  } else if (run.source) {
    choice.kind = MaterialChoice::Kind::kGroups;
  }
  choice.words = run.words.value_or(kCommonWordCount);
  try {
    makeMaterialSource(choice, 0, characters);
  } catch (const cwsuite::UsageError& e) {
    throw cwsuite::UsageError("Koch lesson " + std::to_string(lesson) + ": " +
                           e.what());
  }
}

}  // namespace cwsuite::practice
