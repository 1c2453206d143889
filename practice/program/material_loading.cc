#include "practice/program/material_loading.h"

#include <algorithm>
#include <string>

#include "core/system/errors.h"
#include "devices/disk_file_system.h"
#include "practice/koch_lesson.h"
#include "practice/material_choice.h"
#include "practice/scp_file.h"
#include "practice/word_list.h"

namespace practice {

void loadMaterial(RunOptions& run) {
  if (!run.material || run.material->kind != MaterialChoice::Kind::kScp)
    return;
  core::DiskFileSystem disk;
  run.material->scpCalls = ScpFile::read(disk, run.material->scpPath).calls();
}

void checkMaterialLesson(const Edition& edition, const RunOptions& run,
                         int lessonReached) {
  if (!run.material || !run.kochLesson) return;
  const int lesson =
      *run.kochLesson != 0 ? *run.kochLesson : std::max(lessonReached, 1);
  std::string characters;
  const KochLesson koch(edition.alphabet(), lesson);
  for (const std::string& c : koch.characters()) characters += c;
  MaterialChoice choice = *run.material;
  choice.words = run.words.value_or(kCommonWordCount);
  try {
    makeMaterialSource(choice, 0, characters);
  } catch (const core::UsageError& e) {
    throw core::UsageError("Koch lesson " + std::to_string(lesson) + ": " +
                           e.what());
  }
}

}  // namespace practice
