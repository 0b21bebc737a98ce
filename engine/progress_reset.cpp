/*
 * Writes new-game values into g_saveBlock; the edition's roles decide whether the timed-play slot
 * and the level masks are touched. Dialogue flags are always cleared, the rest only with all.
 */
#include "engine/progress_reset.h"

#include "engine/edition.h"
#include "engine/edition_roles.h"
#include "engine/save_block.h"

namespace {
// The range is inclusive: last is cleared too.
void ClearSlots(int first, int last) {
  for (int slot = first; slot <= last; ++slot) g_saveBlock[slot] = 0;
}
}  // namespace

void ResetProgress(bool all) {
  const EditionRoles& roles = Roles();
  g_saveBlock[SaveSlot::Score] = 0;
  g_saveBlock[SaveSlot::Level] = 0;
  g_saveBlock[SaveSlot::GameMode] = 1;
  g_saveBlock[SaveSlot::ShapeChoice] = 1;
  g_saveBlock[SaveSlot::SceneMarker] = -1;
  g_saveBlock[SaveSlot::IntroComicSeen] = 0;
  if (roles.boardRules.timedPlay) g_saveBlock[SaveSlot::TimedPlay] = -1;
  ClearSlots(SaveSlot::DialogueShown, SaveSlot::DialogueShownLast);
  if (!all) return;
  ClearSlots(SaveSlot::HintShown, SaveSlot::HintShownLast);
  g_saveBlock[SaveSlot::GameCompleted] = 0;
  if (roles.results.recordsLevelMask) ClearSlots(SaveSlot::LevelMasks, SaveSlot::LevelMasksLast);
}
